#pragma once
// The explorer: plays every state a player can reach on one scene from an empty save, by
// what a player can do there (tap what can be brought on screen, use a held item on a
// spot, combine two items, enter a lock's code, wait, restart the app), and finds the
// states from which the ending can no longer be reached. It runs the game's own
// components headless; a snapshot of the scene stands for each state, so that a state is
// put back in place instead of replayed from the start.
//
// The engine knows nothing of items or locks: the game describes, in ExploreRules, which
// of its operations only move the view, which act on the selected item, what its locks'
// codes are, and which scene is the ending.

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace wr {

class Engine;

struct OpName {
    std::string type;
    std::string op;
};

struct ExploreRules {
    std::string scene;                   // the scene explored
    std::string endingScene;             // reaching it is the ending
    std::vector<std::string> fromTitle;  // script lines that go from the title into the scene

    std::vector<OpName> navigation;     // operations that only change what is on screen
    std::vector<OpName> outside;        // operations outside the game's puzzle: never tapped
    std::vector<OpName> usesSelection;  // operations that act on the selected item
    // Whether a binding of such an operation may do anything with ITEM selected: false
    // only where the game's own table says the step ignores that item (a spot that
    // expects another one). Empty: every held item is tried.
    std::function<bool(const std::string& op, const std::string& argument, const std::string& item)> accepts;
    OpName selectSlot;            // the tap on an inventory slot
    OpName combine;               // the detail view's use button
    std::string emptySlotSprite;  // what an empty slot shows
    OpName selectionField;        // the component field that holds the selected slot

    struct Lock {
        OpName dial;             // the operation every dial of the lock calls
        std::string code;        // one symbol per dial, left to right
        std::string dialPrefix;  // dial i is the shown object dialPrefix + i + ")"
        std::string name;        // for reports
    };
    std::vector<Lock> locks;

    // What is on screen (walls, close-ups, panels, turn buttons) is not part of a state.
    std::vector<std::string> viewTypes;  // component types whose fields are the view
    std::function<std::vector<ObjectRef>(Engine&)> viewObjects;
    // Objects that only tell the player something (the newest hint's number, say).
    std::vector<std::string> presentation;
    // Component fields that are read afresh before they are used, or only logged.
    std::vector<OpName> ignoredFields;

    std::vector<std::string> progressKeys;  // every key the scene's steps should write
    std::vector<std::string> itemKeys;
    // The objects the game's puzzle tables name.
    std::function<std::vector<std::string>(Engine&)> tableObjects;
    // A step that broke a rule of the game (an item taken again after it was used, say):
    // the reason, or empty.
    std::function<std::string(const std::map<std::string, int32_t>& before, const std::map<std::string, int32_t>& after,
                              const std::vector<std::string>& bar)>
        fault;

    // The chart's words: a step's name, and the title of a hint's frame (from its text).
    std::function<std::string(const struct ExploreStep&)> stepName;
    std::function<std::string(Engine&, int hint)> hintTitle;
    std::string hintLabel;  // the object whose text is the newest revealed hint's number

    double navigationWait = 0.2;  // seconds a turn of the view takes
};

// One step of the puzzle chain as the chart draws it.
struct ExploreStep {
    std::string id;     // "pickup item_wand01", "place item_wand01 on objBtnSet_wand01", ...
    std::string kind;   // pickup, place, tap, combine, lock, restart, ending
    std::string label;  // what the chart writes in its box
    std::string item;   // the item it takes or uses, if any
    int hint = 0;       // the hint number it reveals, 0 for none
    bool softLock = false;
};

struct ExploreReport {
    std::string scene;
    long states = 0;
    long actions = 0;
    double seconds = 0;
    bool complete = true;   // false: stopped at one of its bounds
    std::string stoppedAt;  // that bound: "the state limit", "the time bound", "the memory bound"
    size_t peakBytes = 0;   // the most its states held at once

    struct Script {
        std::string reason;
        std::vector<std::string> lines;
        int actions = 0;
        long states = 1;  // soft-lock: the states entered this way
    };
    std::vector<Script> softLocks;  // one for each way into a soft-lock, its shortest
    long deadStates = 0;            // states from which the ending cannot be reached
    std::optional<Script> playthrough;
    std::vector<std::string> errors;

    std::vector<std::string> unusedButtons;
    std::vector<std::string> unusedItems;
    std::vector<std::string> unwrittenKeys;
    std::vector<std::string> unshownObjects;

    std::vector<ExploreStep> steps;
    std::vector<std::pair<int, int>> enables;  // step a makes step b possible

    bool clean() const { return softLocks.empty() && errors.empty() && playthrough.has_value(); }
    std::string json() const;
    void print(std::ostream& out) const;
};

// The bounds stop the search with the report so far; the whole game is well within them.
struct ExploreSettings {
    long maxStates = 1000000;
    double maxSeconds = 600;
    size_t maxBytes = size_t{2048} << 20;  // what the states keep, snapshots and all
    std::ostream* progress = nullptr;  // a line a second: states so far, per second
    std::string scriptOptions;         // the first line's options of every script written
};

// Explores the engine's current scene, which must be freshly built and not yet started
// (its first frame not run). The engine's scene factory is taken over: a scene load that a
// step asks for ends that line of play.
ExploreReport explore(Engine& engine, const ExploreRules& rules, const ExploreSettings& settings);

// Writes DIR/playthrough.script and DIR/softlock-N.script; false with WHY.
bool writeExploreScripts(const ExploreReport& report, const std::string& folder, const std::string& options,
                         std::string& why);
std::string scriptText(const ExploreReport::Script& script, const std::string& options);

}  // namespace wr
