/*
 * Plays an object's keyframe clips as a state machine. reset() loads the declared parameters over
 * any set earlier and enters the default state; advance() then takes at most one transition, moves
 * the clip time, writes the pose to the object and returns the operations that fell due, which it
 * leaves to the caller to run.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"

namespace wr {

namespace {

template <class V>
V lerp(const V& a, const V& b, float t);
template <>
float lerp(const float& a, const float& b, float t) { return a + (b - a) * t; }
template <>
Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// KEYS must not be empty and must be in time order. Outside their range the first or last value
// holds; keys 10 at 1 s and 20 at 3 s give 12.5 at 1.5 s.
template <class V>
V sample(const std::vector<Key<V>>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.f;
            return lerp(keys[i - 1].value, keys[i].value, f);
        }
    }
    return keys.back().value;
}

}  // namespace

void Animator::setBool(const std::string& name, bool value) { values_[name] = value; }

bool Animator::getBool(const std::string& name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

const AnimState* Animator::state(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::reset() {
    values_ = parameters;
    started_ = false;
    enter(defaultState);
}

// Clearing started_ makes the next advance() show time 0, whatever its dt.
void Animator::enter(const std::string& name) {
    current_ = name;
    time_ = 0;
    ended_ = false;
    started_ = false;
}

bool Animator::changesOnItsOwn() const {
    const AnimState* s = state(current_);
    if (!s) return false;
    if (!ended_ && !s->clip.loop) return true;
    for (auto& t : transitions)
        if ((t.from == current_ || t.from == "*") && t.to != current_ && getBool(t.when)) return true;
    return false;
}

std::vector<std::string> Animator::advance(Object& object, float dt) {
    std::vector<std::string> due;
    // The first match in list order wins. Skipping t.to == current_ keeps a "*" transition from
    // restarting its own state on every call while its parameter stays set.
    for (auto& t : transitions) {
        if ((t.from == current_ || t.from == "*") && t.to != current_ && getBool(t.when)) {
            enter(t.to);
            break;
        }
    }
    const AnimState* s = state(current_);
    if (!s) return due;
    const Clip& clip = s->clip;
    // Keeps fmod below from dividing by zero.
    const float duration = std::max(clip.duration, 0.0001f);
    if (ended_) return due;

    // The window excludes its start, so -1 lets events at time 0 fire.
    const float before = started_ ? time_ : -1.f;
    float now = started_ ? time_ + dt : 0.f;
    started_ = true;
    auto collect = [&](float from, float to) {
        for (auto& e : clip.events) {
            const float at = std::min(e.time, duration);
            if (at > from && at <= to) due.push_back(e.operation);
        }
    };
    bool finished = false;
    if (now >= duration) {
        // With duration 1, 0.9 plus 0.3 fires events in (0.9, 1], wraps to 0.2, then fires those
        // from 0 to 0.2.
        if (clip.loop) {
            collect(before, duration);
            now = std::fmod(now, duration);
            collect(-1.f, now);
        } else {
            collect(before, duration);
            now = duration;
            finished = true;
        }
    } else {
        collect(before, now);
    }
    time_ = now;

    // Apply the pose.
    if (!clip.sprites.empty()) {
        std::string frame = clip.sprites.front().value;
        for (auto& k : clip.sprites)
            if (k.time <= now) frame = k.value;
        object.setSprite(Sprite{frame});
    }
    // A clip without these keys hands the object's present values back unchanged.
    Vec2 offset = clip.offset.empty() ? object.animOffset() : sample(clip.offset, now);
    float scale = clip.scale.empty() ? object.animScale() : sample(clip.scale, now);
    object.setAnimPose(offset, scale);
    if (!clip.alpha.empty()) object.setAlpha(sample(clip.alpha, now));

    // ended_ is set first because enter() clears it: it stays true only when there is no next
    // state.
    if (finished) {
        ended_ = true;
        if (!s->next.empty()) enter(s->next);
    }
    return due;
}

}  // namespace wr
