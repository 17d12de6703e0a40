/*
 * Turns the words of a script line into numbers, dotted name pairs and the one object or component
 * they mean; a lookup that finds none or several returns null and leaves the reason in WHY for the
 * command's message.
 */
#include "qa/script_commands.h"

#include <cmath>
#include <cstdlib>

#include "engine/engine.h"

namespace wr::script {

bool readNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so END must be the end of the text:
    // "1.5x" is refused. isfinite refuses "inf" and "nan".
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

bool splitDotted(const std::string& s, std::string& type, std::string& name) {
    const size_t dot = s.find('.');
    // "A.b.c" gives "A" and "b.c"; ".b" and "A." are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    type = s.substr(0, dot);
    name = s.substr(dot + 1);
    return true;
}

Object* theOne(Engine& engine, const std::string& path, std::string& why) {
    const auto all = engine.findAll(path);
    if (all.size() == 1) return all.front();
    if (all.empty()) {
        why = "no object named " + quoted(path);
    } else {
        why = std::to_string(all.size()) + " objects named " + quoted(path);
        const Object* parent = all.front()->parent();
        // The hint is given only for a bare name whose parent has a parent itself: "Icon" under
        // "Row" suggests "Row/Icon".
        if (path.find('/') == std::string::npos && parent && parent->parent())
            why += "; name one with its parent, as in " + quoted(parent->name() + "/" + path);
    }
    return nullptr;
}

Component* theComponent(Engine& engine, const std::string& type, std::string& why) {
    std::vector<Component*> found;
    for (Component* c : engine.components())
        if (c->typeName() == type) found.push_back(c);
    if (found.size() == 1) return found.front();
    why = found.empty() ? "no live " + type + " component" : std::to_string(found.size()) + " live " + type + " components";
    return nullptr;
}

}  // namespace wr::script
