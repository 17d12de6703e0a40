/*
 * Declares the entry point that takes the registry for the puzzles.
 */
#pragma once
#include "engine/registry.h"

namespace wr {
void registerPuzzles(Registry& registry);
}  // namespace wr
