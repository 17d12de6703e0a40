#pragma once
// The game as the desktop app runs it, without the process around it: registry, asset
// catalog, scene loader, services, simulated ads and the engine, drawn into a window
// on SDL's dummy video driver when a benchmark needs the picture too. The benchmarks
// measure these in-process, side by side with their floors.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "hosts/sdl/sdl_host.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "sim/ad_overlay.h"
#include "sim/memory_services.h"
#include "sim/sim_ads.h"

namespace wr::bench {

namespace fs = std::filesystem;

inline constexpr int kScreenWidth = 540;
inline constexpr int kScreenHeight = 960;
inline constexpr double kFrameSeconds = 1.0 / 60.0;

// The game's asset folder in the source tree.
fs::path assetsDir();
// Where benchmarks keep their files (the save, the floor's database): $WR_BENCH_WORK,
// else a folder in the temporary directory. Created when missing.
fs::path workDir();

// The scene file of SCENE and every file it includes, in reading order.
std::vector<fs::path> sceneFiles(const fs::path& assets, const std::string& scene);

// Every key of the store set as it stands when the player reaches the ending: each item
// of the chain used up, each one-off flag done, each hint of SCENE revealed.
void fillEndingStore(ProgressStore& store, const Scene& scene);

// A picture as the painter puts it on screen: its sprite, its box in pixels from the
// top-left, and the part of the box that shows (inside the screen and every clipping parent).
struct Drawn {
    std::string sprite;
    int x = 0, y = 0, w = 0, h = 0;
    int shownX = 0, shownY = 0, shownW = 0, shownH = 0;
};
// The sprites a frame of ENGINE's scenes draws that show at least in part: inside the
// screen and inside every clipping parent. Hidden subtrees and clear tints draw nothing.
std::vector<Drawn> visibleSprites(Engine& engine);

// Stops the benchmark program with the reason; a benchmark on a broken rig means nothing.
[[noreturn]] void fail(const std::string& why);

class Rig {
public:
    // WINDOW: draw every frame into a 540 x 960 window, as the app does. STORE: the
    // progress store to play on; null keeps progress in memory. RASTERCACHE: the folder
    // of pictures drawn once (with a window); empty draws every picture.
    explicit Rig(bool window, ProgressStore* store = nullptr, const std::string& rasterCache = "");
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Engine& engine() { return *engine_; }
    const Registry& registry() const { return registry_; }
    ProgressStore& store() { return *services_.store; }
    SdlHost& host() { return *host_; }

    // Replaces the current scene with NAME now, as a scene change does at a frame's end.
    void load(const std::string& name);
    // One frame of the app: the ad network's due events, the engine, the ad overlay,
    // and with a window the picture when something changed.
    void frame();

    // The one live component of TYPE on a shown object; stops the program when none.
    Component& component(const std::string& type);
    // A field of COMPONENT by its registered name.
    template <class T>
    T& field(Component& component, const std::string& name) {
        const ComponentType* type = registry_.find(component.typeName());
        const FieldInfo* info = type ? type->field(name) : nullptr;
        if (!info) fail(component.typeName() + " has no field " + name);
        return info->in<T>(component);
    }
    void call(Component& component, const std::string& op, const std::string& argument = "");

private:
    Registry registry_;
    AssetCatalog catalog_;
    std::unique_ptr<SceneLoader> loader_;
    MemoryHost memory_;
    Services services_;
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<SimAdNetwork> ads_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AdOverlay> overlay_;
};

}  // namespace wr::bench
