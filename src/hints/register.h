/*
 * Declares the call that registers the component types behind hints and their videos.
 */
#pragma once
#include "platform/registry.h"

namespace wr {
void registerHints(Registry& registry);
}  // namespace wr
