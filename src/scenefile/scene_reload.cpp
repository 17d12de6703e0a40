/*
 * Loads the running scene afresh by its name and swaps it in only if the load yields a scene;
 * otherwise the errors are logged and returned, and the engine keeps the scene it has. The window
 * title then shows the first error.
 */
#include "scenefile/scene_reload.h"

#include "engine/engine.h"
#include "scenefile/scene_loader.h"

namespace wr {

Reload reloadScene(Engine& engine, const SceneLoader& loader) {
    Reload result;
    const std::string name = engine.sceneName();
    if (name.empty()) {
        result.errors.push_back("no scene is running");
        return result;
    }
    auto scene = loader.load(name, result.errors);
    if (!scene) {
        // Without an entry here a failed reload would leave the title looking normal.
        if (result.errors.empty()) result.errors.push_back("cannot load scene " + name);
        for (const std::string& e : result.errors) engine.services().log->error("watch: " + e);
        return result;
    }
    engine.setScene(std::move(scene));
    engine.services().log->info("watch: " + name + " reloaded");
    result.reloaded = true;
    return result;
}

std::string watchTitle(const std::string& game, const Reload& last) {
    if (last.errors.empty()) return game;
    return game + " — " + last.errors.front();
}

}  // namespace wr
