// The in-process figures and their floors, side by side in one program so that one
// run on a noisy machine treats both alike (run it with random interleaving).
//
//   Floor_SceneParse  reading and parsing the game scene's files, building nothing
//   Ours_SceneLoad    the game scene loaded on a complete store: parse, build, bind,
//                     and its first frame, which starts every component and restores
//   Floor_Save        one single-row SQLite commit, WAL, synchronous=FULL
//   Ours_Save         one placement on the real store: the step, its write and its save
//   Floor_Draw        what of the game's sprites shows in a slide frame, pre-rasterised,
//                     copied unscaled
//   Ours_SlideFrame   one frame of the game scene while the walls slide, drawn
//   Ours_IdleFrame    one frame of the game scene when nothing changes
//   Floor_EnterGame   from the title into the game scene and its first frame, every
//                     picture already on hand: nothing to draw
//   Ours_EnterGameWarm  the same with no picture on hand and the raster cache warm:
//                     each picture read from the cache
//   Ours_EnterGameCold  the same with no raster cache: each picture drawn from its SVG
//   Floor_RasterStart  a folder of 100,000 entries of 1 KiB, past the 64 MiB bound: each
//                     name's size and time read, ordered by time, the oldest unlinked
//   Ours_RasterStart  the raster cache opened on that folder

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <toml++/toml.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "benchmarks/rig.h"
#include "hosts/desktop/sqlite_store.h"
#include "raster/raster_cache.h"

namespace wr::bench {
namespace {

constexpr const char* kGameScene = "GameScene";
// A placement that changes one key and hands nothing out: the flask poured into the pot.
constexpr const char* kPlacedItem = "item_flask01";
constexpr const char* kPlacement = "1";

std::string readFile(const fs::path& file) {
    std::string text;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

void removeDatabase(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(fs::path(file.string() + suffix), ec);
}

// --- Scene load -------------------------------------------------------------------------

void Floor_SceneParse(benchmark::State& state) {
    const auto files = sceneFiles(assetsDir(), kGameScene);
    for (auto _ : state) {
        for (const fs::path& file : files) {
            const std::string text = readFile(file);
            toml::table document = toml::parse(text, file.string());
            benchmark::DoNotOptimize(document);
        }
    }
}
BENCHMARK(Floor_SceneParse)->Unit(benchmark::kMillisecond);

void Ours_SceneLoad(benchmark::State& state) {
    Rig rig(false);
    rig.load(kGameScene);
    fillEndingStore(rig.store(), *rig.engine().scene());
    rig.engine().setScene(nullptr);
    for (auto _ : state) {
        rig.load(kGameScene);
        rig.frame();
        state.PauseTiming();
        // The game replaces the title, which is small; the game scene's teardown is not
        // part of loading it.
        rig.engine().setScene(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(Ours_SceneLoad)->Unit(benchmark::kMillisecond);

// --- Save --------------------------------------------------------------------------------

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) fail(std::string(what) + ": " + sqlite3_errmsg(db));
}

void Floor_Save(benchmark::State& state) {
    const fs::path file = workDir() / "floor.db";
    removeDatabase(file);
    sqlite3* db = nullptr;
    check(db, sqlite3_open(file.c_str(), &db), "open");
    check(db, sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), "WAL");
    check(db, sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), "synchronous");
    check(db, sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr, nullptr, nullptr),
          "table");
    const std::string row = std::string("INSERT INTO kv VALUES('") + kPlacedItem + "', 1)";
    check(db, sqlite3_exec(db, row.c_str(), nullptr, nullptr, nullptr), "row");
    // The least a commit can change: one value of one row that is already there.
    sqlite3_stmt* put = nullptr;
    check(db, sqlite3_prepare_v2(db, "UPDATE kv SET value = ?2 WHERE key = ?1", -1, &put, nullptr), "prepare");
    int value = 1;
    for (auto _ : state) {
        sqlite3_bind_text(put, 1, kPlacedItem, -1, SQLITE_STATIC);
        sqlite3_bind_int(put, 2, value = -value);
        check(db, sqlite3_step(put), "commit");
        sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
}
BENCHMARK(Floor_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void Ours_Save(benchmark::State& state) {
    const fs::path file = workDir() / "progress.db";
    removeDatabase(file);
    MemoryLog log;
    auto store = SqliteStore::open(file, log);
    Rig rig(false, store.get());
    rig.load(kGameScene);
    rig.frame();
    Component& bar = rig.component("ItemList");
    Component& items = rig.component("ItemAction");
    auto place = [&] {
        rig.call(items, "ItemSet", kPlacement);
        if (store->readInt(kPlacedItem) != -1 || store->hasPendingChanges()) fail("the placement did not save");
    };
    auto pickUp = [&] {
        // As the pickup leaves it: in the bar, selected, saved as held. The save matters:
        // SQLite skips a write that leaves the row as it was, and so would skip the sync.
        rig.call(bar, "add", kPlacedItem);
        store->writeInt(kPlacedItem, 1);
        store->save();
        // Lets the placement's delayed hint marker fire, so that nothing piles up.
        rig.engine().frame(2.0);
    };
    pickUp();
    place();
    for (auto _ : state) {
        state.PauseTiming();
        pickUp();
        state.ResumeTiming();
        place();
    }
}
BENCHMARK(Ours_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Drawing -------------------------------------------------------------------------------

bool sliding(Rig& rig, Component& carousel) { return rig.field<float>(carousel, "timeCounter") > 0; }

// The game scene as a player first sees it, with every wall's pictures already drawn once.
Component& settleInGame(Rig& rig) {
    rig.load(kGameScene);
    for (int i = 0; i < 120; ++i) rig.frame();  // the banners come in
    Component& carousel = rig.component("ChangeAction");
    for (int wall = 0; wall < 4; ++wall) {
        rig.call(carousel, "RightChange");
        while (sliding(rig, carousel)) rig.frame();
    }
    rig.frame();
    return carousel;
}

// What a frame in the middle of a slide shows.
std::vector<Drawn> slideSprites() {
    Rig rig(false);
    Component& carousel = settleInGame(rig);
    rig.call(carousel, "RightChange");
    for (int i = 0; i < 5; ++i) rig.frame();
    return visibleSprites(rig.engine());
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A picture of exactly W x H pixels from the sprite's SVG.
Surface rasterise(const fs::path& svg, int w, int h) {
    Surface out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_RWops* file = SDL_RWFromFile(svg.c_str(), "rb");
    if (!out || !file) fail("cannot rasterise " + svg.string());
    Surface raw(IMG_LoadSizedSVG_RW(file, w, h));
    SDL_RWclose(file);
    if (!raw) fail("cannot rasterise " + svg.string() + ": " + IMG_GetError());
    SDL_SetSurfaceBlendMode(raw.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(raw.get(), nullptr, out.get(), nullptr);
    return out;
}

void Floor_Draw(benchmark::State& state) {
    const std::vector<Drawn> sprites = slideSprites();
    const AssetCatalog catalog = AssetCatalog::scan(assetsDir());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail(std::string("SDL video: ") + SDL_GetError());
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenWidth,
                                          kScreenHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) fail(std::string("window and renderer: ") + SDL_GetError());
    // Only the part of each picture that shows is copied: the least any painter must move.
    struct Copy {
        SDL_Texture* texture;
        SDL_Rect part, at;
    };
    std::vector<Copy> copies;
    for (const Drawn& d : sprites) {
        const auto path = catalog.spritePath(d.sprite);
        if (!path) fail("no sprite " + d.sprite);
        Surface picture = rasterise(*path, d.w, d.h);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture.get());
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        copies.push_back(Copy{texture, SDL_Rect{d.shownX - d.x, d.shownY - d.y, d.shownW, d.shownH},
                              SDL_Rect{d.shownX, d.shownY, d.shownW, d.shownH}});
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 20, 17, 28, 255);
        SDL_RenderClear(renderer);
        for (const Copy& c : copies) SDL_RenderCopy(renderer, c.texture, &c.part, &c.at);
        SDL_RenderPresent(renderer);
    }
    for (const Copy& c : copies) SDL_DestroyTexture(c.texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(Floor_Draw)->Unit(benchmark::kMillisecond);

void Ours_SlideFrame(benchmark::State& state) {
    Rig rig(true);
    Component& carousel = settleInGame(rig);
    for (auto _ : state) {
        if (!sliding(rig, carousel)) rig.call(carousel, "RightChange");
        rig.frame();
    }
}
BENCHMARK(Ours_SlideFrame)->Unit(benchmark::kMillisecond);

void Ours_IdleFrame(benchmark::State& state) {
    Rig rig(true);
    settleInGame(rig);
    for (auto _ : state) rig.frame();
}
BENCHMARK(Ours_IdleFrame)->Unit(benchmark::kMicrosecond);

// --- Entering the game scene ----------------------------------------------------------------

// One entry into the game scene from the title, timed from the title's last frame to the
// game's first; FORGET drops the window's pictures first, so that the game scene's must
// come from the raster cache, or from the SVGs without one.
void enterGame(benchmark::State& state, const std::string& rasterCache, bool forget) {
    Rig rig(true, nullptr, rasterCache);
    rig.load(kGameScene);
    rig.frame();
    rig.host().keepPictures();
    for (auto _ : state) {
        state.PauseTiming();
        rig.host().keepPictures();  // as the idle time after a frame does
        rig.load("TitleScene");
        rig.frame();
        if (forget) rig.host().forgetPictures();
        state.ResumeTiming();
        rig.load(kGameScene);
        rig.frame();
    }
}

fs::path warmRasterCache() {
    const fs::path folder = workDir() / "enter-raster-cache";
    static const bool emptied = [&] {
        std::error_code ec;
        fs::remove_all(folder, ec);
        return true;
    }();
    (void)emptied;
    return folder;
}

void Floor_EnterGame(benchmark::State& state) { enterGame(state, "", false); }
BENCHMARK(Floor_EnterGame)->Unit(benchmark::kMillisecond);

void Ours_EnterGameWarm(benchmark::State& state) { enterGame(state, warmRasterCache().string(), true); }
BENCHMARK(Ours_EnterGameWarm)->Unit(benchmark::kMillisecond);

void Ours_EnterGameCold(benchmark::State& state) { enterGame(state, "", true); }
BENCHMARK(Ours_EnterGameCold)->Unit(benchmark::kMillisecond);

// --- The raster cache's start on a large folder ------------------------------------------------

constexpr int kRasterEntries = 100000;
constexpr size_t kRasterEntryBytes = 1024;

// The entries once, in a folder of their own, from the oldest to the newest; each run's
// folder gets them back as hard links, so that what a start removes costs no rewrite.
const fs::path& rasterStock() {
    static const fs::path stock = [] {
        const fs::path folder = workDir() / "raster-stock";
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        const std::string bytes(kRasterEntryBytes, 'p');
        timespec stamp{1700000000, 0};
        for (int i = 0; i < kRasterEntries; ++i) {
            const RasterKey key{0x1000u + unsigned(i), 4096u, 16, 16};
            const fs::path file = folder / RasterCache::entryName(key);
            std::FILE* f = std::fopen(file.c_str(), "wb");
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
                fail("cannot write " + file.string());
            stamp.tv_nsec += 1000;
            const timespec times[2] = {stamp, stamp};
            utimensat(AT_FDCWD, file.c_str(), times, 0);
        }
        return folder;
    }();
    return stock;
}

// The folder a start runs on, every entry of the stock in it again.
fs::path refilledRasterFolder() {
    const fs::path folder = workDir() / "raster-large";
    fs::create_directories(folder);
    DIR* dir = opendir(rasterStock().c_str());
    if (!dir) fail("cannot list " + rasterStock().string());
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        if (link((rasterStock() / e->d_name).c_str(), (folder / e->d_name).c_str()) != 0 && errno != EEXIST)
            fail("cannot link into " + folder.string());
    }
    closedir(dir);
    return folder;
}

void Floor_RasterStart(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = refilledRasterFolder();
        state.ResumeTiming();
        struct Entry {
            std::string name;
            off_t bytes;
            timespec time;
        };
        std::vector<Entry> entries;
        uint64_t total = 0;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* e = readdir(dir)) {
            struct stat info {};
            if (e->d_name[0] == '.' || fstatat(dirfd(dir), e->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            entries.push_back({e->d_name, info.st_size, info.st_mtim});
            total += uint64_t(info.st_size);
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.time.tv_sec != b.time.tv_sec ? a.time.tv_sec < b.time.tv_sec : a.time.tv_nsec < b.time.tv_nsec;
        });
        for (size_t i = 0; i < entries.size() && total > RasterCache::kDefaultLimit; ++i) {
            unlinkat(dirfd(dir), entries[i].name.c_str(), 0);
            total -= uint64_t(entries[i].bytes);
        }
        closedir(dir);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(Floor_RasterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void Ours_RasterStart(benchmark::State& state) {
    MemoryLog log;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = refilledRasterFolder();
        state.ResumeTiming();
        auto cache = std::make_unique<RasterCache>(std::make_unique<FolderRasterStorage>(folder), log);
        benchmark::DoNotOptimize(cache->bytes());
        state.PauseTiming();
        if (cache->bytes() > RasterCache::kDefaultLimit) fail("the start left the cache past its bound");
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Ours_RasterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the figures are made of, for the table's notes (the CSV report has no room for it).
void describe() {
    Rig rig(false);
    rig.load(kGameScene);
    std::printf("scene_files=%zu objects=%zu sprites_in_slide=%zu\n", sceneFiles(assetsDir(), kGameScene).size(),
                rig.engine().scene()->objects().size(), slideSprites().size());
}

}  // namespace
}  // namespace wr::bench

int main(int argc, char** argv) {
    // A real window and renderer with nothing on a screen, for ours and the floor alike.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (argc == 2 && std::string(argv[1]) == "--describe") {
        wr::bench::describe();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
