/*
 * Declares the call that registers the advertising and store review components.
 */
#pragma once
#include "platform/registry.h"

namespace wr {
void registerAds(Registry& registry);
}  // namespace wr
