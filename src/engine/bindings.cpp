/*
 * Checks one button binding against the registry and the scene, and links it to the component it
 * runs. resolve() goes from type to operation to argument to target: an unknown type or operation
 * ends it at once, while a misfit argument is reported and the search goes on, so one call can
 * return two problems. When neither a target nor the button supplies the component, carriers()
 * does, from a walk of the scene that is kept for later bindings.
 */
#include "engine/bindings.h"


#include "base/numbers.h"
#include "engine/component.h"
#include "engine/registry.h"
#include "engine/scene.h"

namespace wr {

namespace {

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// The first few paths: a name that thousands of objects share needs no line of thousands.
std::string paths(const std::vector<Object*>& objects) {
    constexpr size_t kShown = 10;
    std::string out;
    for (size_t i = 0; i < objects.size() && i < kShown; ++i) out += (i ? ", " : "") + objects[i]->path();
    // Thirteen objects give ten paths and then ", and 3 more".
    if (objects.size() > kShown) out += ", and " + std::to_string(objects.size() - kShown) + " more";
    return out;
}

std::string pathHint(const std::string& name) {
    return name.find('/') != std::string::npos ? " (give a plain name, not a path)" : "";
}

bool readsAsInt(const std::string& text) { return parseInteger<int32_t>(text).has_value(); }

// Compares type names exactly, so a component of a derived type does not match. With several of
// TYPE on the object the first is taken; with none the result is null.
std::shared_ptr<Component> ofType(const Object& on, const std::string& type) {
    for (const auto& c : on.components())
        if (c->typeName() == type) return c;
    return nullptr;
}

}  // namespace

// Both are kept by reference and must outlive the resolver.
BindingResolver::BindingResolver(const Scene& scene, const Registry& registry) : scene_(scene), registry_(registry) {}

// The walk runs once per resolver, so objects added to the scene later are missed, and the raw
// pointers hold only while those objects live.
const std::vector<Object*>& BindingResolver::carriers(const std::string& type) {
    if (!walked_) {
        walked_ = true;
        for (Object* o : scene_.objects())
            for (const auto& c : o->components()) {
                auto& list = carriers_[c->typeName()];
                // An object's components come one after another, so a look at the last entry is
                // enough to list an object with two of a type once.
                if (list.empty() || list.back() != o) list.push_back(o);
            }
    }
    static const std::vector<Object*> none;
    auto it = carriers_.find(type);
    return it == carriers_.end() ? none : it->second;
}

std::vector<BindingResolver::Problem> BindingResolver::resolve(Object& button, Binding& b, WrittenArg written,
                                                               bool complete) {
    std::vector<Problem> problems;
    auto tell = [&](std::string text) { problems.push_back(Problem{false, std::move(text)}); };
    auto tellAtTarget = [&](std::string text) { problems.push_back(Problem{true, std::move(text)}); };

    const ComponentType* type = registry_.find(b.type);
    if (!type) {
        tell("unknown component type " + inQuotes(b.type));
        return problems;
    }
    const OperationInfo* op = type->operation(b.operation);
    if (!op) {
        std::string names;
        for (const auto& o : type->operations) names += (names.empty() ? "" : ", ") + o.name;
        tell(b.type + " has no operation " + inQuotes(b.operation) +
             (names.empty() ? std::string(" (it has none)") : " (it has " + names + ")"));
        return problems;
    }

    const std::string call = b.type + "." + b.operation;
    // Text from code: none when empty, an integer where one is taken and it reads as one.
    if (written == WrittenArg::Text)
        written = b.argument.empty()                                  ? WrittenArg::None
                  : op->arg == ArgKind::Int && readsAsInt(b.argument) ? WrittenArg::Int
                                                                      : WrittenArg::String;
    bool argOk = true;
    // An object argument is written as a string, its name. The text "7" counts as an integer for
    // an operation that takes one and as a string for the others; empty text counts as none, so it
    // fits only an operation without an argument.
    switch (op->arg) {
        case ArgKind::None: argOk = written == WrittenArg::None; break;
        case ArgKind::Int: argOk = written == WrittenArg::Int; break;
        case ArgKind::String:
        case ArgKind::Object: argOk = written == WrittenArg::String; break;
    }
    if (!argOk) {
        const char* given = written == WrittenArg::None  ? "none"
                            : written == WrittenArg::Int ? "an integer"
                                                         : "a string";
        tell(call + " takes " + toString(op->arg) + "; the binding's arg is " + given);
    } else if (op->arg == ArgKind::Object) {
        // The engine finds this object by name when the button is tapped.
        const auto& named = scene_.all(b.argument);
        // A name found twice is an error even in a partly read scene, since reading more cannot
        // make it unique. A name not found may still be in the unread part.
        if (named.size() > 1)
            tell(call + " names object " + inQuotes(b.argument) + ", and " + std::to_string(named.size()) +
                 " objects have that name (" + paths(named) + ")");
        else if (named.empty() && complete)
            tell(call + " names object " + inQuotes(b.argument) + ", and no object has that name" +
                 pathHint(b.argument));
    }

    std::shared_ptr<Component> target;
    if (!b.target.empty()) {
        const auto& named = scene_.all(b.target);
        if (named.size() != 1) {
            if (named.size() > 1)
                tellAtTarget("binding target: " + inQuotes(b.target) + " names " + std::to_string(named.size()) +
                             " objects (" + paths(named) + "); a target's name must be unique");
            else if (complete)
                tellAtTarget("binding target: no object " + inQuotes(b.target) + pathHint(b.target));
            return problems;
        }
        target = ofType(*named.front(), b.type);
        if (!target) {
            tellAtTarget("binding target " + inQuotes(b.target) + " carries no " + b.type + " component");
            return problems;
        }
    } else if (!(target = ofType(button, b.type))) {
        // The count is of objects, not components: two of the type on a single object pass, and
        // the first is taken.
        const auto& found = carriers(b.type);
        if (found.size() > 1) {
            tell("several " + b.type + " components (on " + paths(found) + "); name the one to run " + b.operation +
                 " with target");
            return problems;
        }
        // In an incomplete scene this returns no problem and leaves the component unset, so an
        // empty list alone does not prove that the binding was linked.
        if (found.empty()) {
            if (complete) tell("no " + b.type + " component in the scene to run " + b.operation);
            return problems;
        }
        target = ofType(*found.front(), b.type);
    }
    // Reached after a misfit argument too, so a linked component does not mean that there were no
    // problems.
    b.component = target;
    return problems;
}

}  // namespace wr
