/*
 * Describes component types by name, so that scene data and button bindings can refer to fields
 * and operations as text. The registry finds a type, and the type finds its fields and operations
 * or makes an instance. Lookups return null for an unknown name and otherwise point into the
 * containers themselves, so a result lasts only as long as its entry.
 */
#include "engine/registry.h"

namespace wr {

const char* toString(FieldKind kind) {
    switch (kind) {
        case FieldKind::Object: return "scene object";
        case FieldKind::ObjectList: return "list of scene objects";
        case FieldKind::Text: return "text object";
        case FieldKind::Image: return "image object";
        case FieldKind::Sprite: return "sprite";
        case FieldKind::Sound: return "sound clip";
        case FieldKind::String: return "string";
        case FieldKind::StringList: return "list of strings";
        case FieldKind::Int: return "integer";
        case FieldKind::Float: return "float";
        case FieldKind::Bool: return "bool";
        case FieldKind::Vec2: return "2D vector";
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return "?";
}

const char* toString(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an integer";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "a scene object";
    }
    return "?";
}

// The instance is stamped with its type's name, which Engine::call later uses to find the type's
// operations.
std::shared_ptr<Component> ComponentType::instantiate() const {
    auto c = make();
    c->typeName_ = name;
    return c;
}

const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    for (auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view opName) const {
    for (auto& o : operations)
        if (o.name == opName) return &o;
    return nullptr;
}

const ComponentType* Registry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

// Returns the names that are not registered instead of stopping at them. With only A known, {A: 5,
// B: -1} sets A to 5 and returns B. A name listed twice keeps its last value, and types not listed
// are left alone.
std::vector<std::string> Registry::applyExecutionOrder(const std::vector<std::pair<std::string, int>>& order) {
    std::vector<std::string> unknown;
    for (auto& [name, value] : order) {
        auto it = types_.find(name);
        if (it == types_.end()) unknown.push_back(name);
        else it->second.executionOrder = value;
    }
    return unknown;
}

void registerEngineComponents(Registry& registry) {
    registry.add<EventSystem>("EventSystem");
    // The quoted names are what a binding's operation must match exactly, so renaming one breaks
    // the scene data that uses it.
    registry.add<UiActions>("UiActions")
        .op("Show", &UiActions::Show, "shows an object")
        .op("Hide", &UiActions::Hide, "hides an object")
        .op("Toggle", &UiActions::Toggle, "shows a hidden object, hides a shown one")
        .op("HideSelf", &UiActions::HideSelf, "hides the object that carries this component")
        .op("LoadScene", &UiActions::LoadScene, "loads a scene by name at the end of the frame")
        .op("Log", &UiActions::Log, "writes a developer-log line");
}

}  // namespace wr
