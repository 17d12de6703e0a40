/*
 * Declares the single call that registers the item components.
 */
#pragma once
#include "platform/registry.h"

namespace wr {
void registerItems(Registry& registry);
}  // namespace wr
