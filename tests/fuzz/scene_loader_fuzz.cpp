// libFuzzer target: any bytes as a scene file of the game's asset folder, and as the files
// it includes, with every component type of the game registered. The scene files are a
// folder in memory: the game's own, those the input adds, and a folder link back to the
// scenes folder ("scenes/loop"). A file that loads is started, run for a few frames and
// drawn, as the game would: what the loader accepts must not crash the engine or the
// painter.
//
// The input: the text of scenes/Fuzzed.toml, then any number of files, each after a
// line "%%% PATH" (PATH relative to scenes/).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/memory_scene_files.h"
#include "engine/engine.h"
#include "game/components.h"
#include "hosts/sdl/sdl_host.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

namespace {

namespace fs = std::filesystem;

struct Game {
    wr::Registry registry;
    wr::AssetCatalog catalog = wr::AssetCatalog::scan(WR_SOURCE_DIR "/assets");
    wr::testing::MemorySceneFiles files;
    wr::SceneLoader loader{registry, catalog, &files};
    std::vector<std::pair<fs::path, std::string>> shipped;  // the game's own scene files
    wr::MemoryHost memory;
    std::unique_ptr<wr::SdlHost> painter;

    Game() {
        wr::registerGameComponents(registry);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(catalog.root() / "scenes", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".toml") continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            shipped.emplace_back(it->path(), all.str());
        }
        // A small screen keeps the pictures small; screenshots go nowhere.
        wr::HostOptions options;
        options.headless = true;
        options.width = 90;
        options.height = 160;
        std::string error;
        painter = wr::SdlHost::create(options, catalog, memory.log, error);
    }

    void layOut(std::string_view input) {
        files.clear();
        for (const auto& [path, text] : shipped) files.add(path, text);
        files.link(catalog.root() / "scenes/loop", catalog.root() / "scenes");
        fs::path current = catalog.root() / "scenes/Fuzzed.toml";
        std::string text;
        size_t at = 0;
        while (at <= input.size()) {
            const size_t end = std::min(input.find('\n', at), input.size());
            const std::string_view line = input.substr(at, end - at);
            if (line.starts_with("%%% ")) {
                files.add(current, std::move(text));
                text.clear();
                current = catalog.root() / "scenes" / fs::path(std::string(line.substr(4))).relative_path();
            } else {
                text.append(line);
                if (end < input.size()) text += '\n';
            }
            at = end + 1;
        }
        files.add(current, std::move(text));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game game;
    game.layOut(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> errors;
    auto scene = game.loader.load("Fuzzed", errors);
    if (!scene) return 0;
    wr::MemoryHost host;
    wr::Services services = host.services();
    services.sprites = &game.catalog;
    wr::Engine engine(game.registry, services);
    engine.setSceneFactory([](const std::string&, std::vector<std::string>& e) {
        e.push_back("no other scene while fuzzing");
        return std::unique_ptr<wr::Scene>();
    });
    wr::ScreenInfo screen;
    screen.width = 90;
    screen.height = 160;
    screen.safeArea = wr::Rect{0, 0, 90, 160};
    engine.setScreen(screen);
    engine.setScene(std::move(scene));
    std::string error;
    for (int frame = 0; frame < 4; ++frame) {
        engine.frame(frame == 2 ? 2.0 : 1.0 / 60);
        if (game.painter && frame % 2 == 1) game.painter->screenshot(engine, "/dev/null", error);
    }
    return 0;
}
