// What the states found say about the game: the states the ending can no longer be reached
// from and the steps that lead into them, what nothing ever uses, and the chart's arrows.

#include <deque>

#include "qa/explore/explorer.h"

namespace wr::exploring {

void Explorer::conclude(ExploreReport& report) {
    // Which states can still reach the ending: walk the edges backwards from it.
    const size_t n = states_.size();
    std::vector<std::vector<int>> back(n);
    int ending = -1;
    for (size_t i = 0; i < n; ++i) {
        if (states_[i].ending) ending = static_cast<int>(i);
        for (auto [j, step] : states_[i].next) back[size_t(j)].push_back(static_cast<int>(i));
    }
    std::vector<uint8_t> alive(n, 0);
    std::deque<int> queue;
    // A search stopped at a bound leaves states unexpanded, any of which may still lead to
    // the ending: a state is only dead when every way from it is known.
    for (size_t i = 0; i < n; ++i)
        if (states_[i].ending || (!states_[i].expanded && states_[i].fault.empty())) {
            alive[i] = 1;
            queue.push_back(static_cast<int>(i));
        }
    while (!queue.empty()) {
        const int s = queue.front();
        queue.pop_front();
        for (int p : back[size_t(s)])
            if (!alive[size_t(p)] && states_[size_t(p)].fault.empty()) {
                alive[size_t(p)] = 1;
                queue.push_back(p);
            }
    }
    auto dead = [&](size_t i) { return !alive[i] && states_[i].fault.empty() && states_[i].expanded; };

    // One soft-lock for each way into it: the step that leads from a state that can still
    // end into one that cannot (or the rule a step breaks), shown by its shortest instance.
    struct Way {
        int state;
        long states = 0;
    };
    std::map<std::string, Way> ways;
    std::vector<std::string> order;
    for (size_t i = 0; i < n; ++i) {
        const State& s = states_[i];
        std::string reason;
        if (!s.fault.empty()) {
            if (s.parent >= 0 && !states_[size_t(s.parent)].fault.empty()) continue;
            reason = s.fault;
        } else if (dead(i)) {
            ++report.deadStates;
            if (s.parent >= 0 && dead(size_t(s.parent))) continue;
            reason = "the ending cannot be reached after " + (s.step >= 0 ? steps_[size_t(s.step)].id : "the start");
        } else {
            continue;
        }
        auto [it, added] = ways.emplace(reason, Way{static_cast<int>(i)});
        if (added) order.push_back(reason);
        ++it->second.states;
    }
    for (const std::string& reason : order) {
        const Way& way = ways[reason];
        ExploreReport::Script script = scriptTo(way.state, reason);
        script.states = way.states;
        report.softLocks.push_back(std::move(script));
    }
    if (ending >= 0) {
        auto script = walkTo(ending, "the shortest playthrough");
        script.lines.push_back("wait 0.5");
        script.lines.push_back("expect scene " + rules_.endingScene);
        report.playthrough = script;
    } else if (report.complete) {
        report.softLocks.insert(report.softLocks.begin(), ExploreReport::Script{"the ending is never reached", {}, 0});
    }

    for (int b : buttons_) {
        const Kind k = kind_[size_t(b)];
        if (k == Kind::Act && !usedButtons_.count(b))
            report.unusedButtons.push_back(layout_.objects[size_t(b)]->name());
    }
    for (size_t l = 0; l < rules_.locks.size(); ++l) {
        const bool inScene =
            std::any_of(buttons_.begin(), buttons_.end(), [&](int b) { return lockOf_[size_t(b)] == int(l); });
        if (inScene && !usedLocks_.count(int(l))) report.unusedButtons.push_back("lock " + rules_.locks[l].name);
    }
    for (auto& item : seenItems_)
        if (!usedItems_.count(item)) report.unusedItems.push_back(item);
    for (auto& key : rules_.progressKeys)
        if (!writtenKeys_.count(key)) report.unwrittenKeys.push_back(key);
    if (rules_.tableObjects) {
        std::set<std::string> named;
        for (auto& name : rules_.tableObjects(engine_)) named.insert(name);
        for (auto& name : named) {
            bool shown = false;
            for (Object* o : engine_.findAll(name)) {
                const int i = layout_.indexOf(o);
                if (i >= 0 && (everShown_[size_t(i)] || !inKey_[size_t(i)])) shown = true;
            }
            if (!shown) report.unshownObjects.push_back(name);
        }
    }

    // The chart: a step makes possible the steps that were not possible before it. A step
    // into a state the ending cannot be reached from is a soft-lock.
    for (size_t i = 0; i < n; ++i) {
        const auto& before = states_[i].steps;
        for (auto [j, step] : states_[i].next) {
            const State& s = states_[size_t(j)];
            if ((dead(size_t(j)) || !s.fault.empty()) && (alive[i] || i == 0)) steps_[size_t(step)].softLock = true;
            if (steps_[size_t(step)].kind == "restart") continue;
            for (int b : s.steps)
                if (b != step && steps_[size_t(b)].kind != "restart" &&
                    std::find(before.begin(), before.end(), b) == before.end())
                    enables_.insert({step, b});
        }
    }
    report.steps = steps_;
    report.enables.assign(enables_.begin(), enables_.end());
}

}  // namespace wr::exploring
