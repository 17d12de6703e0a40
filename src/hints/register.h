/*
 * Declares the one call that adds the hint components to a registry.
 */
#pragma once
#include "engine/registry.h"

namespace wr {
void registerHints(Registry& registry);
}  // namespace wr
