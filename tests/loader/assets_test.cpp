// The asset scan: which files under sprites/ and sounds/ become resources, and which of
// two files of one name wins, over a folder made for each test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scenefile/assets.h"

namespace wr::testing {
namespace {

namespace fs = std::filesystem;

struct AssetScanTest : ::testing::Test {
    fs::path root;

    AssetScanTest() {
        std::string pattern = (fs::temp_directory_path() / "wr-assets-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
    }
    ~AssetScanTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const std::string& relative) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "x";
    }
};

TEST_F(AssetScanTest, FindsTheSpritesAndSoundsOfTheirKindsAtAnyDepthAndFollowsLinksOnlyToFiles) {
    ASSERT_FALSE(root.empty());
    write("outside/kept.svg");
    write("outside/folder/inside.svg");
    write("assets/sprites/top.svg");
    write("assets/sprites/a/b/deep.png");
    write("assets/sprites/notes.txt");
    write("assets/sprites/.svg");
    write("assets/sprites/se_in_sprites.wav");
    write("assets/sounds/bgm/theme.ogg");
    write("assets/sounds/se_tap.wav");
    write("assets/sounds/picture.svg");
    fs::create_symlink(root / "outside/kept.svg", root / "assets/sprites/linked.svg");
    fs::create_directory_symlink(root / "outside/folder", root / "assets/sprites/linked_folder");
    fs::create_symlink(root / "outside/missing.svg", root / "assets/sprites/dangling.svg");

    const AssetCatalog catalog = AssetCatalog::scan(root / "assets");
    struct Case {
        const char* name;
        bool sprite, sound;
        const char* file;  // where it was found, below the asset folder
    };
    for (const Case& c : {
             Case{"top", true, false, "sprites/top.svg"},
             Case{"deep", true, false, "sprites/a/b/deep.png"},
             Case{"linked", true, false, "sprites/linked.svg"},
             Case{"theme", false, true, "sounds/bgm/theme.ogg"},
             Case{"se_tap", false, true, "sounds/se_tap.wav"},
             Case{"notes", false, false, ""},          // not a picture's extension
             Case{"", false, false, ""},               // ".svg" is a hidden file, no extension
             Case{".svg", false, false, ""},
             Case{"se_in_sprites", false, false, ""},  // a sound's extension among the sprites
             Case{"picture", false, false, ""},        // a picture among the sounds
             Case{"inside", false, false, ""},         // a linked folder is not entered
             Case{"dangling", false, false, ""},       // a link to nothing is no file
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(catalog.hasSprite(c.name), c.sprite);
        EXPECT_EQ(catalog.hasSound(c.name), c.sound);
        const auto found = c.sprite ? catalog.spritePath(c.name) : catalog.soundPath(c.name);
        if (c.sprite || c.sound) {
            ASSERT_TRUE(found);
            EXPECT_EQ(*found, root / "assets" / c.file);
        }
    }
    EXPECT_EQ(catalog.sprites().size(), 3u);
    EXPECT_EQ(catalog.sounds().size(), 2u);
    EXPECT_TRUE(catalog.problems().empty());
}

// Of two files of one name the first in path order wins, folder by folder: "a/" comes
// before "a-b/" although "-" sorts before "/" as a character. The other is a problem.
TEST_F(AssetScanTest, OfTwoFilesOfOneNameTheFirstInPathOrderWinsAndTheOtherIsAProblem) {
    ASSERT_FALSE(root.empty());
    write("assets/sprites/a-b/door.svg");
    write("assets/sprites/a/door.png");
    write("assets/sprites/z/door.svg");
    write("assets/sounds/door.wav");  // a sound of the same name is no clash

    const AssetCatalog catalog = AssetCatalog::scan(root / "assets");
    ASSERT_TRUE(catalog.spritePath("door"));
    EXPECT_EQ(*catalog.spritePath("door"), root / "assets/sprites/a/door.png");
    const fs::path kept = root / "assets/sprites/a/door.png";
    const std::vector<std::string> expected = {
        (root / "assets/sprites/a-b/door.svg").string() + ": resource name \"door\" is also " + kept.string(),
        (root / "assets/sprites/z/door.svg").string() + ": resource name \"door\" is also " + kept.string(),
    };
    EXPECT_EQ(catalog.problems(), expected);
    EXPECT_TRUE(catalog.hasSound("door"));
}

TEST_F(AssetScanTest, AMissingFolderGivesAnEmptyCatalog) {
    const AssetCatalog catalog = AssetCatalog::scan(root / "no such assets");
    EXPECT_TRUE(catalog.sprites().empty());
    EXPECT_TRUE(catalog.sounds().empty());
    EXPECT_TRUE(catalog.problems().empty());
}

}  // namespace
}  // namespace wr::testing
