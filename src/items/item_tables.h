#pragma once
// The main scenario as data: what each pickup, placement, tap, replay and cached state
// does, row by row. Each table is read by one small function of ItemAction.

#include <cstdint>
#include <vector>

#include "items/item_action.h"
#include "progress/progress.h"

namespace wr {

using ObjectField = ObjectRef ItemAction::*;
using StateField = int32_t ItemAction::*;

struct ItemAction::Step {
    enum class Op {
        Show,
        Hide,
        Pickup,        // the whole pickup of an item handed out by the step
        Invoke,        // a delayed call of ItemAction
        Read,          // reads a stored value into a cached field and logs it
        ShowIf,        // shows the object when a cached field holds the value
        ShowIfStored,  // shows the object when the store holds the value
    };
    Op op;
    ObjectField object = nullptr;
    const char* name = nullptr;  // Pickup: item key; Invoke: operation; Read, ShowIfStored: store key
    StateField state = nullptr;
    int32_t value = 0;
    double delay = 0;
};

namespace steps {
using Step = ItemAction::Step;
inline Step show(ObjectField o) { return {.op = Step::Op::Show, .object = o}; }
inline Step hide(ObjectField o) { return {.op = Step::Op::Hide, .object = o}; }
inline Step pickup(const char* key) { return {.op = Step::Op::Pickup, .name = key}; }
inline Step invoke(const char* op, double seconds) { return {.op = Step::Op::Invoke, .name = op, .delay = seconds}; }
inline Step read(const char* key, StateField into) { return {.op = Step::Op::Read, .name = key, .state = into}; }
inline Step showIf(ObjectField o, StateField when, int32_t is) {
    return {.op = Step::Op::ShowIf, .object = o, .state = when, .value = is};
}
inline Step showIfStored(ObjectField o, const char* key, int32_t is) {
    return {.op = Step::Op::ShowIfStored, .object = o, .name = key, .value = is};
}
}  // namespace steps

inline constexpr int kNoHint = 0;

struct PickupRow {
    const char* key;
    std::vector<ObjectField> hide = {};
    std::vector<ObjectField> show = {};
    int hint = kNoHint;
};

struct PlacementRow {
    int number;
    const char* expects;
    bool removed = true;  // false: the item stays in the bar for its next use
    std::vector<ItemAction::Step> steps = {};
    std::vector<progress::Entry> stores = {};
    int hint = kNoHint;
    const char* tag = nullptr;  // the name in the log line when it is not the expected key
};

struct TapRow {
    int number;
    const char* log;
    std::vector<ItemAction::Step> steps = {};
    std::vector<progress::Entry> stores = {};
    int hint = kNoHint;
};

// The scene as a stored item state left it, replayed without sound or store writes.
struct ReplayRow {
    const char* key;
    std::vector<ObjectField> hide = {};
    std::vector<ObjectField> show = {};
    std::vector<ItemAction::Step> then = {};  // what depends on other cached states
    const char* log = nullptr;           // when the line is not the usual one
};

struct FlagReplayRow {
    StateField flag;
    std::vector<ItemAction::Step> steps = {};
};

// A cached store value: the field that holds it and the key it is read from.
struct CachedValue {
    const char* field;
    StateField member;
    const char* key;
};

struct HintButton {
    int number;
    ObjectField member;
};

const std::vector<PickupRow>& pickupRows();
const std::vector<PlacementRow>& placementRows();
const std::vector<TapRow>& tapRows();
const std::vector<ReplayRow>& heldReplayRows();
const std::vector<ReplayRow>& usedReplayRows();
// Replayed after every item, in this order, so that they win over the item replays.
const std::vector<FlagReplayRow>& flagReplayRows();
// The item states in restore order, then the two stored flags.
const std::vector<CachedValue>& cachedItems();
const std::vector<CachedValue>& cachedFlags();
const std::vector<HintButton>& hintButtons();

}  // namespace wr
