#pragma once
// witchroom --explore: the explorer over the asset folder's scene, headless, with its
// reports, scripts and chart written where the options say.

#include <filesystem>

#include "app/options.h"
#include "engine/registry.h"
#include "qa/explore/explore.h"

namespace wr {

// Returns the exit status: 0 clean, 1 a soft-lock or an error found, 2 the scene or an
// output could not be read or written.
int runExplore(const Options& options, const Registry& registry, const ExploreRules& rules,
               const std::filesystem::path& assets);

}  // namespace wr
