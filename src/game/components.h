#pragma once
// Every component type of the game, registered in one place.

#include "platform/registry.h"

namespace wr {

// Registers the engine's own types, every folder's types, and the execution order.
void registerGameComponents(Registry& registry);

}  // namespace wr
