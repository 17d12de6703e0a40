#pragma once
// The registry of component types: what scene files, button bindings, animation
// events and delayed calls resolve names against. Each type declares, next to its
// class, the fields that scene data may bind and its public operations, by member
// pointer:
//
//   registry.add<ItemList>("ItemList")
//       .field("emptySymbol", &ItemList::emptySymbol, "sprite name of an empty slot")
//       .state("selectedItemId", &ItemList::selectedItemId, "selected slot, -1 for none")
//       .op("add", &ItemList::add, "puts an item into the first empty slot");

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/types.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace wr {

enum class FieldKind { Object, ObjectList, Text, Image, Sprite, Sound, String, StringList, Int, Float, Bool, Vec2 };
enum class ArgKind { None, Int, String, Object };

const char* toString(FieldKind kind);
const char* toString(ArgKind kind);

template <class M>
constexpr FieldKind fieldKindOf() {
    if constexpr (std::is_same_v<M, TextRef>) return FieldKind::Text;
    else if constexpr (std::is_same_v<M, ImageRef>) return FieldKind::Image;
    else if constexpr (std::is_same_v<M, ObjectRef>) return FieldKind::Object;
    else if constexpr (std::is_same_v<M, std::vector<ObjectRef>>) return FieldKind::ObjectList;
    else if constexpr (std::is_same_v<M, Sprite>) return FieldKind::Sprite;
    else if constexpr (std::is_same_v<M, SoundClip>) return FieldKind::Sound;
    else if constexpr (std::is_same_v<M, std::string>) return FieldKind::String;
    else if constexpr (std::is_same_v<M, std::vector<std::string>>) return FieldKind::StringList;
    else if constexpr (std::is_same_v<M, int32_t>) return FieldKind::Int;
    else if constexpr (std::is_same_v<M, float>) return FieldKind::Float;
    else if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, Vec2>) return FieldKind::Vec2;
    else static_assert(sizeof(M) == 0, "this member type is not a field kind");
}

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::string doc;
    bool bindable = true;  // false: working state, readable by the dump but not set by scene data
    std::function<void*(Component&)> address;
    bool playerText = false;  // a string the player reads: the loader sets it in the player's language

    template <class M>
    M& in(Component& component) const {
        return *static_cast<M*>(address(component));
    }
};

struct OpArg {
    int32_t number = 0;
    std::string text;
    ObjectRef object;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::string doc;
    bool routine = false;
    std::function<void(Component&, const OpArg&)> call;
    bool argumentIsSprite = false;  // the string argument names a sprite that the operation shows
};

struct ComponentType {
    std::string name;
    std::function<std::shared_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    int executionOrder = 0;
    // Sprites that the type's own code shows by name (the item keys it can put into the
    // bar, say), which no scene file names: --check-scenes looks for them instead.
    std::vector<std::string> spritesShown;
    // Copies one component of this type onto another of the same type (snapshots of a
    // scene); empty for types that own something that cannot be copied (an ad, say).
    std::function<void(Component& to, const Component& from)> assign;
    std::function<std::shared_ptr<Component>(const Component&)> clone;
    size_t size = 0;  // of the class: what a copy costs besides what its fields hold elsewhere

    // A new component of this type, not yet on any object.
    std::shared_ptr<Component> instantiate() const;
    const FieldInfo* field(std::string_view fieldName) const;
    const OperationInfo* operation(std::string_view opName) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    template <class M>
    TypeBuilder& field(const char* name, M T::*member, const char* doc) {
        return addField(name, member, doc, true);
    }
    // A field reached through an accessor (an element of an array member, say):
    //   .fieldAt("strHint01", [](HintAction& h) -> std::string& { return h.strHint[0]; }, "...")
    template <class F>
    TypeBuilder& fieldAt(const char* name, F access, const char* doc) {
        using M = std::remove_reference_t<std::invoke_result_t<F, T&>>;
        type_.fields.push_back(FieldInfo{name, fieldKindOf<M>(), doc, true,
                                         [access](Component& c) -> void* { return &access(static_cast<T&>(c)); }});
        return *this;
    }
    // Marks the field just added as a text the player reads (a hint, a label's words, the
    // share text), so that the scene loader translates it and the catalogue lists it.
    TypeBuilder& playerText() {
        type_.fields.back().playerText = true;
        return *this;
    }
    template <class M>
    TypeBuilder& state(const char* name, M T::*member, const char* doc) {
        return addField(name, member, doc, false);
    }
    TypeBuilder& op(const char* name, void (T::*fn)(), const char* doc) {
        return addOp(name, ArgKind::None, doc, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    TypeBuilder& op(const char* name, void (T::*fn)(int), const char* doc) {
        return addOp(name, ArgKind::Int, doc,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.number); });
    }
    TypeBuilder& op(const char* name, void (T::*fn)(std::string), const char* doc) {
        return addOp(name, ArgKind::String, doc,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.text); });
    }
    TypeBuilder& op(const char* name, void (T::*fn)(const std::string&), const char* doc) {
        return addOp(name, ArgKind::String, doc,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.text); });
    }
    TypeBuilder& op(const char* name, void (T::*fn)(ObjectRef), const char* doc) {
        return addOp(name, ArgKind::Object, doc,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.object); });
    }
    // An operation whose argument is the name of a sprite it shows (an item key, say):
    // --check-scenes refuses a binding whose argument names no sprite.
    TypeBuilder& spriteOp(const char* name, void (T::*fn)(std::string), const char* doc) {
        op(name, fn, doc);
        type_.operations.back().argumentIsSprite = true;
        return *this;
    }
    // Sprites that the type's code shows by name; see ComponentType::spritesShown.
    TypeBuilder& showsSprites(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (std::find(type_.spritesShown.begin(), type_.spritesShown.end(), name) == type_.spritesShown.end())
                type_.spritesShown.push_back(name);
        return *this;
    }
    // A routine, started by name with Component::startRoutine.
    TypeBuilder& routine(const char* name, Routine (T::*fn)(), const char* doc);

private:
    template <class M>
    TypeBuilder& addField(const char* name, M T::*member, const char* doc, bool bindable) {
        type_.fields.push_back(FieldInfo{name, fieldKindOf<M>(), doc, bindable,
                                         [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }});
        return *this;
    }
    TypeBuilder& addOp(const char* name, ArgKind arg, const char* doc,
                       std::function<void(Component&, const OpArg&)> call) {
        type_.operations.push_back(OperationInfo{name, arg, doc, false, std::move(call)});
        return *this;
    }
    ComponentType& type_;
};

class Registry {
public:
    template <class T>
    TypeBuilder<T> add(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto& type = types_[name];
        type = ComponentType{};
        type.name = name;
        type.make = [] { return std::make_shared<T>(); };
        type.size = sizeof(T);
        if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>) {
            type.assign = [](Component& to, const Component& from) {
                static_cast<T&>(to) = static_cast<const T&>(from);
            };
            type.clone = [](const Component& from) -> std::shared_ptr<Component> {
                return std::make_shared<T>(static_cast<const T&>(from));
            };
        }
        return TypeBuilder<T>(type);
    }
    const ComponentType* find(std::string_view name) const;
    // Static fields live for one app run: each type that has some resets them here.
    void onAppStart(std::function<void()> reset) { appResets_.push_back(std::move(reset)); }
    void appStarted() const {
        for (auto& reset : appResets_) reset();
    }
    const std::map<std::string, ComponentType, std::less<>>& types() const { return types_; }
    // Applies the engine's order of scene-start hooks; returns the names it does not know.
    std::vector<std::string> applyExecutionOrder(const std::vector<std::pair<std::string, int>>& order);

private:
    std::map<std::string, ComponentType, std::less<>> types_;
    std::vector<std::function<void()>> appResets_;
};

// Starts routines; defined in engine.cpp so that the builder needs no engine header.
void startRoutineOn(Component& component, Routine routine);

template <class T>
TypeBuilder<T>& TypeBuilder<T>::routine(const char* name, Routine (T::*fn)(), const char* doc) {
    type_.operations.push_back(OperationInfo{
        name, ArgKind::None, doc, true,
        [fn](Component& c, const OpArg&) { startRoutineOn(c, (static_cast<T&>(c).*fn)()); }});
    return *this;
}

// The engine's own component types ("EventSystem").
void registerEngineComponents(Registry& registry);

}  // namespace wr
