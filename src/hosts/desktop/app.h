#pragma once
// The desktop app: wires the engine to SDL2, SQLite and the other desktop services,
// then plays in a window or runs a script headless.

#include <filesystem>

#include "app/options.h"
#include "engine/registry.h"

namespace wr {

// The asset folder: --assets, else next to the executable, else the source tree's.
std::filesystem::path assetFolder(const Options& options);

// Runs the game as OPTIONS say; returns the process's exit status.
int runApp(const Options& options, const Registry& registry);

}  // namespace wr
