/*
 * Declares the one function that takes a Registry for the items code.
 */
#pragma once
#include "engine/registry.h"

namespace wr {
void registerItems(Registry& registry);
}  // namespace wr
