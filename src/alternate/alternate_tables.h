#pragma once
// The alternate scenario as data: which store key each item number caches, the order
// of the replays, and what each held and used replay does, step by step. Each table is
// read by one small function of LoadAction.

#include <array>
#include <cstdint>
#include <vector>

#include "alternate/load_action.h"

namespace wr {

struct LoadAction::Step {
    using ObjectField = ObjectRef LoadAction::*;
    using StateField = int32_t LoadAction::*;
    enum class Op {
        Show,
        Hide,
        Add,         // puts the item into the bar
        Remove,      // takes the item out of the bar, wherever it sits
        Record,      // stores the flag as done and saves at once
        Read,        // reads a stored value into a cached field
        ShowIf,      // shows the object when the cached field holds the value
        ShowUnless,  // shows the object when the cached field holds anything else
    };
    Op op;
    ObjectField object = nullptr;
    const char* key = nullptr;  // Add, Remove: item key; Record, Read: store key
    StateField state = nullptr;
    int32_t value = 0;
};

namespace alternate {

using Step = LoadAction::Step;
using ObjectField = Step::ObjectField;
using StateField = Step::StateField;

inline Step show(ObjectField o) { return {.op = Step::Op::Show, .object = o}; }
inline Step hide(ObjectField o) { return {.op = Step::Op::Hide, .object = o}; }
inline Step add(const char* itemKey) { return {.op = Step::Op::Add, .key = itemKey}; }
inline Step remove(const char* itemKey) { return {.op = Step::Op::Remove, .key = itemKey}; }
inline Step record(const char* flagKey) { return {.op = Step::Op::Record, .key = flagKey}; }
inline Step read(const char* storeKey, StateField into) { return {.op = Step::Op::Read, .key = storeKey, .state = into}; }
inline Step showIf(ObjectField o, StateField when, int32_t is) {
    return {.op = Step::Op::ShowIf, .object = o, .state = when, .value = is};
}
inline Step showUnless(ObjectField o, StateField when, int32_t is) {
    return {.op = Step::Op::ShowUnless, .object = o, .state = when, .value = is};
}

inline constexpr int kItemCount = 18;

// An item number, the store key of its state, and the field that caches it.
struct CachedItem {
    int number;
    const char* key;
    StateField cachedIn;
};

struct ReplayRow {
    int number;
    const char* log;
    std::vector<Step> steps = {};
};

// The items in number order.
const std::vector<CachedItem>& cachedItems();
// The order of the replays. It decides the bar's slots, puts every addition before the
// removal that consumes it, and makes the later replay win on shared scene objects.
const std::array<int, kItemCount>& replayOrder();
const std::vector<ReplayRow>& heldReplayRows();
const std::vector<ReplayRow>& usedReplayRows();

}  // namespace alternate
}  // namespace wr
