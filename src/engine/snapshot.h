#pragma once
// A scene's whole working state, taken and put back in place: every object's shown flag,
// rectangle, text, picture and animation, every component's fields (a copy of the
// component), and the engine's clock, delayed calls and selection. The objects themselves
// stay where they are, so that handles, bindings and partners keep pointing at them; a
// restore only rewinds what they hold. The store and the other services are not part of
// it: whoever restores a snapshot keeps them in step.
//
// Snapshots taken one after another of the same scene mostly agree: what the objects
// hold is kept in runs of a few objects, and a run that has not changed since an earlier
// snapshot is that snapshot's, shared.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/object.h"

namespace wr {

class Component;
class Engine;

// Which objects and components a snapshot covers: those of the current scene and the
// objects that survive scene loads, in tree order, when the layout was made. Snapshots
// of one layout restore into the same scene only.
struct SnapshotLayout {
    std::vector<std::shared_ptr<Object>> objects;
    std::vector<std::shared_ptr<Component>> components;  // copyable ones only
    std::vector<const struct ComponentType*> types;      // of each of them
    std::vector<std::string> uncopyable;                 // type names left out
    static SnapshotLayout of(Engine& engine);
    int indexOf(const Object* object) const;
};

class Snapshot {
public:
    // False with WHY when the engine is busy with something a snapshot cannot hold (a
    // routine in the middle of its steps, an object waiting to be removed). LIKE, a
    // snapshot of the same layout (the one the scene was put back from, say), lends the
    // runs of objects that still hold what they held in it.
    static bool take(Engine& engine, const SnapshotLayout& layout, Snapshot& into, std::string& why,
                     const Snapshot* like = nullptr);
    void restore(Engine& engine, const SnapshotLayout& layout) const;

    // What dropping this snapshot gives back, in bytes: what it holds that no other
    // snapshot shares, itself included.
    size_t ownBytes() const;

    double time() const { return time_; }
    // Sets an object's own shown flag as a restore does: without the side effects of a
    // hide (its animations are not told to start over).
    static void putShown(Object& object, bool shown) { object.shown_ = shown; }

private:
    struct Playhead {
        std::map<std::string, bool> values;
        std::string current;
        float time = 0;
        bool ended = false, started = false, wasShown = false;
    };
    struct ObjectState {
        bool shown = true;
        RectPart rect;
        std::optional<TextPart> text;
        std::optional<ImagePart> image;
        Vec2 animOffset{};
        float animScale = 1;
        std::optional<Playhead> animator;
    };
    // Objects to a run: a step changes a few objects scattered over the scene, so that
    // small runs leave the most to share.
    static constexpr size_t kRun = 4;
    struct Run {
        std::vector<ObjectState> objects;
        size_t bytes = 0;  // all it takes on the heap
    };
    static ObjectState stateOf(const Object& object);
    static bool holds(const Object& object, const ObjectState& state);
    struct DelayedCall {
        int component;  // index into the layout's components, -1: not covered
        std::weak_ptr<Component> live;
        std::string op;
        double due;
        long order;
    };
    std::vector<std::shared_ptr<const Run>> runs_;  // the layout's objects, kRun to a run
    std::vector<std::shared_ptr<Component>> copies_;
    size_t copyBytes_ = 0;
    std::vector<DelayedCall> delayed_;
    int selected_ = -1;
    double time_ = 0;
    float frameTime_ = 0;
    long frames_ = 0;
    long delayedOrder_ = 0;
    std::optional<std::string> pendingLoad_;
};

}  // namespace wr
