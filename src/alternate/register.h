/*
 * Declares the function that takes the registry for the alternate scenario's components.
 */
#pragma once
#include "engine/registry.h"

namespace wr {
void registerAlternate(Registry& registry);
}  // namespace wr
