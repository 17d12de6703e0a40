// Playing in a state: one act of the player, played through the engine as a script would,
// its script lines written as it goes, and the step the chart calls it.

#include "qa/explore/explorer.h"

namespace wr::exploring {

// Runs the frame of the step just taken, then every frame until nothing runs by itself:
// no delayed call pending, no clip playing towards its end. The clock jumps from one
// thing due to the next, so a wait costs a few frames, not one per sixtieth.
double Explorer::settle() {
    const double start = engine_.time();
    frame(kFrame);
    while (engine_.time() - start < kLongestSettle) {
        double next = 1e9;
        for (const auto& d : engine_.pendingDelayed()) next = std::min(next, d - engine_.time());
        for (Object* o : engine_.runningAnimations()) {
            const Animator* a = o->animator();
            const AnimState* s = a->state(a->currentState());
            next = std::min(next, s ? double(s->clip.duration - a->stateTime()) : kFrame);
        }
        if (next >= 1e9) break;
        frame(std::max(kFrame, next));
    }
    return engine_.time() - start - kFrame;
}

std::string Explorer::hintShown() const {
    if (rules_.hintLabel.empty()) return {};
    Object* label = engine_.findShown(rules_.hintLabel);
    return label && label->text() ? label->text()->value : std::string{};
}

std::string Explorer::tapLine(int object) const {
    Object& o = *layout_.objects[size_t(object)];
    // The script's tap finds the first shown object of that name; where another one comes
    // first, tap the pixel instead.
    if (engine_.findShown(o.name()) == &o) return "tap " + quoteWord(o.name());
    const Vec2 at = o.scene()->screenCentre(o.layoutRect());
    std::ostringstream out;
    out << "tapat " << at.x << " " << at.y << "  # " << o.name();
    return out.str();
}

// What the chart calls the step ACT, from the bar as it was before it.
ExploreStep Explorer::describe(const Act& act, const std::vector<std::string>& held) const {
    ExploreStep step;
    auto item = [&](int slot) { return slot >= 0 && slot < int(held.size()) ? held[size_t(slot)] : std::string{}; };
    if (act.restart) {
        step.id = step.kind = "restart";
    } else if (act.lock >= 0) {
        step.kind = "lock";
        step.label = rules_.locks[size_t(act.lock)].name;
        step.id = "lock " + step.label;
    } else if (act.target >= 0) {
        step.kind = "combine";
        step.item = item(act.tool);
        step.label = item(act.target);
        step.id = "combine " + step.item + " with " + step.label;
    } else if (act.wait) {
        step.kind = "wait";
        step.label = layout_.objects[size_t(act.button)]->name();
        step.id = "wait for " + step.label;
    } else {
        const Object& b = *layout_.objects[size_t(act.button)];
        step.kind = "tap";
        step.label = b.name();
        step.id = "tap " + b.name();
        for (const Binding& bind : b.button()->bindings)
            if (any(bind, rules_.usesSelection) && act.slot >= 0) {
                step.kind = "place";
                step.item = item(act.slot);
                step.id = "place " + step.item + " on " + b.name();
            }
    }
    return step;
}

int Explorer::addStep(const ExploreStep& step) {
    auto [it, added] = stepIndex_.emplace(step.id, static_cast<int>(steps_.size()));
    if (added) steps_.push_back(step);
    return it->second;
}

// Plays ACT in the scene as it stands; LINES receive the script of it.
bool Explorer::doAct(const Act& act, std::vector<std::string>& lines, std::string& why) {
    auto tapSlot = [&](int slot) {
        const int object = slots_[size_t(slot)];
        if (!tappable(object)) {
            why = "slot not on screen";
            return false;
        }
        lines.push_back(tapLine(object));
        press(object);
        frame(kFrame);
        return true;
    };
    auto waitLine = [&](double waited) {
        if (waited > 1e-6) lines.push_back("wait " + seconds(waited + kWaitMargin));
    };
    if (act.target >= 0) {
        if (selectedSlot() != act.target && !tapSlot(act.target)) return false;
        if (!tapSlot(act.target)) return false;  // the second tap opens the detail view
        if (!tapSlot(act.tool)) return false;
        int use = -1;
        for (int b : buttons_)
            if (kind_[size_t(b)] == Kind::Combine && tappable(b)) use = b;
        if (use < 0) {
            why = "no use button";
            return false;
        }
        lines.push_back(tapLine(use));
        press(use);
        waitLine(settle());
        return true;
    }
    if (act.wait) {
        waitLine(settle() + kFrame);
        return true;
    }
    if (act.lock >= 0) {
        const ExploreRules::Lock& lock = rules_.locks[size_t(act.lock)];
        for (size_t d = 0; d < lock.code.size(); ++d) {
            const std::string name = lock.dialPrefix + std::to_string(d) + ")";
            Object* dial = engine_.findShown(name);
            const int index = layout_.indexOf(dial);
            if (!dial || index < 0 || !tappable(index)) {
                why = "dial " + name + " not on screen";
                return false;
            }
            const std::string want(1, lock.code[d]);
            int taps = 0;
            while (!(dial->text() && dial->text()->value == want)) {
                if (++taps > kMostDialTaps) {
                    error("lock " + lock.name + ": dial " + name + " never shows " + want);
                    return false;
                }
                lines.push_back(tapLine(index));
                press(index);
                frame(kFrame);
            }
        }
        waitLine(settle() + kFrame);
        return true;
    }
    if (act.slot >= 0 && act.slot != selectedSlot() && !tapSlot(act.slot)) return false;
    lines.push_back(tapLine(act.button));
    press(act.button);
    waitLine(settle());
    return true;
}

void Explorer::perform(int state, const std::map<std::string, int32_t>& storeBefore, const Act& act,
                       const std::vector<std::string>& walk) {
    std::vector<std::string> lines;
    std::vector<std::string> barBefore;
    std::string hintBefore;
    if (act.restart) {
        auto memo = restarts_.find(storeKey(storeBefore));
        if (memo != restarts_.end()) {
            ++actions_;
            auto& next = states_[size_t(state)].next;
            const std::pair<int, int> edge{memo->second, addStep(describe(act, {}))};
            if (std::find(next.begin(), next.end(), edge) == next.end()) next.push_back(edge);
            return;
        }
        barBefore = barOf(states_[size_t(state)]);
        // A restart ends the app as a kill would: the scene comes back as loaded and its
        // restore replays the save.
        pristine_.restore(engine_, layout_);
        touched_ = true;
        requested_.clear();
        ProgressStore& store = *engine_.services().store;
        store.clearAll();
        for (auto& [k, v] : storeBefore) store.writeInt(k, v);
        engine_.registry().appStarted();
        lines.push_back("restart");
        for (auto& l : rules_.fromTitle) lines.push_back(l);
        const double waited = settle();
        if (waited > 1e-6) lines.push_back("wait " + seconds(waited + kWaitMargin));
    } else {
        restoreInView(state, act.view);
        barBefore = bar();
        lines = walk;
        std::string why;
        hintBefore = hintShown();
        if (!doAct(act, lines, why)) return;
    }
    const bool ending = requested_ == rules_.endingScene;
    if (!requested_.empty() && !ending) error("a step leaves " + rules_.scene + " for " + requested_);
    const Key key = ending ? Key{1, 1} : stateKey();
    if (!ending && key == states_[size_t(state)].key) {
        ++actions_;
        return;  // nothing changed that the player could build on
    }
    ExploreStep described = describe(act, barBefore);
    // A tap that puts a new item into the save is that item's pickup.
    if (described.kind == "tap" && !ending)
        for (auto& [key, value] : engine_.services().store->all()) {
            auto was = storeBefore.find(key);
            if (value == 1 && (was == storeBefore.end() || was->second == 0) &&
                std::find(rules_.itemKeys.begin(), rules_.itemKeys.end(), key) != rules_.itemKeys.end()) {
                described.kind = "pickup";
                described.item = key;
                described.id = "pickup " + key;
                break;
            }
        }
    if (ending) {
        described.kind = "ending";
        described.id = "ending: " + described.id;
    }
    if (!act.restart && hintShown() != hintBefore) described.hint = std::atoi(hintShown().c_str());
    const int step = addStep(described);
    if (act.lock >= 0)
        usedLocks_.insert(act.lock);
    else if (!act.restart && act.button >= 0)
        usedButtons_.insert(act.button);
    const std::vector<std::string> barNow = bar();
    for (auto& item : barBefore)
        if (std::count(barBefore.begin(), barBefore.end(), item) > std::count(barNow.begin(), barNow.end(), item))
            usedItems_.insert(item);
    std::string fault;
    if (rules_.fault && !ending) fault = rules_.fault(storeBefore, engine_.services().store->all(), barNow);
    const int id = record(state, lines, step, ending, fault, key);
    if (act.restart) restarts_.emplace(storeKey(storeBefore), id);
    auto& steps = states_[size_t(state)].steps;
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

}  // namespace wr::exploring
