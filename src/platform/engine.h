#pragma once
// The engine: owns the current scene and the objects that survive scene loads, runs
// the frame (input, main-thread work, component hooks, delayed calls, routines,
// animation, removals, scene replacement) on a clock that the host steps.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/services.h"

namespace wr {

// Builds a scene by name, or reports why it cannot ("FILE:LINE: message" lines).
using SceneFactory = std::function<std::unique_ptr<Scene>(const std::string& name, std::vector<std::string>& errors)>;

class Engine {
public:
    Engine(const Registry& registry, Services services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const Registry& registry() const { return registry_; }
    Services& services() { return services_; }

    // Scenes.
    void setSceneFactory(SceneFactory factory) { factory_ = std::move(factory); }
    // Asks for SCENE to replace the current one at the end of the frame.
    void loadScene(const std::string& name);
    // Replaces the current scene now with one built by the factory; false with errors.
    bool loadSceneNow(const std::string& name, std::vector<std::string>& errors);
    // Replaces the current scene now with SCENE (tests build scenes in code).
    void setScene(std::unique_ptr<Scene> scene);
    Scene* scene() const { return scene_.get(); }
    Scene& persistentScene() { return *persistent_; }
    const std::string& sceneName() const;
    // Errors of a scene load requested by a component that failed.
    const std::vector<std::string>& loadErrors() const { return loadErrors_; }

    // Lookup across the current scene and the objects that survive scene loads.
    Object* findShown(std::string_view name) const;
    std::vector<Object*> findAll(std::string_view name) const;

    // The frame.
    void frame(double dt);
    double time() const { return time_; }
    long frameCount() const { return frames_; }
    float frameTime() const { return frameTime_; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    int targetFrameRate() const { return targetFps_; }

    // Screen and safe area as the game sees them.
    void setScreen(const ScreenInfo& screen);
    const ScreenInfo& screen() const { return screen_; }

    // Input: a tap at a screen pixel (origin top-left), handled in the next frame.
    void queueTap(float px, float py);
    // The topmost shown object that takes taps at a screen pixel (origin top-left).
    Object* hitTest(float px, float py) const;
    // Runs a button's bindings as a tap on it would, selection included.
    void press(Object& button);
    ObjectRef selected() const { return selected_; }

    // App lifecycle.
    void goToBackground();
    void returnFromBackground();
    bool inBackground() const { return background_; }

    // Delayed calls and routines (Component::invoke and startRoutine come here).
    void invoke(Component& component, std::string_view op, double seconds);
    void startRoutine(Component& component, std::string_view op);
    void addRoutine(Component& component, Routine routine);
    // Runs an operation by name with an argument written as text; false with a reason.
    bool call(Component& component, std::string_view op, const std::string& argument, std::string* why = nullptr);
    // When the delayed calls still pending fall due, on this clock.
    std::vector<double> pendingDelayed() const;
    // Shown objects whose animation plays on by itself: towards its end, or into a
    // transition whose parameter is set (a loop that only waits does not count).
    std::vector<Object*> runningAnimations() const;
    // Every live component, in tree order (current scene first, then the survivors).
    std::vector<Component*> components() const;

    void keepAcrossScenes(Object& object);
    void remove(Object& object);

    // Whether anything on screen changed since the last clearRedraw().
    bool needsRedraw() const;
    void clearRedraw();

private:
    friend class Snapshot;
    struct Delayed {
        std::weak_ptr<Component> component;
        std::string op;
        double due;
        long order;
    };
    struct Running {
        std::weak_ptr<Component> component;
        Routine routine;
    };

    void adopt(Scene& scene);
    void runLifecycle();
    void runDelayed();
    void runRoutines();
    void runAnimators();
    void flushRemovals();
    void runBinding(Object& button, const Binding& binding);
    std::vector<Component*> liveComponents(bool startedOnly) const;

    const Registry& registry_;
    Services services_;
    SceneFactory factory_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    std::optional<std::string> pendingLoad_;
    std::vector<std::string> loadErrors_;
    std::vector<std::shared_ptr<Object>> removals_;
    std::vector<Delayed> delayed_;
    std::vector<Running> routines_;
    std::vector<std::pair<float, float>> taps_;
    ObjectRef selected_;
    ScreenInfo screen_;
    double time_ = 0;
    float frameTime_ = 0;
    long frames_ = 0;
    long delayedOrder_ = 0;
    int targetFps_ = 60;
    bool background_ = false;
    bool redraw_ = true;
};

}  // namespace wr
