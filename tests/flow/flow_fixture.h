#pragma once
// A tiny host for the scene-flow tests: the game's scene components registered as the
// game registers them, an engine on the in-memory services, and a scene factory that
// records every scene the game asks for instead of reading files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/component_fields.h"
#include "engine/engine.h"
#include "scenes/register.h"
#include "sim/memory_services.h"

namespace wr::testing {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerSecond = 60;

struct FlowTest : ::testing::Test {
    MemoryHost host;
    Registry registry;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> loads;  // every scene built for the game, in order

    FlowTest() {
        registerEngineComponents(registry);
        registerScenes(registry);
        engine = std::make_unique<Engine>(registry, host.services());
        engine->setSceneFactory([this](const std::string& name, std::vector<std::string>&) {
            loads.push_back(name);
            return std::make_unique<Scene>(name);
        });
    }

    Component& attach(Object& object, const char* type) { return attachComponent(registry, object, type); }
    template <class M>
    void set(Component& component, const char* field, M value) {
        setField(registry, component, field, std::move(value));
    }

    static ObjectRef ref(Object& object) { return object.shared_from_this(); }

    // A button bound the way scene files bind one.
    static Object& button(Scene& scene, const char* name, const char* type, const char* op, const char* target,
                          Object* parent = nullptr) {
        Object& b = scene.create(name, parent);
        b.setTakesTaps(true);
        b.button().emplace().bindings.push_back(Binding{type, op, "", target, {}});
        return b;
    }

    void start(std::unique_ptr<Scene> scene) {
        auto problems = scene->resolveBindings(registry);
        ASSERT_TRUE(problems.empty()) << problems.front();
        engine->setScene(std::move(scene));
    }

    // Runs an operation by its registered name, as a binding or delayed call would.
    void call(Component& component, const char* op) {
        std::string why;
        ASSERT_TRUE(engine->call(component, op, "", &why)) << why;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }

    int logged(std::string_view line) const {
        int n = 0;
        for (const auto& l : host.log.lines())
            if (l == line) ++n;
        return n;
    }

    // A store with progress of every kind in it: items held and used, flags, hint keys.
    void fillStore() {
        for (auto [key, value] : {std::pair{"item_wand01", 1}, {"item_hoki01", -1}, {"item_key01", 1},
                                  {"Set_wand01_3", 1}, {"GK_door01", 1}, {"hint07", 1}, {"item_book-it01", 1}})
            host.store.writeInt(key, value);
        host.store.save();
    }
};

}  // namespace wr::testing
