#pragma once
// A tiny host for the room tests: the room's components registered as the game
// registers them, an engine on the in-memory services, and helpers that fill fields the
// way scene files do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "../support/bind_by_name.h"
#include "../support/component_fields.h"
#include "engine/engine.h"
#include "room/register.h"
#include "sim/memory_services.h"

namespace wr::testing {

constexpr double kFrame = 1.0 / 60.0;

struct RoomTest : ::testing::Test {
    MemoryHost host;
    Registry registry;
    std::unique_ptr<Engine> engine;

    RoomTest() {
        registerEngineComponents(registry);
        registerRoom(registry);
        engine = std::make_unique<Engine>(registry, host.services());
    }

    Component& attach(Object& object, const char* type) { return attachComponent(registry, object, type); }
    template <class M>
    void set(Component& component, const char* field, M value) {
        setField(registry, component, field, std::move(value));
    }
    template <class M>
    M get(Component& component, const char* field) {
        return getField<M>(registry, component, field);
    }

    // The scene-object fields bound by name, the missing objects made hidden under PARENT.
    void bindByName(Component& component, Scene& scene, Object* parent = nullptr) {
        ByName how;
        how.parent = parent;
        testing::bindByName(registry, component, scene, how);
    }

    static ObjectRef ref(Object& object) { return object.shared_from_this(); }

    void start(std::unique_ptr<Scene> scene) {
        auto problems = scene->resolveBindings(registry);
        ASSERT_TRUE(problems.empty()) << problems.front();
        engine->setScene(std::move(scene));
    }

    void call(Component& component, const char* op, const std::string& argument = "") {
        std::string why;
        ASSERT_TRUE(engine->call(component, op, argument, &why)) << why;
    }

    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }

    int logged(std::string_view line) const {
        int n = 0;
        for (const auto& l : host.log.lines())
            if (l == line) ++n;
        return n;
    }
};

}  // namespace wr::testing
