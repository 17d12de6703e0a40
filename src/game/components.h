#pragma once
// Every component type of the game, registered in one place.

#include "engine/registry.h"

namespace wr {

// Registers the engine's own types, every folder's types, and the execution order.
void registerGameComponents(Registry& registry);

// The order of scene-start hooks between types (lower first); unlisted types start at 0.
const std::vector<std::pair<std::string, int>>& executionOrder();

}  // namespace wr
