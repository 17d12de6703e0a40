#pragma once
// What the explorer needs to know of this game: its scene and ending, which operations
// only move the view, which use the selected item, the locks' codes, what a fault is.

#include "qa/explore/explore.h"

namespace wr {

const ExploreRules& gameExploreRules();

}  // namespace wr
