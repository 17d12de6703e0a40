// Button bindings (on_tap): read with each object, resolved to their components once the
// whole tree stands.

#include <limits>

#include "engine/component.h"
#include "scenefile/scene_loader_build.h"

namespace wr::scene_file {

// Turns an object's on_tap list into the bindings of its button, then has the engine's resolver go
// over them. The work has two passes. onTap stores a usable binding on the button and queues a
// PendingBinding with its position and source line in bindings_; resolveBinding later takes such a
// record, finds the binding again through that position and reports what the resolver tells. The
// button's list must therefore keep its order between the two passes.
void Build::onTap(const SourceFile& file, const toml::node& n, Object& o) {
    const toml::array* list = n.as_array();
    if (!list) {
        problem(file, lineOf(n),
                "on_tap must be a list of bindings, [{ type = ..., op = ... }]; got " + std::string(describe(n)));
        return;
    }
    // Made before the entries are read, so an empty list, or one with nothing but bad entries,
    // still gives the object a button.
    auto& button = o.button().emplace();
    for (const toml::node& element : *list) {
        const toml::table* t = element.as_table();
        if (!t) {
            problem(file, lineOf(element),
                    "a binding must be a table { type = ..., op = ... }; got " + std::string(describe(element)));
            continue;
        }
        unknownKeys(file, *t, {"type", "op", "arg", "target"}, "a binding");
        Binding b;
        // Index 0 is a placeholder until the binding is stored; target stays blank when none is
        // written.
        PendingBinding pending{&o, 0, &file, lineOf(element), WrittenArg::None, {}};
        // A flag instead of leaving at once, so that one load tells the several mistakes a binding
        // may hold.
        bool usable = true;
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
            if (auto i = v->as_integer()) {
                // The argument is kept as text either way: 5 and "5" both become "5", and
                // pending.arg is what still tells them apart for the resolver.
                b.argument = std::to_string(i->get());
                pending.arg = WrittenArg::Int;
                if (i->get() < std::numeric_limits<int32_t>::min() || i->get() > std::numeric_limits<int32_t>::max()) {
                    problem(file, lineOf(*v), "arg " + b.argument + " does not fit a 32-bit integer");
                    usable = false;
                }
            } else if (auto s = v->as_string()) {
                b.argument = s->get();
                pending.arg = WrittenArg::String;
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
        // Taken before the push, so it is the binding's own position. If the first entry was
        // skipped, the second gets index 0.
        pending.index = button.bindings.size();
        button.bindings.push_back(std::move(b));
        bindings_.push_back(pending);
    }
}

// By the engine's one resolver; each problem at the line of its binding or its target.
void Build::resolveBinding(BindingResolver& resolver, const PendingBinding& p) {
    Binding& b = p.button->button()->bindings[p.index];
    // The last argument turns false once some file could not be read: a name not found may be in
    // that file.
    for (auto& told : resolver.resolve(*p.button, b, p.arg, !incomplete_)) {
        if (told.atTarget)
            problem(p.target, std::move(told.text));
        else
            problem(*p.file, p.line, std::move(told.text));
    }
}

}  // namespace wr::scene_file
