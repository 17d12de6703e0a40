/*
 * Declares the call that adds the scenes' component types to a registry.
 */
#pragma once
#include "platform/registry.h"

namespace wr {
void registerScenes(Registry& registry);
}  // namespace wr
