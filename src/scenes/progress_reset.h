#pragma once
// The one way the game forgets a play-through: the menu's restart and the ending's
// return to the title both come through here, so both leave the same trace in the log.

#include <string_view>

#include "engine/services.h"

namespace wr {

inline constexpr std::string_view kProgressResetLine = "progress store reset: every key cleared and saved";

// Clears every key, makes the empty store durable at once (an app killed right after
// must not bring the old game back), then says so in the developer log.
void wipeProgress(ProgressStore& store, Log& log);

}  // namespace wr
