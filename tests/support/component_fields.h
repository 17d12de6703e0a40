#pragma once
// Test helpers that put components on objects and fill and read their fields by the
// names scene files use, through the registry, checking each field's kind as the scene
// loader would: a test that uses a name the scene data cannot bind fails.

#include <gtest/gtest.h>

#include "engine/registry.h"

namespace wr::testing {

// A new component of TYPE on OBJECT.
inline Component& attachComponent(const Registry& registry, Object& object, const char* type) {
    const ComponentType* info = registry.find(type);
    EXPECT_NE(info, nullptr) << type;
    auto component = info->instantiate();
    object.addComponent(component);
    return *component;
}

// Fills a scene-data field.
template <class M>
void setField(const Registry& registry, Component& component, const char* field, M value) {
    const FieldInfo* info = registry.find(component.typeName())->field(field);
    ASSERT_NE(info, nullptr) << component.typeName() << "." << field;
    ASSERT_EQ(info->kind, fieldKindOf<M>()) << component.typeName() << "." << field;
    ASSERT_TRUE(info->bindable) << component.typeName() << "." << field << " is not for scene data";
    info->in<M>(component) = std::move(value);
}

// A field as the dump and the scripts read it, scene data or working state.
template <class M>
M getField(const Registry& registry, Component& component, const char* field) {
    const FieldInfo* info = registry.find(component.typeName())->field(field);
    EXPECT_NE(info, nullptr) << component.typeName() << "." << field;
    if (!info) return M{};
    EXPECT_EQ(info->kind, fieldKindOf<M>()) << component.typeName() << "." << field;
    return info->in<M>(component);
}

}  // namespace wr::testing
