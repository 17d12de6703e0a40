/*
 * Declares the call that registers the component types of the alternate scenario.
 */
#pragma once
#include "platform/registry.h"

namespace wr {
void registerAlternate(Registry& registry);
}  // namespace wr
