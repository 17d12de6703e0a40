/*
 * Declares the call that adds the room's component types to a registry.
 */
#pragma once
#include "platform/registry.h"

namespace wr {
void registerRoom(Registry& registry);
}  // namespace wr
