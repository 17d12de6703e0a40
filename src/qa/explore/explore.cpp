/*
 * Plays a scene through breadth-first to find which states its buttons, locks and items lead to,
 * then reports soft-locks, unused parts and a shortest playthrough. run() keeps the scene as
 * loaded, records the start as state 0 and expands states in the order they were found. Expanding
 * composes a state in the one live engine, walks its views, performs the acts found there and
 * records each result under a hash. At the end conclude() follows the edges back from the ending.
 * As all of this shares one engine, a state has to be put back before each act is tried.
 */
#include "qa/explore/explore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "base/json.h"
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "qa/dump.h"
#include "qa/explore/explore_log.h"

namespace wr {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLongestSettle = 20.0;  // what runs by itself ends well within this
// A dial that has not shown the wanted symbol after this many taps is reported as an error, which
// keeps a code the dial cannot show from looping forever.
constexpr int kMostDialTaps = 64;
// A script's wait runs sixtieths of a second, and a clip's clock adds them up in floats:
// a few frames more than the explorer needed, so that the replay is settled as well.
constexpr double kWaitMargin = 0.1;

// Two 64-bit hashes taken together stand for a state, view or save. The hashed text is not kept,
// so equal keys are taken as equal things; the second hash is there to make a chance match far
// less likely.
struct Key {
    uint64_t a = 0, b = 0;
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    // Multiplying b first keeps the halves from cancelling: a plain a ^ b would send every key
    // with equal halves, such as {1, 1}, to bucket value 0.
    size_t operator()(const Key& k) const { return static_cast<size_t>(k.a ^ (k.b * 0x9e3779b97f4a7c15ull)); }
};

Key hashOf(const std::string& s) {
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : s) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b + c) * 0xff51afd7ed558ccdull;
        b ^= b >> 29;
    }
    return {a, b};
}

// The map is sorted by key, so equal saves give equal text whatever order they were written in: a
// = 1 and b = 0 become "a=1;b=0;".
Key storeKey(const std::map<std::string, int32_t>& store) {
    std::string text;
    for (auto& [k, v] : store) text += k + "=" + std::to_string(v) + ";";
    return hashOf(text);
}

// Two running hashes over what makes up a state; a length goes in before each string so
// that neighbours cannot run into each other.
class Hasher {
public:
    void add(std::string_view s) {
        add(static_cast<int64_t>(s.size()));
        for (unsigned char c : s) byte(c);
    }
    void add(int64_t v) {
        // Shifting takes the low byte first on any machine, so the hash does not depend on how the
        // number lies in memory.
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    // Widened to eight bytes, so a value hashes the same whether it comes as 32 or 64 bits.
    void add(int32_t v) { add(static_cast<int64_t>(v)); }
    Key key() const { return {a_, b_}; }

private:
    void byte(unsigned char c) {
        a_ = (a_ ^ c) * 0x100000001b3ull;
        b_ = (b_ + c) * 0xff51afd7ed558ccdull;
        b_ ^= b_ >> 29;
    }
    uint64_t a_ = 0xcbf29ce484222325ull, b_ = 0x84222325cbf29ce4ull;
};

bool same(const Binding& b, const OpName& n) { return b.type == n.type && b.operation == n.op; }
bool any(const Binding& b, const std::vector<OpName>& names) {
    return std::any_of(names.begin(), names.end(), [&](const OpName& n) { return same(b, n); });
}

// Makes S one word of a script line. An empty string, a blank, a tab, a quote or a # calls for
// quotes, since # starts a comment in scripts; inside the quotes, quotes and backslashes get a
// backslash. So red key becomes "red key", while door stays bare.
std::string quoteWord(const std::string& s) {
    if (!s.empty() && s.find_first_of(" \t\"#") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string seconds(double s) {
    std::ostringstream out;
    // Rounds up to hundredths, so a replay never waits less than was measured: 1.234 gives 1.24.
    // The small amount taken off first stops float noise from adding a hundredth: 1.1 * 100 comes
    // out just above 110 and would otherwise turn into 1.11.
    out << std::fixed << std::setprecision(2) << std::ceil(s * 100 - 1e-6) / 100;
    return out.str();
}

enum class Kind { None, Nav, Act, Lock, Slot, Combine };

// One arrangement of the view objects and view components. The vectors run parallel to
// viewObjects_ and viewComponents_, so applyView can put them back by index; the components are
// clones, not the live ones.
struct View {
    std::vector<uint8_t> shown;
    std::vector<RectPart> rects;
    std::vector<std::shared_ptr<Component>> components;
};

// A node of the search. PARENT, STEP and LINES tell how it was first reached, and following the
// parents to state 0 gives its script. An ending state has no snapshot, bar or key of its own, and
// other states lose their snapshot once they are expanded.
struct State {
    std::unique_ptr<Snapshot> snapshot;
    std::map<std::string, int32_t> store;
    Key key;
    int view = 0;
    int parent = -1;
    int step = -1;  // the step that led here
    std::vector<std::string> lines;
    bool ending = false;
    std::string fault;
    // Holds repeated visits and restarts too, so it has more edges than the parent links do;
    // conclude needs them all to tell what can still reach the ending.
    std::vector<std::pair<int, int>> next;  // (state, step) of every step taken from here
    std::vector<int> steps;                 // effective steps possible here
    std::vector<std::string> bar;
    bool expanded = false;
};

// What a player does in one state: an optional walk to another view, then one act.
struct Act {
    int view = 0;
    int button = -1;  // object index
    int lock = -1;    // index into the rules' locks
    int slot = -1;    // select this slot first (index into slots)
    int target = -1;  // combine: detail view of this slot...
    int tool = -1;    // ...and this slot's item used on it
    bool restart = false;
    bool wait = false;  // wait in this view for what plays on by itself (BUTTON: what plays)
};

// Holds the search and the one engine it plays in. The engine, rules and settings are kept by
// reference and must outlive it.
class Explorer {
public:
    // The cast leaves log_ null when the engine uses another kind of log; run() then skips
    // collecting errors from it.
    Explorer(Engine& engine, const ExploreRules& rules, const ExploreSettings& settings)
        : engine_(engine), rules_(rules), settings_(settings), log_(dynamic_cast<ExploreLog*>(engine.services().log)) {}

    ExploreReport run();

private:
    // Set-up.
    void classify();
    // Playing.
    double settle();
    // Marks the scene as touched, so that the next compose puts the state back. A press made on
    // the engine directly would leave compose trusting a changed scene.
    void press(int object) {
        touched_ = true;
        engine_.press(*layout_.objects[size_t(object)]);
    }
    // Every frame the explorer runs goes through here: the scene is no longer the state
    // last put back.
    void frame(double dt) {
        touched_ = true;
        engine_.frame(dt);
    }
    bool tappable(int object) const;
    void survey();
    bool reaches(int object);
    struct Hit {
        int object;
        Rect rect;
    };
    std::vector<int> parent_;
    std::vector<uint8_t> shownIn_;
    std::vector<Hit> hits_;
    std::vector<Rect> rects_;
    std::unordered_map<const Object*, int> indexOf_;
    // Throws for an object outside the layout, so callers must know that it is in there.
    int parent_index(const Object* o) const { return indexOf_.at(o); }
    void restoreState(const State& s);
    void applyView(int view);
    void compose(int state, int view);
    int captureView();
    Key stateKey();
    std::vector<std::string> bar() const;
    int selectedSlot() const;
    // Exploring.
    void expand(int state);
    void perform(int state, const Act& act, const std::vector<std::string>& walk);
    bool doAct(const Act& act, std::vector<std::string>& lines, std::string& why);
    int record(int from, std::vector<std::string> lines, int step, bool ending, const std::string& fault,
               const Key& key);
    ExploreStep describe(const Act& act, const std::vector<std::string>& held) const;
    int addStep(const ExploreStep& step);
    std::string hintShown() const;
    std::string tapLine(int object) const;
    void progress(bool last);
    // Results.
    void conclude(ExploreReport& report);
    ExploreReport::Script scriptTo(int state, const std::string& reason) const;
    ExploreReport::Script walkTo(int state, const std::string& reason) const;
    void error(const std::string& line);

    Engine& engine_;
    const ExploreRules& rules_;
    const ExploreSettings& settings_;
    ExploreLog* log_;
    SnapshotLayout layout_;
    Snapshot pristine_;
    // Filled by the scene factory, which loads nothing. It is cleared whenever a state is put
    // back, so it tells about the last act alone.
    std::string requested_;  // a scene load a step asked for
    int composed_ = -1;      // the state the scene holds, if nothing has run since
    bool touched_ = true;

    std::vector<Kind> kind_;
    std::vector<int> lockOf_;
    std::vector<int> buttons_;
    std::vector<int> slots_;
    std::vector<int> viewObjects_;
    std::vector<std::shared_ptr<Component>> viewComponents_;
    std::vector<const ComponentType*> viewTypes_;
    std::vector<uint8_t> inKey_;  // objects that make up a state
    std::vector<uint8_t> isSlot_;
    // Fields that count towards a state, as pointers to the live component and to its description
    // in the registry.
    std::vector<std::pair<Component*, const FieldInfo*>> keyFields_;
    const FieldInfo* selectionField_ = nullptr;
    Component* selectionComponent_ = nullptr;

    std::vector<View> views_;
    std::unordered_map<Key, int, KeyHash> viewIndex_;
    // Where a navigation button leads from a view, by (view, button). It is shared by all states,
    // on the footing that navigation alone does not depend on the state; a press that changes the
    // state is not stored.
    std::map<std::pair<int, int>, int> transitions_;

    // In the order found, so the index is also the place in the queue. It grows while a state is
    // expanded, which can move the elements: keep indexes, not references.
    std::vector<State> states_;
    std::unordered_map<Key, int, KeyHash> stateIndex_;
    std::unordered_map<Key, int, KeyHash> restarts_;  // by the save a restart replays
    double startWait_ = 0;
    long actions_ = 0;

    std::vector<ExploreStep> steps_;
    std::unordered_map<std::string, int> stepIndex_;
    std::set<std::pair<int, int>> enables_;
    std::set<int> usedButtons_;
    std::set<int> usedLocks_;
    // Gathered over the whole search; conclude compares them with the rules to list items never
    // used and keys never written.
    std::set<std::string> seenItems_, usedItems_, writtenKeys_;
    std::vector<uint8_t> everShown_;
    std::vector<std::string> errors_;
    std::set<std::string> errorSet_;

    std::chrono::steady_clock::time_point started_, lastProgress_;
};

void Explorer::error(const std::string& line) {
    // Each message is kept once, in the order of its first appearance, although the same fault may
    // turn up in thousands of states.
    if (errorSet_.insert(line).second) errors_.push_back(line);
}

// Sorts the layout's objects into buttons by kind, slots and view objects, and picks the fields
// that count towards a state. It needs layout_ to be taken already, and it has to run before the
// first stateKey or captureView, which read what it fills.
void Explorer::classify() {
    const size_t n = layout_.objects.size();
    kind_.assign(n, Kind::None);
    lockOf_.assign(n, -1);
    inKey_.assign(n, 1);
    isSlot_.assign(n, 0);
    everShown_.assign(n, 0);
    parent_.assign(n, -1);
    for (size_t i = 0; i < n; ++i) indexOf_[layout_.objects[i].get()] = static_cast<int>(i);
    for (size_t i = 0; i < n; ++i) {
        auto it = indexOf_.find(layout_.objects[i]->parent());
        // A parent that is not in the layout, such as a scene's root, leaves -1, and survey treats
        // the object as a top one.
        parent_[i] = it == indexOf_.end() ? -1 : it->second;
    }
    for (size_t i = 0; i < n; ++i) {
        const Object& o = *layout_.objects[i];
        if (!o.button() || o.button()->bindings.empty()) continue;
        bool allNav = true, act = false, slot = false, combine = false;
        int lock = -1;
        for (const Binding& b : o.button()->bindings) {
            // A button is navigation only if all its bindings are. One with navigation and an
            // outside binding, but nothing else, ends as None and is never pressed by the search.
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
        // The first match wins: a button bound both to a slot selection and to something else
        // counts as a slot. Act is left for bindings that are neither navigation, outside, slot,
        // combine nor dial.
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
    // View objects are left out of the state key, since where the player is looking does not
    // change what has been done; captureView records them instead. Objects outside the layout and
    // repeats are dropped.
    for (const ObjectRef& ref : rules_.viewObjects ? rules_.viewObjects(engine_) : std::vector<ObjectRef>{}) {
        const int i = layout_.indexOf(ref.get());
        if (i < 0 || std::find(viewObjects_.begin(), viewObjects_.end(), i) != viewObjects_.end()) continue;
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
            // The selection is kept aside rather than hashed. Otherwise each state would split
            // into one per selected slot.
            if (c->typeName() == rules_.selectionField.type && f.name == rules_.selectionField.op) {
                selectionField_ = &f;
                selectionComponent_ = c.get();
                continue;
            }
            keyFields_.emplace_back(c.get(), &f);
        }
    }
}

// Runs the frame of the step just taken, then every frame until nothing runs by itself:
// no delayed call pending, no clip playing towards its end. The clock jumps from one
// thing due to the next, so a wait costs a few frames, not one per sixtieth.
double Explorer::settle() {
    const double start = engine_.time();
    // This first frame belongs to the tap itself, so it is taken off the result. With a call due 1
    // second after the start, one frame of 1/60 and one of 59/60 run, and the result is about
    // 0.98.
    frame(kFrame);
    // A limit for things that keep restarting; past it the scene is taken as it is.
    while (engine_.time() - start < kLongestSettle) {
        double next = 1e9;
        for (const auto& d : engine_.pendingDelayed()) next = std::min(next, d - engine_.time());
        for (Object* o : engine_.runningAnimations()) {
            const Animator* a = o->animator();
            const AnimState* s = a->state(a->currentState());
            // With no state to read a length from, the clock moves by a single frame.
            next = std::min(next, s ? double(s->clip.duration - a->stateTime()) : kFrame);
        }
        if (next >= 1e9) break;
        // At least one frame is run, since a call already due or a clip past its end would give
        // zero or less and the clock would stand still.
        frame(std::max(kFrame, next));
    }
    return engine_.time() - start - kFrame;
}

// Which buttons a tap at their centre reaches, as the engine's hit test decides it, for
// every button at once: shown objects that take taps, the survivors' first, topmost first.
void Explorer::survey() {
    // Fills shownIn_, rects_ and hits_ for reaches(). The answers hold only until something is
    // pressed or run, so expand asks about all buttons of a view before it presses any of them.
    const size_t n = layout_.objects.size();
    shownIn_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const Object& o = *layout_.objects[i];
        const int p = parent_[i];
        // Reads the parent's result, so parents must come before their children in the layout; a
        // later parent would still be 0 here and hide the child.
        shownIn_[i] = o.shown() && !o.removed() && (p < 0 ? true : shownIn_[size_t(p)]);
    }
    rects_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!shownIn_[i]) continue;
        const Object& o = *layout_.objects[i];
        const int p = parent_[i];
        rects_[i] = p >= 0 ? o.layoutRectIn(rects_[size_t(p)]) : o.layoutRect();
    }
    hits_.clear();
    auto collect = [&](bool persistent) {
        // Backwards through the layout, because later objects lie on top of earlier ones.
        for (size_t k = n; k-- > 0;) {
            const Object& o = *layout_.objects[k];
            if (!shownIn_[k] || !o.takesTaps() || o.keepsAcrossScenes() != persistent) continue;
            hits_.push_back(Hit{static_cast<int>(k), rects_[k]});
        }
    };
    collect(true);
    collect(false);
}

// Whether a tap at the centre of OBJECT would land on it, judged from the last survey. The first
// hit that contains the point and is not clipped away takes the tap, so a button under a panel
// that takes taps is not reached.
bool Explorer::reaches(int object) {
    if (!shownIn_[size_t(object)]) return false;
    const Object& target = *layout_.objects[size_t(object)];
    if (!target.takesTaps() || !target.scene()) return false;
    const Scene* scene = target.scene();
    // The pixel the script's tap hits, back in layout units as the hit test reads it.
    const Vec2 pixel = scene->screenCentre(rects_[size_t(object)]);
    for (const Hit& h : hits_) {
        const Object& o = *layout_.objects[size_t(h.object)];
        // The point is turned back into the layout units of each hit's own scene, as the
        // persistent scene need not share the scale of the current one.
        const auto [lx, ly] = o.scene()->toLayout(pixel);
        if (!h.rect.contains(lx, ly)) continue;
        bool clipped = false;
        for (const Object* p = o.parent(); p && !clipped; p = p->parent()) {
            if (!p->clipsChildren()) continue;
            // A scene's root (the canvas, clipped on a wide screen) is not among the objects.
            const Rect clip = p->parent() ? rects_[size_t(parent_index(p))] : p->layoutRect();
            if (!clip.contains(lx, ly)) clipped = true;
        }
        if (clipped) continue;
        return h.object == object;
    }
    return false;
}

// Asks the engine's own hit test about the scene as it stands now. doAct uses this instead of
// reaches(), since its taps move things after the last survey.
bool Explorer::tappable(int object) const {
    Object& o = *layout_.objects[size_t(object)];
    if (!o.shownInScene() || !o.takesTaps() || o.removed()) return false;
    const Scene* scene = o.scene();
    if (!scene) return false;
    const Vec2 at = scene->screenCentre(o.layoutRect());
    return engine_.hitTest(at.x, at.y) == &o;
}

std::string Explorer::hintShown() const {
    if (rules_.hintLabel.empty()) return {};
    Object* label = engine_.findShown(rules_.hintLabel);
    return label && label->text() ? label->text()->value : std::string{};
}

// Reads names and positions from the live scene, so it has to be called before the press that it
// describes.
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

void Explorer::restoreState(const State& s) {
    s.snapshot->restore(engine_, layout_);
    ProgressStore& store = *engine_.services().store;
    // Cleared first, or a key that a later state wrote would stay in a save that never had it.
    store.clearAll();
    for (auto& [k, v] : s.store) store.writeInt(k, v);
    // A request left from the last act would be hashed into the next state, or be mistaken for the
    // ending.
    requested_.clear();
}

// Lays a captured view over the live scene without touching what counts towards a state. It does
// not mark the scene as touched, which lets compose switch between views of one state without a
// restore.
void Explorer::applyView(int index) {
    const View& v = views_[size_t(index)];
    for (size_t i = 0; i < viewObjects_.size(); ++i) {
        Object& o = *layout_.objects[size_t(viewObjects_[i])];
        Snapshot::putShown(o, v.shown[i] != 0);
        o.rect() = v.rects[i];
    }
    for (size_t i = 0; i < viewComponents_.size(); ++i) viewTypes_[i]->assign(*viewComponents_[i], *v.components[i]);
}

// The state put back (unless the scene still holds it untouched, between two views of
// it), then the view over it.
void Explorer::compose(int state, int view) {
    if (touched_ || composed_ != state) restoreState(states_[size_t(state)]);
    composed_ = state;
    touched_ = false;
    applyView(view);
}

// Gives the index of the view now on screen and adds it if it is new. Only the shown flags,
// rounded positions and int fields are compared; the first view with a given text is the one kept.
// A shown object at 120.4, 0 adds "1120,0;".
int Explorer::captureView() {
    View v;
    std::string text;
    for (int i : viewObjects_) {
        const Object& o = *layout_.objects[size_t(i)];
        v.shown.push_back(o.shown() ? 1 : 0);
        v.rects.push_back(o.rect());
        text += o.shown() ? '1' : '0';
        text += std::to_string(std::lround(o.rect().position.x)) + "," +
                std::to_string(std::lround(o.rect().position.y)) + ";";
    }
    for (auto& c : viewComponents_) {
        v.components.push_back(engine_.registry().find(c->typeName())->clone(*c));
        for (const FieldInfo& f : engine_.registry().find(c->typeName())->fields) {
            std::string value;
            if (f.kind == FieldKind::Int && readField(engine_, *c, f.name, value)) text += value + ";";
        }
    }
    const Key key = hashOf(text);
    // The new index is the size before the push, so the two lines must stay in this order.
    auto [it, added] = viewIndex_.emplace(key, static_cast<int>(views_.size()));
    if (added) views_.push_back(std::move(v));
    return it->second;
}

// What makes up a state, as text to hash. Left out: the view, what only informs the
// player, the dials' symbols, which slot each item sits in and which one is selected
// (every step that uses an item selects it first, so neither changes what can follow).
Key Explorer::stateKey() {
    Hasher h;
    for (auto& [k, v] : engine_.services().store->all()) {
        h.add(k);
        h.add(v);
    }
    h.add("|");
    for (size_t i = 0; i < layout_.objects.size(); ++i) {
        if (!inKey_[i] || isSlot_[i]) continue;
        const Object& o = *layout_.objects[i];
        // Asking for the key also notes which objects have ever been shown, for conclude. Objects
        // that are left out of the key are not noted.
        if (o.shown()) everShown_[i] = 1;
        h.add(o.shown() ? 1 : 0);
        if (o.image()) {
            h.add(o.image()->sprite.name);
            // Rounded to thousandths, so tiny float differences do not make new states: 0.5004 and
            // 0.5 both give 500.
            h.add(static_cast<int64_t>(std::lround(o.image()->tint.a * 1000)));
        }
        if (o.text()) h.add(o.text()->value);
        if (const Animator* a = o.animator()) h.add(a->currentState());
    }
    // The bar as the items it holds, in no order: which slot an item landed in depends only
    // on the order the player took things, and nothing in the game looks at it.
    std::vector<std::string_view> held;
    for (int s : slots_) {
        const Object& o = *layout_.objects[size_t(s)];
        if (o.shown() && o.image())
            held.push_back(o.image()->sprite.name);
        else
            held.push_back(o.shown() ? "(none)" : "(hidden)");
    }
    // Sorted, so a bar of rope and key hashes like one of key and rope. Empty and hidden slots
    // stay in as markers, which keeps the number of visible slots in the key.
    std::sort(held.begin(), held.end());
    h.add("|");
    for (auto& item : held) h.add(item);
    h.add("|");
    for (auto& [c, f] : keyFields_) {
        switch (f->kind) {
            case FieldKind::Int:
                h.add(f->in<int32_t>(*c));
                break;
            case FieldKind::Bool:
                h.add(f->in<bool>(*c) ? 1 : 0);
                break;
            case FieldKind::String:
                h.add(f->in<std::string>(*c));
                break;
            case FieldKind::Float:
                h.add(static_cast<int64_t>(std::lround(f->in<float>(*c) * 1000)));
                break;
            default:
                break;
        }
    }
    h.add(requested_);
    // Calls that settle left pending count by number; their due times would make nearly every
    // state look new.
    h.add(static_cast<int64_t>(engine_.pendingDelayed().size()));
    return h.key();
}

// The names of the items held, without the empty slots. Callers use a place in this list as a slot
// number, which holds as long as the items fill the bar from the first slot without gaps.
std::vector<std::string> Explorer::bar() const {
    std::vector<std::string> items;
    for (int s : slots_) {
        const Object& o = *layout_.objects[size_t(s)];
        if (o.image() && !o.image()->sprite.empty() && o.image()->sprite.name != rules_.emptySlotSprite)
            items.push_back(o.image()->sprite.name);
    }
    return items;
}

int Explorer::selectedSlot() const {
    // -1 stands for no slot, also when the rules' selection field was not found in the scene.
    if (!selectionComponent_) return -1;
    return selectionField_->in<int32_t>(*selectionComponent_);
}

// What the chart calls the step ACT, from the bar as it was before it.
ExploreStep Explorer::describe(const Act& act, const std::vector<std::string>& held) const {
    ExploreStep step;
    // A slot past the end of the bar gives an empty name rather than reading outside the list.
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
        // A tap counts as placing an item only if a slot was chosen and a binding reads the
        // selection, giving for example "place key on door" in place of "tap door".
        for (const Binding& bind : b.button()->bindings)
            if (any(bind, rules_.usesSelection) && act.slot >= 0) {
                step.kind = "place";
                step.item = item(act.slot);
                step.id = "place " + step.item + " on " + b.name();
            }
    }
    return step;
}

// Steps with the same id are one step of the chart, whichever state they are taken from. The first
// one's fields are kept, so a later hint or item under that id is dropped.
int Explorer::addStep(const ExploreStep& step) {
    auto [it, added] = stepIndex_.emplace(step.id, static_cast<int>(steps_.size()));
    if (added) steps_.push_back(step);
    return it->second;
}

// Plays ACT in the scene as composed now; LINES receive the script of it.
bool Explorer::doAct(const Act& act, std::vector<std::string>& lines, std::string& why) {
    // The script line is written before the press, while the slot is still where the tap finds it.
    // One frame is enough here; settling comes after the whole act.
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
        // Tapping the slot already selected opens its detail view, so the first tap is made only
        // when another slot, or none, is selected. Two taps on a selected slot would open it and
        // tap once more.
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
        // settle leaves its first frame out because a tap line covers it. No tap comes before this
        // wait, so the frame is added back.
        waitLine(settle() + kFrame);
        return true;
    }
    if (act.lock >= 0) {
        const ExploreRules::Lock& lock = rules_.locks[size_t(act.lock)];
        for (size_t d = 0; d < lock.code.size(); ++d) {
            // Dials are found by prefix, position and closing bracket: a prefix of "dial (" and
            // position 0 give "dial (0)".
            const std::string name = lock.dialPrefix + std::to_string(d) + ")";
            Object* dial = engine_.findShown(name);
            const int index = layout_.indexOf(dial);
            if (!dial || index < 0 || !tappable(index)) {
                why = "dial " + name + " not on screen";
                return false;
            }
            const std::string want(1, lock.code[d]);
            int taps = 0;
            // The symbol is checked before each tap, so a dial that already stands right is left
            // alone. Tapping goes on until the text equals one character of the code, which means
            // the code has to hold one byte for each dial.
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
        // The loop has already run the last tap's frame, so the first frame of settle is extra
        // time and goes into the wait.
        waitLine(settle() + kFrame);
        return true;
    }
    // A slot that is selected already is not tapped again, since a second tap would open its
    // detail view instead.
    if (act.slot >= 0 && act.slot != selectedSlot() && !tapSlot(act.slot)) return false;
    lines.push_back(tapLine(act.button));
    press(act.button);
    waitLine(settle());
    return true;
}

// Takes the scene as it stands after a step as a state and links FROM to it. A known key adds only
// the edge; its first path is kept, and because states are expanded in order that path has the
// fewest steps.
int Explorer::record(int from, std::vector<std::string> lines, int step, bool ending, const std::string& fault,
                     const Key& key) {
    ++actions_;
    auto found = stateIndex_.find(key);
    int id;
    if (found != stateIndex_.end()) {
        id = found->second;
    } else {
        id = static_cast<int>(states_.size());
        stateIndex_.emplace(key, id);
        State s;
        s.parent = from;
        s.step = step;
        s.lines = std::move(lines);
        s.ending = ending;
        s.fault = fault;
        s.store = engine_.services().store->all();
        for (auto& [k, v] : s.store) writtenKeys_.insert(k);
        // After a request for the ending scene there is nothing left to play on from, so no bar,
        // snapshot or view is taken.
        if (!ending) s.bar = bar();
        for (auto& item : s.bar) seenItems_.insert(item);
        if (!ending) {
            s.key = key;
            s.snapshot = std::make_unique<Snapshot>();
            std::string why;
            if (!Snapshot::take(engine_, layout_, *s.snapshot, why)) {
                error("a state cannot be kept: " + why);
                // Without a snapshot the state stays in the graph, but expand passes over it.
                s.snapshot.reset();
            }
            s.view = captureView();
        }
        states_.push_back(std::move(s));
    }
    if (from >= 0) {
        // Looked up here and not earlier, since the push above may have moved the states. Equal
        // edges are stored once.
        auto& next = states_[size_t(from)].next;
        const std::pair<int, int> edge{id, step};
        if (std::find(next.begin(), next.end(), edge) == next.end()) next.push_back(edge);
    }
    return id;
}

// Tries one act from STATE and records where it leads. WALK holds the script lines that bring the
// act's view on screen; the scene itself gets there through compose. An act that cannot be played
// or changes nothing leaves no edge.
void Explorer::perform(int state, const Act& act, const std::vector<std::string>& walk) {
    // A copy, because record may grow states_ and move the state it came from.
    const std::map<std::string, int32_t> storeBefore = states_[size_t(state)].store;
    std::vector<std::string> lines;
    std::vector<std::string> barBefore;
    std::string hintBefore;
    if (act.restart) {
        // What a restart leads to depends on the save alone, so states with equal saves share one
        // result and the replay runs just once.
        auto memo = restarts_.find(storeKey(storeBefore));
        if (memo != restarts_.end()) {
            ++actions_;
            auto& next = states_[size_t(state)].next;
            const std::pair<int, int> edge{memo->second, addStep(describe(act, {}))};
            if (std::find(next.begin(), next.end(), edge) == next.end()) next.push_back(edge);
            return;
        }
        barBefore = states_[size_t(state)].bar;
        // A restart ends the app as a kill would: the scene comes back as loaded and its
        // restore replays the save.
        pristine_.restore(engine_, layout_);
        touched_ = true;
        requested_.clear();
        ProgressStore& store = *engine_.services().store;
        store.clearAll();
        for (auto& [k, v] : storeBefore) store.writeInt(k, v);
        // The save has to be in the store by now: the restore it sets off reads it.
        engine_.registry().appStarted();
        lines.push_back("restart");
        for (auto& l : rules_.fromTitle) lines.push_back(l);
        const double waited = settle();
        if (waited > 1e-6) lines.push_back("wait " + seconds(waited + kWaitMargin));
    } else {
        compose(state, act.view);
        barBefore = bar();
        lines = walk;
        std::string why;
        hintBefore = hintShown();
        if (!doAct(act, lines, why)) return;
    }
    // A request for the ending scene ends the game. Any other scene is reported as an error, and
    // since the name is part of the key, the result counts as a state of its own.
    const bool ending = requested_ == rules_.endingScene;
    if (!requested_.empty() && !ending) error("a step leaves " + rules_.scene + " for " + requested_);
    // All endings share one fixed key and so become a single state, the one conclude starts from.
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
            // An item key that goes from 0 or missing to 1 renames the tap: "tap shelf" that sets
            // the key rope becomes "pickup rope". The first such key is taken.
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
    // The number in the hint label, noted only if this act changed it. Text that does not start
    // with a number gives 0.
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
    // The rules see the save before and after the step and can call the result a fault. Such a
    // state is recorded but not played on from.
    if (rules_.fault && !ending) fault = rules_.fault(storeBefore, engine_.services().store->all(), barNow);
    const int id = record(state, std::move(lines), step, ending, fault, key);
    if (act.restart) restarts_.emplace(storeKey(storeBefore), id);
    // Fetched after record, which may have moved the states.
    auto& steps = states_[size_t(state)].steps;
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

// Finds the acts possible in a state and performs each one. The first half walks the views and
// only collects acts; the second half plays them, each from a freshly composed scene. A restart is
// tried last.
void Explorer::expand(int state) {
    {
        State& s = states_[size_t(state)];
        s.expanded = true;
        // A fault or an ending is a leaf of the search.
        if (s.ending || !s.fault.empty() || !s.snapshot) return;
    }
    // States are added while this one is expanded: hold indexes, not references.
    const int entry = states_[size_t(state)].view;

    // Walk the views the player can bring on screen from where this state left them.
    struct Seen {
        int parent;
        int button;
    };
    std::map<int, Seen> seen;
    std::deque<int> queue{entry};
    seen[entry] = Seen{-1, -1};
    std::vector<Act> acts;
    std::set<int> locksSeen;
    bool slotsSeen = false;
    while (!queue.empty()) {
        const int view = queue.front();
        queue.pop_front();
        compose(state, view);
        survey();
        // A clip still running after settle may change the state by itself, so waiting for it is
        // an act too. Clips on objects outside the key cannot make a new state and are skipped.
        for (Object* playing : engine_.runningAnimations()) {
            const int i = layout_.indexOf(playing);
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
            // A known transition saves the press and its frames, which would otherwise be run
            // again for nearly every state.
            auto cached = transitions_.find({view, b});
            if (cached != transitions_.end()) {
                to = cached->second;
            } else {
                // Composed anew for each button, since the one before it has already moved the
                // view.
                compose(state, view);
                const Key before = stateKey();
                press(b);
                // One frame for the tap and then the wait: a wait of 0.5 seconds gives 30, and the
                // loop runs 31 frames.
                for (int f = 0; f <= int(std::lround(rules_.navigationWait / kFrame)); ++f) frame(kFrame);
                to = captureView();
                // The button did more than change the view, so it is treated as an act and its
                // result is not stored as a transition.
                if (!(stateKey() == before)) {
                    acts.push_back(Act{.view = view, .button = b});
                    continue;
                }
                transitions_[{view, b}] = to;
            }
            // The queue reaches a view by the fewest taps first, so the first way in is kept.
            if (!seen.count(to)) {
                seen[to] = Seen{view, b};
                queue.push_back(to);
            }
        }
    }
    // Follows the way to VIEW back to the entry, then plays it forwards from there. The presses
    // are really made, because each tap line needs the scene as it is at that moment.
    auto walkTo = [&](int view) {
        std::vector<int> path;
        for (int v = view; seen[v].parent >= 0; v = seen[v].parent) path.push_back(seen[v].button);
        std::vector<std::string> lines;
        compose(state, entry);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            lines.push_back(tapLine(*it));
            lines.push_back("wait " + seconds(rules_.navigationWait));
            press(*it);
            for (int f = 0; f <= int(std::lround(rules_.navigationWait / kFrame)); ++f) frame(kFrame);
        }
        return lines;
    };

    std::map<int, std::vector<std::string>> walks;
    auto walk = [&](int view) -> const std::vector<std::string>& {
        // Several acts share a view, so its walk is played once. Adding to the map does not move
        // its elements, which keeps the returned references good.
        auto it = walks.find(view);
        if (it == walks.end()) it = walks.emplace(view, walkTo(view)).first;
        return it->second;
    };

    compose(state, entry);
    const std::vector<std::string> held = bar();
    const int current = selectedSlot();
    for (const Act& a : acts) {
        // Splits the button's bindings into those that read the selected item and the rest. With
        // none that read it, one try is enough; otherwise the button is tried with each item it
        // may accept.
        std::vector<const Binding*> selecting;
        bool other = false;
        if (a.button >= 0 && !a.wait)
            for (const Binding& b : layout_.objects[size_t(a.button)]->button()->bindings)
                (any(b, rules_.usesSelection) ? selecting.push_back(&b) : void(other = true));
        if (selecting.empty()) {
            perform(state, a, walk(a.view));
            continue;
        }
        auto accepted = [&](const std::string& item) {
            // Without a rule on what is accepted, each held item is tried.
            if (!rules_.accepts) return true;
            return std::any_of(selecting.begin(), selecting.end(),
                               [&](const Binding* b) { return rules_.accepts(b->operation, b->argument, item); });
        };
        for (int slot = 0; slot < int(held.size()); ++slot) {
            if (!accepted(held[size_t(slot)])) continue;
            Act with = a;
            with.slot = slot;
            perform(state, with, walk(a.view));
        }
        // Tried once without choosing a slot, provided that no held item is selected and the
        // button can do something with nothing selected.
        if ((current < 0 || current >= int(held.size())) && (other || accepted(""))) perform(state, a, walk(a.view));
    }
    // Both orders are tried, as the item opened and the item used on it have different parts:
    // three items give six tries.
    if (slotsSeen && rules_.combine.type.size())
        for (int t = 0; t < int(held.size()); ++t)
            for (int c = 0; c < int(held.size()); ++c)
                if (t != c) perform(state, Act{.view = entry, .target = t, .tool = c}, {});
    perform(state, Act{.restart = true}, {});
    states_[size_t(state)].snapshot.reset();  // expanded: its successors hold what is needed
}

void Explorer::progress(bool last) {
    if (!settings_.progress) return;
    const auto now = std::chrono::steady_clock::now();
    // At most one line a second, apart from the last one.
    if (!last && now - lastProgress_ < std::chrono::seconds(1)) return;
    lastProgress_ = now;
    const double t = std::chrono::duration<double>(now - started_).count();
    *settings_.progress << "explore: " << states_.size() << " states, " << actions_ << " actions, "
                        << std::lround(t > 0 ? double(states_.size()) / t : 0) << " states/s" << std::endl;
}

// The walk to a state followed by checks of the scene, the save and the bar, so a replay that
// drifts away fails instead of passing unnoticed. An ending gets no checks here; conclude adds its
// own.
ExploreReport::Script Explorer::scriptTo(int state, const std::string& reason) const {
    ExploreReport::Script script = walkTo(state, reason);
    const State& s = states_[size_t(state)];
    if (s.ending) return script;
    script.lines.push_back("# the state it reaches");
    script.lines.push_back("expect scene " + rules_.scene);
    for (auto& [key, v] : s.store) script.lines.push_back("expect store " + quoteWord(key) + " " + std::to_string(v));
    // Keys the save lacks are expected to read 0, which catches a replay that wrote one too many.
    for (const std::string& key : rules_.progressKeys)
        if (!s.store.count(key)) script.lines.push_back("expect store " + quoteWord(key) + " 0");
    for (size_t i = 0; i < slots_.size(); ++i)
        script.lines.push_back("expect sprite " + quoteWord(layout_.objects[size_t(slots_[i])]->name()) + " " +
                               (i < s.bar.size() ? s.bar[i] : rules_.emptySlotSprite));
    return script;
}

// Builds the script from the parent links: from STATE back to the start, then forwards. State 0
// itself is not in the chain, as the title lines and the first wait stand for it. ACTIONS counts
// steps, not taps.
ExploreReport::Script Explorer::walkTo(int state, const std::string& reason) const {
    ExploreReport::Script script;
    script.reason = reason;
    std::vector<int> chain;
    for (int s = state; s > 0; s = states_[size_t(s)].parent) chain.push_back(s);
    script.lines.push_back("store-clear");
    for (auto& l : rules_.fromTitle) script.lines.push_back(l);
    if (startWait_ > 1e-6) script.lines.push_back("wait " + seconds(startWait_ + kWaitMargin));
    script.lines.push_back("expect scene " + rules_.scene);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const State& s = states_[size_t(*it)];
        if (s.step >= 0) script.lines.push_back("# " + steps_[size_t(s.step)].id);
        for (auto& l : s.lines) script.lines.push_back(l);
    }
    script.actions = static_cast<int>(chain.size());
    return script;
}

// Turns the finished graph into the report. It has to run after the search, since it reads what
// every expanded state gathered.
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
    if (ending >= 0) {
        alive[size_t(ending)] = 1;
        queue.push_back(ending);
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
    // States the search did not get to expand are not called dead: when it stops at the limit,
    // their way to the ending is simply unknown.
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
            // Only the entry into trouble is reported; states further along the same path would
            // repeat it.
            if (s.parent >= 0 && !states_[size_t(s.parent)].fault.empty()) continue;
            reason = s.fault;
        } else if (dead(i)) {
            ++report.deadStates;
            if (s.parent >= 0 && dead(size_t(s.parent))) continue;
            reason = "the ending cannot be reached after " + (s.step >= 0 ? steps_[size_t(s.step)].id : "the start");
        } else {
            continue;
        }
        // Equal reasons are one way in. States come in the order found, so the first one, with the
        // fewest steps, is the one shown, and later ones only add to the count.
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
    } else {
        // Put first and without lines, so writeExploreScripts writes no file for it.
        report.softLocks.insert(report.softLocks.begin(), ExploreReport::Script{"the ending is never reached", {}, 0});
    }

    for (int b : buttons_) {
        const Kind k = kind_[size_t(b)];
        if (k == Kind::Act && !usedButtons_.count(b))
            report.unusedButtons.push_back(layout_.objects[size_t(b)]->name());
    }
    for (size_t l = 0; l < rules_.locks.size(); ++l) {
        // A lock whose dials are not in this scene is not reported as unused.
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
                // Objects outside the key are not followed by stateKey, so they are given the
                // benefit of the doubt and count as shown.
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
            // Marks the step that crosses over from a state that can still end. The start counts
            // as well, so that a game that cannot be finished at all still shows where it goes
            // wrong.
            if ((dead(size_t(j)) || !s.fault.empty()) && (alive[i] || i == 0)) steps_[size_t(step)].softLock = true;
            if (steps_[size_t(step)].kind == "restart") continue;
            // If a and b are possible before a step and b and c after it, the step makes c
            // possible and only that link is added. Links go into a set, so the same one found in
            // many states appears once.
            for (int b : s.steps)
                if (b != step && steps_[size_t(b)].kind != "restart" &&
                    std::find(before.begin(), before.end(), b) == before.end())
                    enables_.insert({step, b});
        }
    }
    report.steps = steps_;
    report.enables.assign(enables_.begin(), enables_.end());
}

// The order matters: the layout and the pristine snapshot are taken before the app starts, since
// restarts go back to them, and classify comes before the first key.
ExploreReport Explorer::run() {
    ExploreReport report;
    report.scene = rules_.scene;
    started_ = lastProgress_ = std::chrono::steady_clock::now();
    // The request is noted and no scene is built, so the layout stays valid through the whole
    // search.
    engine_.setSceneFactory([this](const std::string& name, std::vector<std::string>&) -> std::unique_ptr<Scene> {
        requested_ = name;
        return nullptr;
    });
    layout_ = SnapshotLayout::of(engine_);
    std::string why;
    if (!Snapshot::take(engine_, layout_, pristine_, why)) {
        report.errors.push_back("the scene cannot be kept: " + why);
        return report;
    }
    classify();
    engine_.registry().appStarted();
    startWait_ = settle();
    record(-1, {}, -1, false, "", stateKey());

    // Going by index while expand appends makes the vector the queue of a breadth-first search.
    for (size_t next = 0; next < states_.size(); ++next) {
        // The limit is looked at between states, so one expansion may carry the count past it.
        if (static_cast<long>(states_.size()) >= settings_.maxStates) {
            report.complete = false;
            error("stopped at " + std::to_string(settings_.maxStates) + " states");
            break;
        }
        expand(static_cast<int>(next));
        if (log_) {
            for (auto& e : log_->takeErrors()) error(e);
            log_->forgetLines();
        }
        progress(false);
    }
    progress(true);
    conclude(report);
    report.states = static_cast<long>(states_.size());
    report.actions = actions_;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    for (auto& e : errors_) report.errors.push_back(e);
    return report;
}

// Starts with a comma and so must follow another member of the same object.
void jsonList(std::string& out, const char* name, const std::vector<std::string>& items) {
    out += std::string(",\"") + name + "\":[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json::quote(items[i]);
    out += "]";
}

std::string jsonScript(const ExploreReport::Script& s) {
    std::string out = "{\"reason\":" + json::quote(s.reason) + ",\"actions\":" + std::to_string(s.actions) +
                      ",\"states\":" + std::to_string(s.states) + ",\"lines\":[";
    for (size_t i = 0; i < s.lines.size(); ++i) out += (i ? "," : "") + json::quote(s.lines[i]);
    return out + "]}";
}

}  // namespace

ExploreReport explore(Engine& engine, const ExploreRules& rules, const ExploreSettings& settings) {
    Explorer explorer(engine, rules, settings);
    return explorer.run();
}

std::string ExploreReport::json() const {
    std::string out = "{\"scene\":" + json::quote(scene);
    out += ",\"clean\":" + std::string(clean() ? "true" : "false");
    out += ",\"complete\":" + std::string(complete ? "true" : "false");
    out += ",\"states\":" + std::to_string(states) + ",\"actions\":" + std::to_string(actions);
    out += ",\"seconds\":" + json::number(seconds);
    out += ",\"deadStates\":" + std::to_string(deadStates);
    out += ",\"softLocks\":[";
    for (size_t i = 0; i < softLocks.size(); ++i) out += (i ? "," : "") + jsonScript(softLocks[i]);
    out += "]";
    out += ",\"playthrough\":" + (playthrough ? jsonScript(*playthrough) : std::string("null"));
    jsonList(out, "errors", errors);
    // The first list is written by hand, since jsonList would put a comma right after the opening
    // brace.
    out += ",\"deadEnds\":{\"buttons\":[";
    for (size_t i = 0; i < unusedButtons.size(); ++i) out += (i ? "," : "") + json::quote(unusedButtons[i]);
    out += "]";
    jsonList(out, "items", unusedItems);
    jsonList(out, "keys", unwrittenKeys);
    jsonList(out, "objects", unshownObjects);
    out += "},\"steps\":[";
    for (size_t i = 0; i < steps.size(); ++i) {
        const ExploreStep& s = steps[i];
        out += (i ? "," : "");
        out += "{\"id\":" + json::quote(s.id) + ",\"kind\":" + json::quote(s.kind) +
               ",\"item\":" + json::quote(s.item) + ",\"softLock\":" + (s.softLock ? "true" : "false") + "}";
    }
    out += "],\"enables\":[";
    for (size_t i = 0; i < enables.size(); ++i)
        out += (i ? "," : "") + std::string("[") + std::to_string(enables[i].first) + "," +
               std::to_string(enables[i].second) + "]";
    out += "]}";
    return out;
}

void ExploreReport::print(std::ostream& out) const {
    out << "explored " << scene << ": " << states << " states, " << actions << " actions in " << std::fixed
        << std::setprecision(1) << seconds << " s" << (complete ? "" : " (stopped at the state limit)") << "\n";
    out << "soft-locks: " << softLocks.size();
    // Soft-locks are ways in and dead states are all that lie behind them, so the second number is
    // often the larger.
    if (deadStates) out << " (" << deadStates << " states from which the ending cannot be reached)";
    out << "\n";
    for (size_t i = 0; i < softLocks.size(); ++i)
        out << "  softlock-" << i + 1 << ": " << softLocks[i].reason << " (" << softLocks[i].actions << " actions; "
            << softLocks[i].states << (softLocks[i].states == 1 ? " state" : " states") << " entered this way)\n";
    for (auto& e : errors) out << "error: " << e << "\n";
    auto list = [&](const char* what, const std::vector<std::string>& items) {
        if (items.empty()) return;
        out << what << ":";
        for (auto& i : items) out << " " << i;
        out << "\n";
    };
    list("dead ends: buttons never used", unusedButtons);
    list("dead ends: items never used", unusedItems);
    list("dead ends: progress keys never written", unwrittenKeys);
    list("dead ends: objects never shown", unshownObjects);
    if (playthrough)
        out << "shortest playthrough: " << playthrough->actions << " actions\n";
    else
        out << "the ending is never reached\n";
}

std::string scriptText(const ExploreReport::Script& script, const std::string& options) {
    std::string out;
    // The options line has to be the first line of the script, ahead of the comments.
    if (!options.empty()) out += "#! " + options + "\n";
    out += "# Written by witchroom --explore: " + script.reason + ".\n";
    out += "# Replays from the title with an empty save: witchroom --headless --script FILE\n";
    for (auto& l : script.lines) out += l + "\n";
    return out;
}

bool writeExploreScripts(const ExploreReport& report, const std::string& folder, const std::string& options,
                         std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error here is not looked at; if the folder is missing, opening the first file fails and
    // says so through WHY.
    fs::create_directories(folder, ec);
    auto write = [&](const std::string& name, const ExploreReport::Script& s) {
        std::ofstream out(fs::path(folder) / name, std::ios::binary);
        if (!(out << scriptText(s, options))) {
            why = "cannot write " + (fs::path(folder) / name).string();
            return false;
        }
        return true;
    };
    if (report.playthrough && !write("playthrough.script", *report.playthrough)) return false;
    // Entries without lines are skipped but keep their number, so softlock-2 on disk is softlock-2
    // in the printed report.
    for (size_t i = 0; i < report.softLocks.size(); ++i)
        if (!report.softLocks[i].lines.empty() &&
            !write("softlock-" + std::to_string(i + 1) + ".script", report.softLocks[i]))
            return false;
    return true;
}

}  // namespace wr
