/*
 * Declares the function through which the ad code reaches the registry.
 */
#pragma once
#include "engine/registry.h"

namespace wr {
void registerAds(Registry& registry);
}  // namespace wr
