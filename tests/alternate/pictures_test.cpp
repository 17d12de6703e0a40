// The alternate items' pictures: each of the 18 ships with the game, and --check-scenes
// refuses the alternate room while one that its restore can put into the bar is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alternate/register.h"
#include "items/register.h"
#include "progress/keys.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"

namespace wr::test {
namespace {

namespace fs = std::filesystem;

TEST(AlternatePictures, EveryAlternateItemHasOneAmongTheGamesSprites) {
    const AssetCatalog game = AssetCatalog::scan(WR_SOURCE_DIR "/assets");
    for (const char* key : keys::kAlternateItems) EXPECT_TRUE(game.hasSprite(key)) << key;
}

// The fixture's room over a copy of the game's alternate pictures, less one.
TEST(AlternatePictures, CheckScenesRefusesTheRoomWhileAPictureTheRestoreAddsIsMissing) {
    Registry registry;
    registerEngineComponents(registry);
    registerItems(registry);
    registerAlternate(registry);
    const AssetCatalog game = AssetCatalog::scan(WR_SOURCE_DIR "/assets");
    // The two items of the future part never go into the bar: the restore needs no picture of them.
    for (const char* missing : {"", "item_rex01", "item_book-it01", "item_switch01", "item_driverf01"}) {
        SCOPED_TRACE(*missing ? missing : "none missing");
        const fs::path root = fs::temp_directory_path() / ("wr_alternate_pictures_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sprites");
        fs::copy(WR_TEST_DIR "/alternate/fixture/scenes", root / "scenes", fs::copy_options::recursive);
        fs::copy(WR_TEST_DIR "/alternate/fixture/sprites/item_box.svg", root / "sprites" / "item_box.svg");
        for (const char* key : keys::kAlternateItems)
            if (std::string(key) != missing && game.hasSprite(key))
                fs::copy(*game.spritePath(key), root / "sprites" / game.spritePath(key)->filename());

        const AssetCatalog assets = AssetCatalog::scan(root);
        const std::vector<std::string> problems = SceneLoader(registry, assets).checkAll();
        const bool needed = *missing && std::string(missing) != "item_driverf01";
        ASSERT_EQ(problems.size(), needed ? 1u : 0u) << (problems.empty() ? "" : problems.front());
        if (needed) {
            EXPECT_NE(problems[0].find("\"" + std::string(missing) + "\""), std::string::npos) << problems[0];
        }
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace wr::test
