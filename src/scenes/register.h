/*
 * Declares the single call that enters the scene components in a registry.
 */
#pragma once
#include "engine/registry.h"

namespace wr {
void registerScenes(Registry& registry);
}  // namespace wr
