/*
 * Declares the single call that registers the room's components.
 */
#pragma once
#include "engine/registry.h"

namespace wr {
void registerRoom(Registry& registry);
}  // namespace wr
