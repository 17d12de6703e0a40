/*
 * Assembles a playable game for the benchmarks: the component registry, sprite catalog and scene
 * loader feed an engine that runs on in-memory services, with an SDL host added only when drawing
 * is measured. A caller loads a scene, then steps it by hand with frame() and drives its
 * components with call(). The free functions give the benchmarks their inputs: a scene's files, a
 * filled store, and the sprites that show. Failures end the process, so callers get no error to
 * check.
 */
#include "benchmarks/rig.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "game/components.h"
#include "progress/keys.h"

#ifndef WR_SOURCE_DIR
#define WR_SOURCE_DIR "."
#endif

namespace wr::bench {

fs::path assetsDir() { return fs::path(WR_SOURCE_DIR) / "assets"; }

fs::path workDir() {
    // An empty variable counts as unset. The folder is kept between runs, so a benchmark that
    // needs a clean start must delete its own files first.
    const char* given = std::getenv("WR_BENCH_WORK");
    const fs::path dir = given && *given ? fs::path(given) : fs::temp_directory_path() / "witchroom-bench";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) fail("cannot make the work folder " + dir.string() + ": " + ec.message());
    return dir;
}

// Must not return: component() ends in this call with no value to give back. Locals of the callers
// are not destroyed on this exit.
void fail(const std::string& why) {
    std::cerr << "bench: " << why << "\n";
    std::exit(2);
}

namespace {

// Depth first, each file ahead of those it includes. A file included twice is listed twice, so the
// parse floor pays for it twice.
void collectFiles(const fs::path& file, std::vector<fs::path>& out) {
    out.push_back(file);
    toml::table document;
    try {
        document = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        fail(file.string() + ": " + std::string(e.description()));
    }
    const toml::array* objects = document["object"].as_array();
    if (!objects) return;
    // Include paths are relative to the including file's folder, not to the assets root:
    // "../x/a.toml" in scenes/ becomes x/a.toml beside it. Entries without an include are skipped.
    for (const toml::node& entry : *objects)
        if (auto include = entry.as_table() ? (*entry.as_table())["include"].value<std::string>() : std::nullopt)
            collectFiles((file.parent_path() / *include).lexically_normal(), out);
}

}  // namespace

std::vector<fs::path> sceneFiles(const fs::path& assets, const std::string& scene) {
    std::vector<fs::path> files;
    collectFiles(assets / "scenes" / (scene + ".toml"), files);
    return files;
}

// The scene must be loaded already, since part of the keys are read from its buttons.
void fillEndingStore(ProgressStore& store, const Scene& scene) {
    for (const char* item : keys::kMainItems) store.writeInt(item, keys::kUsed);
    for (const char* flag : {keys::kTapDeckbrash, keys::kSetWand01_3, keys::kGkDoor01}) store.writeInt(flag, keys::kDone);
    // Hint keys are named by the hint buttons' bindings, not by the code.
    for (const Object* o : scene.objects()) {
        if (!o->button()) continue;
        for (const Binding& b : o->button()->bindings)
            if (b.operation == "HintSet" && !b.argument.empty()) store.writeInt(b.argument, 1);
    }
    store.save();
}

Rig::Rig(bool window, ProgressStore* store, const std::string& rasterCache) {
    registerGameComponents(registry_);
    registerAdOverlay(registry_);
    registry_.appStarted();
    catalog_ = AssetCatalog::scan(assetsDir());
    loader_ = std::make_unique<SceneLoader>(registry_, catalog_);
    memory_.system.folder = assetsDir().string();
    services_ = memory_.services();
    services_.sprites = &catalog_;
    // A store passed in replaces the in-memory one and stays the caller's; it has to outlive the
    // rig.
    if (store) services_.store = store;
    if (window) {
        // The dummy driver gives a real window and renderer with nothing on a screen. No
        // sound device: its mixing thread would count as the frame's CPU time.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "none", 1);
        HostOptions options;
        options.width = kScreenWidth;
        options.height = kScreenHeight;
        options.rasterCache = rasterCache;
        std::string error;
        host_ = SdlHost::create(options, catalog_, memory_.log, error);
        if (!host_) fail("cannot open a window on the dummy video driver: " + error);
    }
    // The network is needed in the services before the engine is built, yet takes its time from
    // that engine. The clock therefore looks engine_ up on each call and reads 0 until it exists.
    ads_ = std::make_unique<SimAdNetwork>(memory_.mainThread, SimAdSettings{}, [this] { return engine_ ? engine_->time() : 0.0; });
    services_.ads = ads_.get();
    engine_ = std::make_unique<Engine>(registry_, services_);
    overlay_ = std::make_unique<AdOverlay>(*engine_, *ads_);
    ScreenInfo screen;
    screen.width = kScreenWidth;
    screen.height = kScreenHeight;
    screen.safeArea = Rect{0, 0, float(kScreenWidth), float(kScreenHeight)};
    engine_->setScreen(screen);
    engine_->setSceneFactory(
        [this](const std::string& name, std::vector<std::string>& errors) { return loader_->load(name, errors); });
}

Rig::~Rig() {
    // The engine's components hold the ad network's ads; the network goes after them.
    overlay_.reset();
    engine_.reset();
    ads_.reset();
}

void Rig::load(const std::string& name) {
    std::vector<std::string> errors;
    if (!engine_->loadSceneNow(name, errors)) {
        std::string all;
        for (auto& e : errors) all += "\n  " + e;
        fail("cannot load " + name + ":" + all);
    }
}

// Time advances by a fixed step, not by the wall clock, so a slow machine runs the same game
// frames as a fast one. The overlay syncs after the engine's step and before the picture is
// presented.
void Rig::frame() {
    ads_->tick();
    engine_->frame(kFrameSeconds);
    overlay_->sync();
    if (host_) host_->present(*engine_);
}

Component& Rig::component(const std::string& type) {
    for (Component* c : engine_->components())
        if (c->typeName() == type && c->object().shownInScene()) return *c;
    fail("no shown component " + type + " in " + engine_->sceneName());
}

void Rig::call(Component& component, const std::string& op, const std::string& argument) {
    std::string why;
    // A refused operation stops the run; otherwise a benchmark would time a call that did nothing.
    if (!engine_->call(component, op, argument, &why)) fail(why);
}

}  // namespace wr::bench

namespace wr::bench {

namespace {

struct Box {
    long x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    // Boxes that don't overlap give an inverted result, which empty() catches: x from 0 to 10 met
    // with 20 to 30 gives x0 = 20, x1 = 10.
    Box meet(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
};

// The painter's rounding: edges, not sizes, so that touching rectangles still touch.
Box pixelBox(const Object& o, const Scene& scene) {
    const Rect r = o.layoutRect();
    const float k = scene.scale();
    const float height = static_cast<float>(scene.screenHeight());
    // At scale 1, widths of 10.4 starting at 0 and at 10.4 get edges 0, 10 and 21: 10 and 11
    // pixels wide, with no gap.
    const long x0 = std::lround(r.x * k), x1 = std::lround((r.x + r.w) * k);
    // Layout y grows upwards, pixel y downwards: with height 960, y = 100 and h = 50 give rows 810
    // to 860.
    const long y0 = std::lround(height - (r.y + r.h) * k), y1 = std::lround(height - r.y * k);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Parents are listed before their children, so later entries lie on top. A hidden or removed
// object takes its whole subtree with it.
void walk(const Object& o, const Scene& scene, const Box& clip, std::vector<Drawn>& out) {
    if (!o.shown() || o.removed()) return;
    const Box box = pixelBox(o, scene);
    const Box shown = box.meet(clip);
    if (o.image() && !o.image()->sprite.empty() && o.image()->tint.a > 0 && !box.empty() && !shown.empty())
        out.push_back(Drawn{o.image()->sprite.name, int(box.x0), int(box.y0), int(box.x1 - box.x0), int(box.y1 - box.y0),
                            int(shown.x0), int(shown.y0), int(shown.x1 - shown.x0), int(shown.y1 - shown.y0)});
    // Children may reach outside a parent that doesn't clip, so they are walked even when the
    // parent itself shows nothing.
    const Box inner = o.clipsChildren() ? clip.meet(box) : clip;
    if (inner.empty()) return;
    for (const auto& child : o.children()) walk(*child, scene, inner, out);
}

}  // namespace

std::vector<Drawn> visibleSprites(Engine& engine) {
    std::vector<Drawn> out;
    auto paint = [&](const Scene& scene) {
        const Box screen{0, 0, scene.screenWidth(), scene.screenHeight()};
        walk(scene.root(), scene, screen, out);
    };
    if (const Scene* scene = engine.scene()) paint(*scene);
    // Comes second so that its sprites lie over the scene's; it is listed even when no scene is
    // set.
    paint(engine.persistentScene());
    return out;
}

}  // namespace wr::bench
