#pragma once
// The explorer's insides, shared by its files and by nothing else: the search over the
// states of a scene (explore_search.cpp) and what it is made of, the key that tells two
// states apart (explore_key.cpp), the views a player can bring on screen
// (explore_views.cpp), the acts played in a state (explore_acts.cpp), what the states
// found mean (explore_analysis.cpp) and the scripts and reports written of them
// (explore_report.cpp).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/heap_bytes.h"
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "qa/explore/explore.h"
#include "qa/explore/explore_log.h"

namespace wr::exploring {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr double kLongestSettle = 20.0;  // what runs by itself ends well within this
inline constexpr int kMostDialTaps = 64;
// A script's wait runs sixtieths of a second, and a clip's clock adds them up in floats:
// a few frames more than the explorer needed, so that the replay is settled as well.
inline constexpr double kWaitMargin = 0.1;

struct Key {
    uint64_t a = 0, b = 0;
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const { return static_cast<size_t>(k.a ^ (k.b * 0x9e3779b97f4a7c15ull)); }
};

Key hashOf(std::string_view s);
Key storeKey(const std::map<std::string, int32_t>& store);

inline bool same(const Binding& b, const OpName& n) { return b.type == n.type && b.operation == n.op; }
inline bool any(const Binding& b, const std::vector<OpName>& names) {
    return std::any_of(names.begin(), names.end(), [&](const OpName& n) { return same(b, n); });
}

// A word of a script line, quoted where the script reader would otherwise split it.
inline std::string quoteWord(const std::string& s) {
    if (!s.empty() && s.find_first_of(" \t\"#") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A script's wait: rounded up to the hundredth, never short of what was waited.
inline std::string seconds(double s) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << std::ceil(s * 100 - 1e-6) / 100;
    return out.str();
}

enum class Kind { None, Nav, Act, Lock, Slot, Combine };

struct View {
    std::vector<uint8_t> shown;
    std::vector<RectPart> rects;
    std::vector<std::shared_ptr<Component>> components;
};

// A state as the search keeps it: what puts it back in the scene until it is expanded,
// then only what the analysis and the scripts to it need. Store keys and items are
// numbers in the explorer's table of names.
struct State {
    std::unique_ptr<Snapshot> snapshot;              // until expanded
    std::vector<std::pair<int, int32_t>> store;      // the save, in the order of the key names
    std::vector<int> bar;                            // the items held, slot by slot
    std::string lines;                               // the script of the step that led here, a line each
    std::string fault;                               // the rule that step broke, if any
    std::vector<std::pair<int, int>> next;           // (state, step) of every step taken from here
    std::vector<int> steps;                          // effective steps possible here
    Key key;
    int view = 0;
    int parent = -1;
    int step = -1;  // the step that led here
    bool ending = false;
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

class Explorer {
public:
    Explorer(Engine& engine, const ExploreRules& rules, const ExploreSettings& settings)
        : engine_(engine), rules_(rules), settings_(settings), log_(dynamic_cast<ExploreLog*>(engine.services().log)) {}

    ExploreReport run();

private:
    // Set-up.
    void classify();

    // The search.
    bool expand(int state);  // false: stopped halfway by the time bound
    int record(int from, const std::vector<std::string>& lines, int step, bool ending, const std::string& fault,
               const Key& key);
    void progress(bool last);
    void error(const std::string& line);
    // The bound the search has reached, if any, in the report's words, its line among the errors.
    std::string stopAtBound();
    bool outOfTime() const;
    size_t heldBytes() const;
    size_t recordBytes(const State& s) const;

    // The names of store keys and items, each kept once.
    int nameOf(const std::string& name);
    std::map<std::string, int32_t> storeOf(const State& s) const;
    std::vector<std::string> barOf(const State& s) const;

    // What makes up a state.
    Key stateKey();
    std::vector<std::string> bar() const;
    int selectedSlot() const;

    // The views: what the player can bring on screen over a state.
    void survey();
    bool reaches(int object);
    bool tappable(int object) const;
    int parentIndex(const Object* o) const { return indexOf_.at(o); }
    void restoreState(const State& s);
    void applyView(int view);
    void restoreInView(int state, int view);
    int captureView();

    // Playing.
    double settle();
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
    void perform(int state, const std::map<std::string, int32_t>& storeBefore, const Act& act,
                 const std::vector<std::string>& walk);
    bool doAct(const Act& act, std::vector<std::string>& lines, std::string& why);
    ExploreStep describe(const Act& act, const std::vector<std::string>& held) const;
    int addStep(const ExploreStep& step);
    std::string hintShown() const;
    std::string tapLine(int object) const;

    // Results.
    void conclude(ExploreReport& report);
    ExploreReport::Script scriptTo(int state, const std::string& reason) const;
    ExploreReport::Script walkTo(int state, const std::string& reason) const;

    Engine& engine_;
    const ExploreRules& rules_;
    const ExploreSettings& settings_;
    ExploreLog* log_;
    SnapshotLayout layout_;
    Snapshot pristine_;
    std::string requested_;  // a scene load a step asked for
    int restored_ = -1;      // the state the scene holds, if nothing has run since
    bool touched_ = true;

    // What each object of the layout is to the explorer.
    std::vector<Kind> kind_;
    std::vector<int> lockOf_;
    std::vector<int> buttons_;
    std::vector<int> slots_;
    std::vector<int> viewObjects_;
    std::vector<std::shared_ptr<Component>> viewComponents_;
    std::vector<const ComponentType*> viewTypes_;
    std::vector<uint8_t> inKey_;  // objects that make up a state
    std::vector<uint8_t> isSlot_;
    std::vector<std::pair<Component*, const FieldInfo*>> keyFields_;
    const FieldInfo* selectionField_ = nullptr;
    Component* selectionComponent_ = nullptr;

    // The hit test over the scene as it stands, for every button at once.
    struct Hit {
        int object;
        Rect rect;
    };
    std::vector<int> parent_;
    std::vector<uint8_t> shownIn_;
    std::vector<Hit> hits_;
    std::vector<Rect> rects_;
    std::unordered_map<const Object*, int> indexOf_;

    std::vector<View> views_;
    std::unordered_map<Key, int, KeyHash> viewIndex_;
    std::map<std::pair<int, int>, int> transitions_;
    size_t viewBytes_ = 0;

    std::vector<State> states_;
    std::unordered_map<Key, int, KeyHash> stateIndex_;
    std::unordered_map<Key, int, KeyHash> restarts_;  // by the save a restart replays
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> nameIndex_;
    double startWait_ = 0;
    long actions_ = 0;
    size_t stateBytes_ = 0;  // what the states hold beyond their records: texts, lists, snapshots
    size_t peakBytes_ = 0;

    std::vector<ExploreStep> steps_;
    std::unordered_map<std::string, int> stepIndex_;
    std::set<std::pair<int, int>> enables_;
    std::set<int> usedButtons_;
    std::set<int> usedLocks_;
    std::set<std::string> seenItems_, usedItems_, writtenKeys_;
    std::vector<uint8_t> everShown_;
    std::vector<std::string> errors_;
    std::set<std::string> errorSet_;

    std::chrono::steady_clock::time_point started_, lastProgress_;
};

}  // namespace wr::exploring
