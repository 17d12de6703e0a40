#pragma once
// Live reload: the running scene rebuilt from its files in place, its restore replaying
// the save as at any scene start; a scene file with an error leaves it running.

#include <string>
#include <vector>

namespace wr {

class Engine;
class SceneLoader;

struct Reload {
    bool reloaded = false;
    std::vector<std::string> errors;  // "FILE:LINE: message", when not reloaded
};

Reload reloadScene(Engine& engine, const SceneLoader& loader);

// The window's title while watching: the game's name, and the first error while there is one.
std::string watchTitle(const std::string& game, const Reload& last);

}  // namespace wr
