/*
 * Gives callers one function to register puzzles without including their component headers.
 */
#pragma once
#include "platform/registry.h"

namespace wr {
void registerPuzzles(Registry& registry);
}  // namespace wr
