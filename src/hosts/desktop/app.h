#pragma once
// The desktop app: the game's session over SDL2, SQLite and the other desktop services,
// played in a window or by a script headless.

#include <filesystem>

#include "app/options.h"
#include "engine/registry.h"

namespace wr {

// The asset folder: --assets, else next to the executable, else the source tree's.
std::filesystem::path assetFolder(const Options& options);

// Runs the game as OPTIONS say; returns the process's exit status.
int runApp(const Options& options, const Registry& registry);

}  // namespace wr
