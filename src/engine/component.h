#pragma once
// The base of every game component. The engine creates components with their scene
// and calls the hooks below; game code reaches the host only through services().

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/services.h"

namespace wr {

class Engine;

// A touch that moved further than a tap may and then lifted: where it went down and where
// it lifted, in screen pixels (origin top-left), and how long it lasted on the game's clock
// (0 when it went down and up between two frames).
struct Swipe {
    Vec2 from, to;
    double seconds = 0;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;

    // Hooks. created: when the object is first shown (at scene load for shown objects).
    // start: once, before the first frame, in the first frame the object is shown.
    virtual void created() {}
    virtual void start() {}
    virtual void update(float frameTime) { (void)frameTime; }
    virtual void background() {}
    virtual void foreground() {}
    // A key by SDL's name ("Escape", "AC Back", "Left"); true when this component
    // handled it, and no other component sees it then.
    virtual bool keyPressed(std::string_view key) {
        (void)key;
        return false;
    }
    // The pointer was held still for a long press at a screen pixel (origin top-left).
    virtual void longPressed(float px, float py) {
        (void)px;
        (void)py;
    }
    // One finger (or the mouse) dragged over the screen and lifted; it tapped nothing.
    virtual void swiped(const Swipe& swipe) { (void)swipe; }
    // Adds to VIEWS the objects this component would bring into view at the player's next
    // tap from what is on screen now: hidden ones it would show (the close-ups of the wall
    // in view) and shown ones it would move in (the walls beside it). A painter that draws
    // pictures ahead of need draws theirs before the others'.
    virtual void viewsAhead(std::vector<const Object*>& views) const { (void)views; }

    // The scene object that carries this component.
    Object& object() const { return *object_; }
    ObjectRef self() const;
    const std::string& typeName() const { return typeName_; }

    Engine& engine() const { return *engine_; }
    Services& services() const;
    Log& log() const { return *services().log; }
    ProgressStore& store() const { return *services().store; }
    // A text of the code (written in Japanese, marked with playerText) in the player's language.
    std::string tr(const char* japanese) const;

    // Runs the operation of this component named OP once, SECONDS from now.
    void invoke(std::string_view op, double seconds);
    // Starts the routine of this component named OP.
    void startRoutine(std::string_view op);
    // The shown scene object named NAME (with all its parents shown), or nothing.
    ObjectRef find(std::string_view name) const;
    // The component of type T on the shown object NAME, or nothing.
    template <class T>
    std::weak_ptr<T> findComponent(std::string_view name) const {
        auto found = find(name).lock();
        return found ? found->componentRef<T>() : std::weak_ptr<T>{};
    }
    // The object selected by the last tap on a button (the UI event system's view).
    ObjectRef selectedObject() const;
    void loadScene(const std::string& name);
    void setTargetFrameRate(int framesPerSecond);
    // The screen the game lays itself out on (a portrait frame on wide screens).
    ScreenInfo screen() const;
    // Keeps this component's object alive across scene loads.
    void keepAcrossScenes();
    // Removes an object (and its components) from the scene.
    void removeObject(const ObjectRef& object);

private:
    friend class Engine;
    friend class Object;
    friend class Scene;
    friend struct ComponentType;
    friend class Snapshot;
    Object* object_ = nullptr;
    Engine* engine_ = nullptr;
    std::string typeName_;
    bool created_ = false;
    bool started_ = false;
};

// The UI event system: tells a shared tap handler which button was tapped last.
class EventSystem : public Component {
public:
    ObjectRef currentSelectedGameObject() const { return selectedObject(); }
};

// Small actions that scene data binds to buttons and animation events where no game
// rule is involved: opening and closing panels, a fade that hides itself.
class UiActions : public Component {
public:
    void Show(ObjectRef object) { object.show(); }
    void Hide(ObjectRef object) { object.hide(); }
    void Toggle(ObjectRef object) { object.setShown(!object.shown()); }
    void HideSelf() { self().hide(); }
    void LoadScene(std::string name) { loadScene(name); }
    void Log(std::string line) { log().info(line); }
};

}  // namespace wr
