#pragma once
// The engine: owns the current scene and the objects that survive scene loads, runs
// the frame (input, main-thread work, component hooks, delayed calls, routines,
// animation, removals, scene replacement) on a clock that the host steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/services.h"

namespace wr {

// The widest a game screen gets for its height: a wider screen gets a centred frame of
// this shape, so that the bars and the room keep a phone's proportions on a square
// window, a landscape browser or a rotated tablet.
constexpr float kWidestGameAspect = 0.75f;
// The frame on a screen of WIDTH x HEIGHT pixels (origin lower-left): the whole screen up
// to kWidestGameAspect, else a centred frame of that aspect, whole pixels wide.
Rect portraitFrame(int width, int height);

// Builds a scene by name, or reports why it cannot ("FILE:LINE: message" lines).
using SceneFactory = std::function<std::unique_ptr<Scene>(const std::string& name, std::vector<std::string>& errors)>;

class Engine {
public:
    // A call due at t fires in the frame whose clock reads t, whatever the rounding of t.
    static constexpr double kDueSlack = 1e-9;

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

    // Lookup across the current scene and the objects that survive scene loads, by an
    // object path (engine/object_path.h): a plain name, or one with its nearest parents'.
    // The first object, in tree order, shown with all its parents; every one, shown or not.
    Object* findShown(std::string_view path) const;
    std::vector<Object*> findAll(std::string_view path) const;

    // The frame.
    void frame(double dt);
    double time() const { return time_; }
    long frameCount() const { return frames_; }
    float frameTime() const { return frameTime_; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    int targetFrameRate() const { return targetFps_; }

    // The whole screen and its safe area, as the host has them.
    void setScreen(const ScreenInfo& screen);
    const ScreenInfo& screen() const { return screen_; }
    // The screen the game lays itself out on: the whole screen on a phone held upright, a
    // centred portrait frame on a square or landscape one (its safe area cut to the frame).
    const ScreenInfo& gameScreen() const { return game_; }
    // Where that frame lies on the screen, in pixels from the lower-left corner.
    const Rect& gameFrame() const { return frame_; }

    // Input: a tap at a screen pixel (origin top-left), handled in the next frame.
    void queueTap(float px, float py);
    // The topmost shown object that takes taps at a screen pixel (origin top-left).
    Object* hitTest(float px, float py) const;
    // Runs a button's bindings as a tap on it would, selection included.
    void press(Object& button);
    ObjectRef selected() const { return selected_; }
    // Whether a tap on OBJECT runs anything: a button with at least one binding.
    static bool actsOnTap(const Object& object);

    // The pointers: the mouse, and each finger on the screen by the id the host gives it,
    // at screen pixels, origin top-left. They keep a phone's rules for its buttons:
    // - a tap is a release: the pointer lifts over the object it went down on, never
    //   having moved kTouchSlop from where it went down, and taps there in the next frame,
    //   as queueTap does;
    // - a pointer that moves further is a drag: its release taps nothing, and every shown
    //   component hears it in the next frame (Component::swiped);
    // - one held still for kLongPressSeconds is a long press, which every shown component
    //   hears (Component::longPressed), and that ends the touch: its release taps nothing;
    // - a second pointer going down while one is down cancels the touch, and no pointer
    //   starts another until all are up: two fingers tap, drag and long-press nothing.
    // Going to the background or to another scene forgets every pointer that is down.
    using PointerId = int64_t;
    static constexpr PointerId kMouse = -1;
    static constexpr double kLongPressSeconds = 0.5;
    // In layout units: about 10 CSS pixels on a phone's browser (750 units across some 400).
    static constexpr float kTouchSlop = 18;
    void pointerDown(float px, float py, PointerId id = kMouse);
    void pointerMoved(float px, float py, PointerId id = kMouse);
    void pointerUp(float px, float py, PointerId id = kMouse);
    // What the mouse pointer looks like where it is: a hand over something a tap acts on.
    enum class Cursor { Arrow, Hand };
    Cursor cursor() const;

    // Keys by SDL's names ("Escape", "AC Back", "Left", "Right"), handled in the next
    // frame: each is offered to the shown components in tree order until one takes it.
    // Keys pressed while the app is in the background are dropped.
    void queueKey(std::string name);
    // The back button of a phone, and the browser's back gesture in the web build.
    void back() { queueKey("AC Back"); }

    // App lifecycle. The app is away while the player has left it (home button, a
    // minimised window, a hidden tab) or a full-screen ad covers it; components hear of
    // one trip however the reasons overlap. Away, the app sleeps as a phone's does: no
    // frames, delayed calls, routines or animations, no taps, and its clock stands still;
    // on the return everything goes on from where it was.
    enum class Away : unsigned { Player = 1, FullScreenAd = 2 };
    void goToBackground(Away why = Away::Player);
    void returnFromBackground(Away why = Away::Player);
    bool inBackground() const { return away_ != 0; }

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
    void runKeys();
    void runTaps();
    void runLongPress();
    void runSwipes();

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
    std::vector<std::string> keys_;
    // The one pointer that may still tap, drag or long-press.
    struct Touch {
        PointerId id = kMouse;
        Vec2 from;         // where it went down
        double since = 0;  // when
        ObjectRef under;   // what it went down on: the only object its release may tap
        bool dragged = false;  // it went further than kTouchSlop
        bool heard = false;    // its long press was told
    };
    void forgetPointers();
    std::optional<Touch> touch_;
    std::vector<PointerId> down_;  // every pointer down now, the touch's and the others
    std::vector<Swipe> swipes_;
    std::optional<std::pair<float, float>> pointer_;
    ObjectRef selected_;
    ScreenInfo screen_;
    ScreenInfo game_;
    Rect frame_{0, 0, 540, 960};
    double time_ = 0;
    float frameTime_ = 0;
    long frames_ = 0;
    long delayedOrder_ = 0;
    int targetFps_ = 60;
    unsigned away_ = 0;  // the Away reasons that hold
    bool redraw_ = true;
};

}  // namespace wr
