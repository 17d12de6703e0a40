#pragma once
// Fills a component's scene-object fields as `bind = "by-name"` does in a scene file: each
// object, text or image field gets the object of its own name. A test builds its scene in
// code and leaves out what it does not look at, so an object that is not there is made,
// hidden unless asked otherwise, and an object a text or image field takes is given one.

#include <functional>
#include <map>
#include <string>

#include "engine/registry.h"
#include "engine/scene.h"

namespace wr::testing {

struct ByName {
    Object* parent = nullptr;  // where a missing object is made (null: the scene's root)
    bool madeShown = false;
    // Pictures and sounds are named in a scene file, never found by name; a test that wants
    // them set gives their names here, from the field's name.
    std::function<std::string(const std::string& field)> sprite, sound;
};

// The field's own name, for ByName's sprite and sound.
inline std::string fieldName(const std::string& field) { return field; }

// The objects bound, by field name.
inline std::map<std::string, Object*> bindByName(const Registry& registry, Component& component, Scene& scene,
                                                 const ByName& how = {}) {
    std::map<std::string, Object*> bound;
    auto objectFor = [&](const std::string& name) -> Object& {
        const auto& named = scene.all(name);
        Object* o = named.empty() ? nullptr : named.front();
        if (!o) {
            o = &scene.create(name, how.parent);
            o->setShown(how.madeShown);
        }
        bound[name] = o;
        return *o;
    };
    for (const FieldInfo& field : registry.find(component.typeName())->fields) {
        if (!field.bindable) continue;
        switch (field.kind) {
            case FieldKind::Object: field.in<ObjectRef>(component) = objectFor(field.name).shared_from_this(); break;
            case FieldKind::Text: {
                Object& o = objectFor(field.name);
                if (!o.text()) o.text().emplace();
                field.in<TextRef>(component) = o.shared_from_this();
                break;
            }
            case FieldKind::Image: {
                Object& o = objectFor(field.name);
                if (!o.image()) o.image().emplace();
                field.in<ImageRef>(component) = o.shared_from_this();
                break;
            }
            case FieldKind::Sprite:
                if (how.sprite) field.in<Sprite>(component) = Sprite{how.sprite(field.name)};
                break;
            case FieldKind::Sound:
                if (how.sound) field.in<SoundClip>(component) = SoundClip{how.sound(field.name)};
                break;
            default: break;  // strings and numbers keep the component's own defaults
        }
    }
    return bound;
}

}  // namespace wr::testing
