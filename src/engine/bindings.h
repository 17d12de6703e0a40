#pragma once
// Button bindings resolved to the components they run, by one set of rules for the scene
// loader and for scenes built in code: the binding's type and operation exist, its
// argument fits the operation, and the component is found on the object its target
// names (a plain, unique name), else on the button itself, else as the scene's only one.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace wr {

class Registry;
class Scene;

// How a binding's argument was written: in a scene file as TOML gives it, or in code as
// text alone (an integer when the text reads as one).
enum class WrittenArg { None, Int, String, Text };

class BindingResolver {
public:
    BindingResolver(const Scene& scene, const Registry& registry);

    struct Problem {
        bool atTarget = false;  // about the target's name rather than the binding as a whole
        std::string text;
    };

    // Sets BINDING's component, or tells why it cannot. While COMPLETE is false (some of
    // the scene could not be read) names that find nothing are not told: they may be in there.
    std::vector<Problem> resolve(Object& button, Binding& binding, WrittenArg written, bool complete = true);

private:
    // Every object that carries a component of TYPE, in tree order; found in one walk.
    const std::vector<Object*>& carriers(const std::string& type);

    const Scene& scene_;
    const Registry& registry_;
    bool walked_ = false;
    std::unordered_map<std::string, std::vector<Object*>> carriers_;
};

}  // namespace wr
