// Live reload: a changed file is noticed within a second, the scene is rebuilt with its
// save replayed, and a broken scene file leaves the running scene as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.h"
#include "game/components.h"
#include "hosts/desktop/file_watch.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "scenefile/scene_reload.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

// A folder under the system's temp folder that lives as long as the object. The constructor makes
// it, and the destructor removes it with all that the test put inside.
class Folder {
public:
    Folder() {
        // The clock's tick count is part of the name, so folders made at different moments of one
        // run get different paths.
        path_ = fs::temp_directory_path() /
                ("wr-watch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path_);
    }
    ~Folder() {
        // The error_code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Replaces what the file held. The stream closes on return, so the text has left its buffer before
// the caller polls the watcher or reloads. Binary mode keeps each "\n" a single byte.
void write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// What the watcher reports within a second.
std::vector<fs::path> changesWithinASecond(FileWatcher& watcher) {
    std::vector<fs::path> all;
    // Polls up to 100 times, 10 ms apart, and stops at the first poll that reports anything. With
    // no change the result is empty after about a second.
    for (int i = 0; i < 100 && all.empty(); ++i) {
        for (auto& p : watcher.changes()) all.push_back(p);
        if (all.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more poll picks up reports that came right behind the first.
    for (auto& p : watcher.changes()) all.push_back(p);
    return all;
}

bool holds(const std::vector<fs::path>& paths, const fs::path& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(FileWatcher, NoticesWrittenMovedInAndNewFoldersFiles) {
    Folder folder;
    fs::create_directories(folder.path() / "scenes");
    std::string why;
    auto watcher = FileWatcher::open(folder.path(), why);
    ASSERT_TRUE(watcher) << why;
    // The scenes folder was made before the watcher opened, so it must not count as a change.
    EXPECT_TRUE(watcher->changes().empty());

    write(folder.path() / "scenes" / "Room.toml", "scene = \"Room\"\n");
    EXPECT_TRUE(holds(changesWithinASecond(*watcher), folder.path() / "scenes" / "Room.toml"));

    // An editor that saves through a temporary file and a rename.
    write(folder.path() / "draft.tmp", "x");
    // Takes the draft's reports, and any left from the first write of Room.toml, so the check
    // after the rename does not pass on an old one.
    changesWithinASecond(*watcher);
    fs::rename(folder.path() / "draft.tmp", folder.path() / "scenes" / "Room.toml");
    EXPECT_TRUE(holds(changesWithinASecond(*watcher), folder.path() / "scenes" / "Room.toml"));

    // A folder made after the start is watched too.
    fs::create_directories(folder.path() / "sprites" / "new");
    // Polls between making the folder and writing into it, so the watcher has seen the new folder
    // before the file arrives.
    changesWithinASecond(*watcher);
    write(folder.path() / "sprites" / "new" / "star.svg", "<svg/>");
    EXPECT_TRUE(holds(changesWithinASecond(*watcher), folder.path() / "sprites" / "new" / "star.svg"));
}

TEST(FileWatcher, ANonFolderIsRefusedWithAReason) {
    std::string why;
    EXPECT_FALSE(FileWatcher::open("/nonexistent/witchroom-assets", why));
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
}

// A copy of the explorer's fixture assets, one of its scenes running on a save.
class Reloading : public ::testing::Test {
protected:
    // The order matters: the files are copied before the catalog scans them, and the components
    // are registered before a scene is loaded.
    void SetUp() override {
        fs::copy(std::string(WR_TEST_DIR) + "/explore/assets", folder.path() / "assets", fs::copy_options::recursive);
        scene = folder.path() / "assets" / "scenes" / "LostOnRestart.toml";
        registerGameComponents(registry);
        catalog = AssetCatalog::scan(folder.path() / "assets");
        loader = std::make_unique<SceneLoader>(registry, catalog);
        Services s = host.services();
        s.sprites = &catalog;
        engine = std::make_unique<Engine>(registry, s);
        engine->setSceneFactory(
            [this](const std::string& name, std::vector<std::string>& errors) { return loader->load(name, errors); });
        // Saved before the scene loads, so the scene starts with the sweet already held.
        host.store.writeInt("item_okasi01", 1);
        std::vector<std::string> errors;
        ASSERT_TRUE(engine->loadSceneNow("LostOnRestart", errors));
        engine->frame(1.0 / 60);
    }
    std::string text() {
        std::ifstream in(scene, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Members are destroyed in reverse order: the engine goes before the host, loader, catalog and
    // registry it was built on, and the folder goes last.
    Folder folder;
    fs::path scene;
    Registry registry;
    AssetCatalog catalog;
    std::unique_ptr<SceneLoader> loader;
    MemoryHost host;
    std::unique_ptr<Engine> engine;
};

TEST_F(Reloading, AChangedSceneIsRebuiltAndItsRestoreReplaysTheSave) {
    // Shows that the object found after the reload can only come from the appended text.
    ASSERT_TRUE(engine->findAll("Added").empty());
    write(scene, text() + "\n[[object]]\nname = \"Added\"\nrect = { pos = [0, 500] }\n");
    const Reload reload = reloadScene(*engine, *loader);
    ASSERT_TRUE(reload.reloaded) << reload.errors.front();
    engine->frame(1.0 / 60);
    EXPECT_EQ(engine->sceneName(), "LostOnRestart");
    EXPECT_EQ(engine->findAll("Added").size(), 1u);
    // The held sweet is back in the bar and its replay hid the stir, as after any start.
    EXPECT_EQ(engine->findAll("ButtonItem (0)").front()->image()->sprite.name, "item_okasi01");
    EXPECT_FALSE(engine->findAll("Stir").front()->shown());
    EXPECT_NE(std::find(host.log.lines().begin(), host.log.lines().end(), "watch: LostOnRestart reloaded"),
              host.log.lines().end());
    EXPECT_EQ(watchTitle("Witch Room", reload), "Witch Room");
}

TEST_F(Reloading, ABrokenSceneFileKeepsTheRunningSceneAndNamesFileAndLine) {
    // Kept to compare addresses later: the same Scene must still be running, not an equal one
    // built again.
    Scene* running = engine->scene();
    const std::string good = text();
    write(scene, good + "\n[[object]]\nname = \"Broken\"\ncolour = \"red\"\n");
    const int line = static_cast<int>(std::count(good.begin(), good.end(), '\n')) + 4;
    const Reload reload = reloadScene(*engine, *loader);
    EXPECT_FALSE(reload.reloaded);
    // Stops the test here if there is no error, since front() on an empty vector is undefined.
    ASSERT_FALSE(reload.errors.empty());
    EXPECT_NE(reload.errors.front().find("LostOnRestart.toml:" + std::to_string(line) + ":"), std::string::npos)
        << reload.errors.front();
    EXPECT_EQ(engine->scene(), running);
    EXPECT_TRUE(engine->findAll("Broken").empty());
    const std::string title = watchTitle("Witch Room", reload);
    EXPECT_NE(title.find("LostOnRestart.toml:" + std::to_string(line)), std::string::npos) << title;
    EXPECT_NE(std::find(host.log.lines().begin(), host.log.lines().end(), "watch: " + reload.errors.front()),
              host.log.lines().end());

    // Mended, it loads again and the title is the game's name alone.
    write(scene, good);
    // The failed reload must not stop a later one from working on the same engine and loader.
    const Reload mended = reloadScene(*engine, *loader);
    EXPECT_TRUE(mended.reloaded);
    EXPECT_EQ(watchTitle("Witch Room", mended), "Witch Room");
}

}  // namespace
}  // namespace wr
