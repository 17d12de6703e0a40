// The search: from the state the scene starts in, every act a player can take in every
// state found, breadth first, each new state kept for its turn.

#include <deque>
#include <iostream>

#include "qa/explore/explorer.h"

namespace wr::exploring {

// The set tells whether a line was seen before; the list keeps each line once, in the order of
// first appearance, for the report.
void Explorer::error(const std::string& line) {
    if (errorSet_.insert(line).second) errors_.push_back(line);
}

// Sorts the objects and components once, before the first state is recorded: which buttons are
// worth pressing, what belongs to a state's key and what only to a view. The per-object lists all
// use the layout's index.
void Explorer::classify() {
    const size_t n = layout_.objects.size();
    kind_.assign(n, Kind::None);
    lockOf_.assign(n, -1);
    inKey_.assign(n, 1);
    isSlot_.assign(n, 0);
    everShown_.assign(n, 0);
    parent_.assign(n, -1);
    // The index must be full before the parents are looked up in it. A parent that is not in the
    // layout gives -1.
    for (size_t i = 0; i < n; ++i) indexOf_[layout_.objects[i].get()] = static_cast<int>(i);
    for (size_t i = 0; i < n; ++i) {
        auto it = indexOf_.find(layout_.objects[i]->parent());
        parent_[i] = it == indexOf_.end() ? -1 : it->second;
    }
    for (size_t i = 0; i < n; ++i) {
        const Object& o = *layout_.objects[i];
        if (!o.button() || o.button()->bindings.empty()) continue;
        // Navigation bindings alone make a Nav button. An outside binding is not played but still
        // ends that: a button with one navigation and one outside binding, and nothing else, stays
        // Kind::None and is never pressed.
        bool allNav = true, act = false, slot = false, combine = false;
        int lock = -1;
        for (const Binding& b : o.button()->bindings) {
            if (any(b, rules_.navigation)) continue;
            allNav = false;
            if (any(b, rules_.outside)) continue;
            if (same(b, rules_.selectSlot))
                slot = true;
            else if (same(b, rules_.combine))
                combine = true;
            for (size_t l = 0; l < rules_.locks.size(); ++l)
                if (same(b, rules_.locks[l].dial)) lock = static_cast<int>(l);
            act = true;
        }
        // The order decides for a button with several roles. Slot, combine and dial bindings set
        // act too, so Act has to come after them.
        Kind k = slot        ? Kind::Slot
                 : combine   ? Kind::Combine
                 : lock >= 0 ? Kind::Lock
                 : act       ? Kind::Act
                 : allNav    ? Kind::Nav
                             : Kind::None;
        kind_[i] = k;
        lockOf_[i] = lock;
        if (k != Kind::None) buttons_.push_back(static_cast<int>(i));
        if (k == Kind::Slot) {
            slots_.push_back(static_cast<int>(i));
            isSlot_[i] = 1;
        }
        if (k == Kind::Lock) inKey_[i] = 0;  // a dial's symbol is not kept; entering the code is the step
    }
    // The views list these objects in this order and applyView() reads them back by position, so
    // the list must stay as it is once a view is captured. Objects outside the layout and repeats
    // are dropped.
    for (const ObjectRef& ref : rules_.viewObjects ? rules_.viewObjects(engine_) : std::vector<ObjectRef>{}) {
        const int i = layout_.indexOf(ref.get());
        if (i < 0 || std::find(viewObjects_.begin(), viewObjects_.end(), i) != viewObjects_.end()) continue;
        // What a view can change is no part of the key, or looking at another wall would count as
        // a new state.
        inKey_[size_t(i)] = 0;
        viewObjects_.push_back(i);
    }
    for (size_t i = 0; i < n; ++i)
        if (std::find(rules_.presentation.begin(), rules_.presentation.end(), layout_.objects[i]->name()) !=
            rules_.presentation.end())
            inKey_[i] = 0;
    for (auto& c : layout_.components) {
        const bool view =
            std::find(rules_.viewTypes.begin(), rules_.viewTypes.end(), c->typeName()) != rules_.viewTypes.end();
        // Components of the view types are saved with each view instead of in the key; both lists
        // grow together, since they are read by the same index.
        if (view) {
            viewComponents_.push_back(c);
            viewTypes_.push_back(engine_.registry().find(c->typeName()));
            continue;
        }
        const ComponentType* type = engine_.registry().find(c->typeName());
        for (const FieldInfo& f : type->fields) {
            if (f.kind != FieldKind::Int && f.kind != FieldKind::Bool && f.kind != FieldKind::String &&
                f.kind != FieldKind::Float)
                continue;
            if (std::any_of(rules_.ignoredFields.begin(), rules_.ignoredFields.end(),
                            [&](const OpName& n) { return n.type == c->typeName() && n.op == f.name; }))
                continue;
            // The selection is kept apart from the other key fields, through its own pointers.
            if (c->typeName() == rules_.selectionField.type && f.name == rules_.selectionField.op) {
                selectionField_ = &f;
                selectionComponent_ = c.get();
                continue;
            }
            keyFields_.emplace_back(c.get(), &f);
        }
    }
}

// Gives a name the next free number on first sight and the same one ever after: two new names get
// 0 and 1, and the first asked for again is still 0. States hold these numbers, so names_ must
// never be reordered or shortened.
int Explorer::nameOf(const std::string& name) {
    auto [it, added] = nameIndex_.emplace(name, static_cast<int>(names_.size()));
    if (added) names_.push_back(name);
    return it->second;
}

std::map<std::string, int32_t> Explorer::storeOf(const State& s) const {
    std::map<std::string, int32_t> store;
    for (auto [name, value] : s.store) store.emplace(names_[size_t(name)], value);
    return store;
}

std::vector<std::string> Explorer::barOf(const State& s) const {
    std::vector<std::string> items;
    for (int name : s.bar) items.push_back(names_[size_t(name)]);
    return items;
}

// Files the result of one played step: finds or adds the state for the key, then notes the way to
// it. The scene must still be as the step left it, because the save, the items and the view are
// read from the engine.
int Explorer::record(int from, const std::vector<std::string>& lines, int step, bool ending, const std::string& fault,
                     const Key& key) {
    ++actions_;
    auto found = stateIndex_.find(key);
    int id;
    // A known state keeps its first parent and script lines, which belong to a way with the fewest
    // actions; only the edge below may be new.
    if (found != stateIndex_.end()) {
        id = found->second;
    } else {
        id = static_cast<int>(states_.size());
        stateIndex_.emplace(key, id);
        State s;
        s.parent = from;
        s.step = step;
        // The exact length, a newline for each line included, so the text grows without spare
        // room: "tap a" and "wait 0.50" take 6 + 10 = 16.
        size_t length = 0;
        for (const std::string& l : lines) length += l.size() + 1;
        s.lines.reserve(length);
        for (const std::string& l : lines) (s.lines += l) += '\n';
        s.ending = ending;
        s.fault = fault;
        const std::map<std::string, int32_t> store = engine_.services().store->all();
        s.store.reserve(store.size());
        for (auto& [k, v] : store) {
            writtenKeys_.insert(k);
            s.store.emplace_back(nameOf(k), v);
        }
        // An ending is never played from, so it keeps no items, key, view or snapshot.
        if (!ending) {
            const std::vector<std::string> held = bar();
            s.bar.reserve(held.size());
            for (const std::string& item : held) {
                seenItems_.insert(item);
                s.bar.push_back(nameOf(item));
            }
            s.key = key;
            // Must run before the first view is laid over the scene, or this state's own view
            // would be lost. For the start state this call also creates view 0.
            s.view = captureView();
            // A state is only ever put back with a view over it, so its snapshot may hold any
            // view: all hold the first one, and so agree on the walls, close-ups and panels.
            applyView(0);
            s.snapshot = std::make_unique<Snapshot>();
            // The scene was put back from the state the step was played from: what the
            // step left as it was is that state's, kept once for both.
            const State* played = from >= 0 ? &states_[size_t(from)] : nullptr;
            const Snapshot* like = played && played->snapshot ? played->snapshot.get() : &pristine_;
            std::string why;
            if (!Snapshot::take(engine_, layout_, *s.snapshot, why, like)) {
                error("a state cannot be kept: " + why);
                s.snapshot.reset();
            }
        }
        // Counted while the state is still in hand. Edges added to it later are counted by
        // expand().
        stateBytes_ += recordBytes(s) + (s.snapshot ? s.snapshot->ownBytes() : 0);
        states_.push_back(std::move(s));
    }
    if (from >= 0) {
        // Taken only after the push above, which may move the whole vector. The same state reached
        // by two different steps makes two edges, the same step twice only one.
        auto& next = states_[size_t(from)].next;
        const std::pair<int, int> edge{id, step};
        if (std::find(next.begin(), next.end(), edge) == next.end()) next.push_back(edge);
    }
    return id;
}

// Leaves out the State itself, which heldBytes() counts with the vector, and the snapshot, which
// is added and taken off separately.
size_t Explorer::recordBytes(const State& s) const {
    return heapBytes(s.store) + heapBytes(s.bar) + heapBytes(s.lines) + heapBytes(s.fault) + heapBytes(s.next) +
           heapBytes(s.steps);
}

// All the search keeps that grows with it: the states, their indexes, the views and the
// ways between them. The scene itself, the steps and the chart's sets are left out: they
// grow with the game, not with its states.
size_t Explorer::heldBytes() const {
    // A hash index's node holds its link, its entry and the entry's hash; a tree's, three
    // links and a colour.
    auto index = [](const auto& map) {
        const size_t node = sizeof(void*) + sizeof(*map.begin()) + sizeof(size_t);
        return map.size() * heapBytes(node) + heapBytes(map.bucket_count() * sizeof(void*));
    };
    const size_t transition = 4 * sizeof(void*) + sizeof(*transitions_.begin());
    return stateBytes_ + heapBytes(states_) + index(stateIndex_) + index(restarts_) + viewBytes_ + heapBytes(views_) +
           index(viewIndex_) + transitions_.size() * heapBytes(transition);
}

bool Explorer::outOfTime() const {
    return std::chrono::steady_clock::now() - started_ >= std::chrono::duration<double>(settings_.maxSeconds);
}

// Empty means that the search may go on. The bounds are tested in a fixed order and only the first
// one reached is named; asking again adds no second line, since error() drops repeats.
std::string Explorer::stopAtBound() {
    if (static_cast<long>(states_.size()) >= settings_.maxStates) {
        error("stopped at " + std::to_string(settings_.maxStates) + " states");
        return "the state limit";
    }
    if (outOfTime()) {
        error("stopped at the time bound: " + std::to_string(std::lround(settings_.maxSeconds)) + " s");
        return "the time bound";
    }
    if (heldBytes() > settings_.maxBytes) {
        // Shifting by 20 bits turns bytes into whole MiB: 536870912 becomes 512.
        error("stopped at the memory bound: " + std::to_string(settings_.maxBytes >> 20) + " MiB");
        return "the memory bound";
    }
    return {};
}

// Plays everything a player can do in one state in two passes: first it walks the views and
// collects the acts found there, then it plays each act through perform(), which records the
// results. It returns false only when time ran out.
bool Explorer::expand(int state) {
    {
        State& s = states_[size_t(state)];
        // Endings, states with a fault and states without a snapshot count as expanded, although
        // nothing is played from them.
        s.expanded = true;
        if (s.ending || !s.fault.empty() || !s.snapshot) return true;
    }
    // States are added while this one is expanded: hold indexes, not references.
    const int entry = states_[size_t(state)].view;
    // The state's own lists grow while it is expanded, so the byte count is corrected by the
    // difference at the end.
    const size_t recordBefore = recordBytes(states_[size_t(state)]);
    const std::map<std::string, int32_t> storeBefore = storeOf(states_[size_t(state)]);
    // Out of time halfway, the state stays unexpanded: what it leads to is not all known.
    bool abandoned = false;

    // Walk the views the player can bring on screen from where this state left them.
    struct Seen {
        int parent;
        int button;
    };
    std::map<int, Seen> seen;
    std::deque<int> queue{entry};
    // The entry view has no parent, which is where walkToView() stops. Other views remember the
    // view and button that first brought them up, so each walk is as short as the navigation
    // allows.
    seen[entry] = Seen{-1, -1};
    std::vector<Act> acts;
    // One act per lock, however many dials it has and however many views show them.
    std::set<int> locksSeen;
    bool slotsSeen = false;
    while (!queue.empty() && !(abandoned = outOfTime())) {
        const int view = queue.front();
        queue.pop_front();
        // Presses made for the previous view may have changed the scene, and reaches() below
        // answers from the tables that survey() fills, so both calls are needed for every view, in
        // this order.
        restoreInView(state, view);
        survey();
        for (Object* playing : engine_.runningAnimations()) {
            const int i = layout_.indexOf(playing);
            // Only an animation on an object in the key is worth waiting for as a step; one on a
            // view or presentation object is passed over.
            if (i >= 0 && inKey_[size_t(i)]) acts.push_back(Act{.view = view, .button = i, .wait = true});
        }
        std::vector<int> navButtons;
        for (int b : buttons_) {
            const Kind k = kind_[size_t(b)];
            if (!reaches(b)) continue;
            if (k == Kind::Nav)
                navButtons.push_back(b);
            else if (k == Kind::Act)
                acts.push_back(Act{.view = view, .button = b});
            else if (k == Kind::Lock && locksSeen.insert(lockOf_[size_t(b)]).second)
                acts.push_back(Act{.view = view, .lock = lockOf_[size_t(b)]});
            else if (k == Kind::Slot && view == entry)
                slotsSeen = true;
        }
        for (int b : navButtons) {
            int to;
            auto cached = transitions_.find({view, b});
            if (cached != transitions_.end()) {
                to = cached->second;
            } else {
                restoreInView(state, view);
                // If the key differs after the press, the button did more than turn the view: it
                // is played as an act, and the move is not cached. A press that leaves the key
                // alone is cached by view and button and reused for every state.
                const Key before = stateKey();
                press(b);
                // Counts from 0 up to and including the rounded number, so one frame more than the
                // wait: 0.5 s is 30 frames, and 31 are run.
                for (int f = 0; f <= int(std::lround(rules_.navigationWait / kFrame)); ++f) frame(kFrame);
                to = captureView();
                if (!(stateKey() == before)) {
                    acts.push_back(Act{.view = view, .button = b});
                    continue;
                }
                transitions_[{view, b}] = to;
            }
            if (!seen.count(to)) {
                seen[to] = Seen{view, b};
                queue.push_back(to);
            }
        }
    }
    // Plays the way from the entry view to the given one and returns its script lines. The path is
    // gathered backwards, hence the reverse loop; the entry view itself gives no lines.
    auto walkToView = [&](int view) {
        std::vector<int> path;
        for (int v = view; seen[v].parent >= 0; v = seen[v].parent) path.push_back(seen[v].button);
        std::vector<std::string> lines;
        restoreInView(state, entry);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            lines.push_back(tapLine(*it));
            lines.push_back("wait " + seconds(rules_.navigationWait));
            press(*it);
            for (int f = 0; f <= int(std::lround(rules_.navigationWait / kFrame)); ++f) frame(kFrame);
        }
        return lines;
    };

    // Each view's walk is worked out once per state. A map does not move its entries, so the
    // references handed out stay good while others are added.
    std::map<int, std::vector<std::string>> walks;
    auto walk = [&](int view) -> const std::vector<std::string>& {
        auto it = walks.find(view);
        if (it == walks.end()) it = walks.emplace(view, walkToView(view)).first;
        return it->second;
    };

    // Once time has run out the flag stays set, and the remaining acts fall through without being
    // played.
    auto play = [&](const Act& act, const std::vector<std::string>& walk) {
        if (!abandoned && !(abandoned = outOfTime())) perform(state, storeBefore, act, walk);
    };

    // The items and the selection are read from the scene, which the view walk has left in another
    // condition.
    restoreInView(state, entry);
    const std::vector<std::string> held = bar();
    const int current = selectedSlot();
    for (const Act& a : acts) {
        std::vector<const Binding*> selecting;
        bool other = false;
        // A wait is left out, as its button index names the object that plays, which need not be a
        // button at all.
        if (a.button >= 0 && !a.wait)
            for (const Binding& b : layout_.objects[size_t(a.button)]->button()->bindings)
                (any(b, rules_.usesSelection) ? selecting.push_back(&b) : void(other = true));
        if (selecting.empty()) {
            play(a, walk(a.view));
            continue;
        }
        auto accepted = [&](const std::string& item) {
            if (!rules_.accepts) return true;
            return std::any_of(selecting.begin(), selecting.end(),
                               [&](const Binding* b) { return rules_.accepts(b->operation, b->argument, item); });
        };
        // One try per held item that some binding accepts, with its slot selected first; the
        // others would only add actions.
        for (int slot = 0; slot < int(held.size()); ++slot) {
            if (!accepted(held[size_t(slot)])) continue;
            Act with = a;
            with.slot = slot;
            play(with, walk(a.view));
        }
        // Also tried with nothing selected, but only where the state has no valid selection of its
        // own, and a binding works without one or accepts an empty item. With two items held, a
        // selection of 1 rules this out; -1 or 2 does not.
        if ((current < 0 || current >= int(held.size())) && (other || accepted(""))) play(a, walk(a.view));
    }
    // Every ordered pair of different slots, as using one item on another may differ from the
    // reverse: three items make six tries.
    if (slotsSeen && rules_.combine.type.size())
        for (int t = 0; t < int(held.size()); ++t)
            for (int c = 0; c < int(held.size()); ++c)
                if (t != c) play(Act{.view = entry, .target = t, .tool = c}, {});
    play(Act{.restart = true}, {});

    // Safe to hold only now that no more states are added.
    State& s = states_[size_t(state)];
    stateBytes_ += recordBytes(s) - recordBefore;
    if (abandoned) {
        // The snapshot stays too, since this state is not finished.
        s.expanded = false;
        return false;
    }
    // Taken off the count before the reset, while the snapshot can still tell its size.
    stateBytes_ -= s.snapshot->ownBytes();
    s.snapshot.reset();  // expanded: its successors hold what is needed
    return true;
}

// At most one line a second, except the last, which is printed regardless.
void Explorer::progress(bool last) {
    if (!settings_.progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - lastProgress_ < std::chrono::seconds(1)) return;
    lastProgress_ = now;
    const double t = std::chrono::duration<double>(now - started_).count();
    *settings_.progress << "explore: " << states_.size() << " states, " << actions_ << " actions, "
                        << std::lround(t > 0 ? double(states_.size()) / t : 0) << " states/s" << std::endl;
}

ExploreReport Explorer::run() {
    ExploreReport report;
    report.scene = rules_.scene;
    started_ = lastProgress_ = std::chrono::steady_clock::now();
    // A scene that a step asks for is not built: the factory notes the name in requested_ and
    // returns none.
    engine_.setSceneFactory([this](const std::string& name, std::vector<std::string>&) -> std::unique_ptr<Scene> {
        requested_ = name;
        return nullptr;
    });
    layout_ = SnapshotLayout::of(engine_);
    std::string why;
    // Taken before anything runs, and used by record() as the base for the start state's snapshot.
    // If the scene cannot be kept, there is nothing to search and the report ends here.
    if (!Snapshot::take(engine_, layout_, pristine_, why)) {
        report.errors.push_back("the scene cannot be kept: " + why);
        return report;
    }
    classify();
    engine_.registry().appStarted();
    // How long the scene took to come to rest is remembered, because walkTo() has to write the
    // same wait into every script.
    startWait_ = settle();
    // The start becomes state 0, with no parent and no step, and every walk ends there.
    record(-1, {}, -1, false, "", stateKey());

    // The vector is the queue as well: record() appends at its end and the size is read anew each
    // time, so going up by index is breadth first.
    for (size_t next = 0; next < states_.size(); ++next) {
        // Checked between states, so one expansion may overshoot: with a limit of 1000, 990 states
        // and 25 new ones end the search at 1015.
        report.stoppedAt = stopAtBound();
        if (!report.stoppedAt.empty()) break;
        const bool expanded = expand(static_cast<int>(next));
        // Null when the engine's log is not an ExploreLog. Otherwise its errors are collected
        // after each expansion and join the explorer's own, repeats dropped.
        if (log_) {
            for (auto& e : log_->takeErrors()) error(e);
            log_->forgetLines();
        }
        peakBytes_ = std::max(peakBytes_, heldBytes());
        progress(false);
        if (!expanded) {
            // Time ran out inside expand(), so the bounds are asked again for the name and the
            // error line.
            report.stoppedAt = stopAtBound();
            break;
        }
    }
    report.complete = report.stoppedAt.empty();
    progress(true);
    conclude(report);
    report.peakBytes = peakBytes_;
    report.states = static_cast<long>(states_.size());
    report.actions = actions_;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // Copied last, so that lines added up to this point are in the report.
    for (auto& e : errors_) report.errors.push_back(e);
    return report;
}

}  // namespace wr::exploring

namespace wr {

ExploreReport explore(Engine& engine, const ExploreRules& rules, const ExploreSettings& settings) {
    exploring::Explorer explorer(engine, rules, settings);
    return explorer.run();
}

}  // namespace wr
