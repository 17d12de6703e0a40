#pragma once
// Writing progress. A step of the game that changes several keys must reach the disk
// whole: an app killed halfway through must never find half of a step saved, so every
// writer goes through record(), which writes all of a step's values and saves once.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/services.h"

namespace wr::progress {

struct Entry {
    const char* key;
    int32_t value;
};

inline void record(ProgressStore& store, std::span<const Entry> entries) {
    for (const Entry& entry : entries) store.writeInt(entry.key, entry.value);
    store.save();
}

inline void record(ProgressStore& store, std::initializer_list<Entry> entries) {
    record(store, std::span<const Entry>(entries.begin(), entries.size()));
}

}  // namespace wr::progress
