// libFuzzer target: any bytes as a scene file of the game's asset folder, with every
// component type of the game registered. A file that loads is started and run for a
// few frames, as the game would: what the loader accepts must not crash the engine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/components.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/memory_services.h"
#include "platform/scene_loader.h"

namespace {

struct Game {
    wr::Registry registry;
    wr::AssetCatalog catalog = wr::AssetCatalog::scan(WR_SOURCE_DIR "/assets");
    wr::SceneLoader loader{registry, catalog};
    Game() { wr::registerGameComponents(registry); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game game;
    std::vector<std::string> errors;
    auto scene = game.loader.loadText(std::string(reinterpret_cast<const char*>(data), size), "scenes/Fuzzed.toml",
                                      errors);
    if (!scene) return 0;
    wr::MemoryHost host;
    wr::Services services = host.services();
    services.sprites = &game.catalog;
    wr::Engine engine(game.registry, services);
    engine.setSceneFactory([](const std::string&, std::vector<std::string>& e) {
        e.push_back("no other scene while fuzzing");
        return std::unique_ptr<wr::Scene>();
    });
    engine.setScene(std::move(scene));
    for (int frame = 0; frame < 4; ++frame) engine.frame(frame == 2 ? 2.0 : 1.0 / 60);
    return 0;
}
