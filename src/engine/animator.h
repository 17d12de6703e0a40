#pragma once
// Animation controllers: each object may carry one. A controller holds states, each
// playing one clip of keyframes; boolean parameters trigger transitions between
// states, and events at a given time of a clip call an operation of a component on
// the same object by name.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"

namespace wr {

class Object;

template <class V>
struct Key {
    float time = 0;
    V value{};
};

struct AnimEvent {
    float time = 0;  // seconds into the clip; a time at or past the clip's end fires at its end
    std::string operation;
};

struct Clip {
    float duration = 1;
    bool loop = false;
    std::vector<Key<std::string>> sprites;  // step keys: the frame shown from its time on
    std::vector<Key<Vec2>> offset;          // layout units, interpolated
    std::vector<Key<float>> scale;          // interpolated, around the pivot
    std::vector<Key<float>> alpha;          // tint alpha, interpolated
    std::vector<AnimEvent> events;
};

struct AnimState {
    std::string name;
    Clip clip;
    std::string next;  // state entered when a non-looping clip ends; empty: hold the last frame
};

struct Transition {
    std::string from;  // a state name, or "*" for any state
    std::string to;
    std::string when;  // the boolean parameter that must be true
};

class Animator {
public:
    std::vector<AnimState> states;
    std::vector<Transition> transitions;
    std::string defaultState;
    std::map<std::string, bool> parameters;  // the declared parameters with their start values

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }

    // Restarts the default state with the declared parameter values (the object was shown).
    void reset();
    // Advances by DT seconds, applies the clip to OBJECT and returns the events that fell due.
    std::vector<std::string> advance(Object& object, float dt);
    // Whether it changes by itself from here: a clip that has not reached its end and
    // does not loop, or a transition whose parameter is set.
    bool changesOnItsOwn() const;

    const AnimState* state(const std::string& name) const;

private:
    friend class Snapshot;
    void enter(const std::string& name);
    std::map<std::string, bool> values_;
    std::string current_;
    float time_ = 0;
    bool ended_ = false;
    bool started_ = false;

public:
    bool wasShown = false;  // kept by the engine: a controller restarts when its object is shown again
};

}  // namespace wr
