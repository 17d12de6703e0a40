// Button bindings (on_tap): read with each object, resolved to their components once the
// whole tree stands.

#include <limits>

#include "platform/component.h"
#include "platform/scene_loader_build.h"

namespace wr::scene_file {

// Reads one object's on_tap list into its button and queues each accepted binding for
// resolveBinding. Anything but a list is reported before the button is made, so the object gets
// none; an empty list, or one whose entries are all refused, still leaves it a button without
// bindings. The queue keeps pointers to the object and the source file, so both must stay in place
// until the bindings are resolved.
void Build::onTap(const SourceFile& file, const toml::node& n, Object& o) {
    const toml::array* list = n.as_array();
    if (!list) {
        problem(file, lineOf(n),
                "on_tap must be a list of bindings, [{ type = ..., op = ... }]; got " + std::string(describe(n)));
        return;
    }
    auto& button = o.button().emplace();
    for (const toml::node& element : *list) {
        const toml::table* t = element.as_table();
        if (!t) {
            problem(file, lineOf(element),
                    "a binding must be a table { type = ..., op = ... }; got " + std::string(describe(element)));
            continue;
        }
        // A stray key does not clear usable, so the binding itself can still be kept.
        unknownKeys(file, *t, {"type", "op", "arg", "target"}, "a binding");
        Binding b;
        // Index 0 is only a placeholder until the binding is stored. The line is that of the whole
        // entry; a target carries its own, so its problems point at the target.
        PendingBinding pending{&o, 0, &file, lineOf(element), PendingBinding::Arg::None, {}};
        bool usable = true;
        // Both keys are checked before giving up: an entry with neither type nor op yields two
        // problems in one load.
        for (auto [key, into] : {std::pair{"type", &b.type}, std::pair{"op", &b.operation}}) {
            const toml::node* v = t->get(key);
            if (!v || !v->is_string()) {
                problem(file, v ? lineOf(*v) : lineOf(element), std::string("a binding needs ") + key + ", a string");
                usable = false;
            } else {
                *into = v->as_string()->get();
            }
        }
        if (const toml::node* v = t->get("arg")) {
            // The argument is kept as text either way, so pending.arg must remember how it was
            // written: 5 and "5" both become the text 5, yet only the first suits an operation
            // that takes an integer.
            if (auto i = v->as_integer()) {
                b.argument = std::to_string(i->get());
                pending.arg = PendingBinding::Arg::Int;
                // TOML integers have 64 bits, so 2147483648 parses here but is refused, one above
                // the largest 32-bit value.
                if (i->get() < std::numeric_limits<int32_t>::min() || i->get() > std::numeric_limits<int32_t>::max()) {
                    problem(file, lineOf(*v), "arg " + b.argument + " does not fit a 32-bit integer");
                    usable = false;
                }
            } else if (auto s = v->as_string()) {
                b.argument = s->get();
                pending.arg = PendingBinding::Arg::String;
            } else {
                problem(file, lineOf(*v), "arg must be an integer or a string; got " + std::string(describe(*v)));
                usable = false;
            }
        }
        if (const toml::node* v = t->get("target")) {
            if (!v->is_string()) {
                problem(file, lineOf(*v), "target must be an object name; got " + std::string(describe(*v)));
                usable = false;
            } else {
                b.target = v->as_string()->get();
                pending.target = Written{b.target, &file, lineOf(*v)};
            }
        }
        if (!usable) continue;
        // An index rather than a pointer, since a later push_back may move the bindings. It counts
        // accepted entries only: if the first of two entries is refused, the second gets index 0.
        pending.index = button.bindings.size();
        button.bindings.push_back(std::move(b));
        bindings_.push_back(pending);
    }
}

// Resolved here rather than by Scene::resolveBindings so that each problem can name
// the line of its binding; the rules are the engine's.
void Build::resolveBinding(const PendingBinding& p) {
    // Relies on the button's list keeping its order and length since onTap recorded the index.
    Binding& b = p.button->button()->bindings[p.index];
    const Written at{"", p.file, p.line};
    const ComponentType* type = registry_.find(b.type);
    if (!type) {
        problem(at, "unknown component type " + inQuotes(b.type));
        return;
    }
    const OperationInfo* op = type->operation(b.operation);
    if (!op) {
        std::vector<std::string> names;
        for (const auto& o : type->operations) names.push_back(o.name);
        problem(at, b.type + " has no operation " + inQuotes(b.operation) +
                        (names.empty() ? std::string(" (it has none)") : " (it has " + join(names, ", ") + ")"));
        return;
    }
    const std::string call = b.type + "." + b.operation;
    using Arg = PendingBinding::Arg;
    const char* given = p.arg == Arg::None ? "none" : p.arg == Arg::Int ? "an integer" : "a string";
    // A wrong argument is reported without returning, so a bad target in the same binding shows up
    // in the same load.
    bool argOk = true;
    // An object argument is written as a string, the object's name, so it passes the same test as
    // plain text.
    switch (op->arg) {
        case ArgKind::None: argOk = p.arg == Arg::None; break;
        case ArgKind::Int: argOk = p.arg == Arg::Int; break;
        case ArgKind::String:
        case ArgKind::Object: argOk = p.arg == Arg::String; break;
    }
    if (!argOk) {
        problem(at, call + " takes " + toString(op->arg) + "; the binding's arg is " + given);
    } else if (op->arg == ArgKind::Object) {
        // The engine finds this object by name when the button is tapped.
        const auto& named = scene_->all(b.argument);
        // Duplicates are reported even when incomplete_ is set, since further objects could not
        // make the name unique; a missing name is reported only when it is not set.
        if (named.size() > 1)
            problem(at, call + " names object " + inQuotes(b.argument) + ", and " + std::to_string(named.size()) +
                            " objects have that name (" + paths(named) + ")");
        else if (named.empty() && !incomplete_)
            problem(at, call + " names object " + inQuotes(b.argument) + ", and no object has that name" +
                            (b.argument.find('/') != std::string::npos ? " (give a plain name, not a path)" : ""));
    }

    // Gives the first component of the binding's type on an object, or null; a second one of that
    // type on the same object is never reached.
    auto ofType = [&](Object& on) -> std::shared_ptr<Component> {
        for (const auto& c : on.components())
            if (c->typeName() == b.type) return c;
        return nullptr;
    };
    std::shared_ptr<Component> target;
    if (!p.target.text.empty()) {
        // By plain name, as Scene::resolveBindings would have it.
        const auto& named = scene_->all(p.target.text);
        // Only a name with exactly one bearer goes on. The other cases return with the component
        // unassigned, and silently so when the name is missing while incomplete_ is set.
        if (named.size() != 1) {
            if (named.size() > 1)
                problem(p.target, "binding target: " + inQuotes(p.target.text) + " names " +
                                      std::to_string(named.size()) + " objects (" + paths(named) +
                                      "); a target's name must be unique");
            else if (!incomplete_)
                problem(p.target,
                        "binding target: no object " + inQuotes(p.target.text) +
                            (p.target.text.find('/') != std::string::npos ? " (give a plain name, not a path)" : ""));
            return;
        }
        Object* carrier = named.front();
        target = ofType(*carrier);
        if (!target) {
            problem(p.target, "binding target " + inQuotes(p.target.text) + " carries no " + b.type + " component");
            return;
        }
    } else {
        // Without a target, the button's own object comes first: if it carries the type, carriers
        // elsewhere do not make the choice ambiguous. Otherwise the scene must hold exactly one
        // carrying object.
        target = ofType(*p.button);
        if (!target) {
            std::vector<Object*> carriers;
            for (Object* o : scene_->objects())
                if (ofType(*o)) carriers.push_back(o);
            if (carriers.size() > 1) {
                problem(at, "several " + b.type + " components (on " + paths(carriers) + "); name the one to run " +
                                b.operation + " with target");
                return;
            }
            if (carriers.empty()) {
                if (!incomplete_) problem(at, "no " + b.type + " component in the scene to run " + b.operation);
                return;
            }
            target = ofType(*carriers.front());
        }
    }
    // Reached only with a component found; each failed lookup has returned above.
    b.component = target;
}

}  // namespace wr::scene_file
