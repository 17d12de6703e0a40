// Includes and the whole-folder check, over asset folders made for each test.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "loader_fixture.h"

namespace wr::testing {
namespace {

namespace fs = std::filesystem;

// A throw-away asset folder: ROOT/assets holds scenes/ and sprites/; ROOT itself holds
// what lies outside the asset folder.
struct FolderTest : ::testing::Test {
    // Tests write below this folder and not below its assets folder, so that they can also place
    // files an include must not reach.
    fs::path root;
    Registry registry;
    std::vector<std::string> errors;

    FolderTest() {
        registerEngineComponents(registry);
        registerGadget(registry);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run at the same time out of each
        // other's folders.
        root =
            fs::temp_directory_path() / ("wr_loader_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // Clears what a run that ended without its destructor may have left under the same name.
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "scenes");
    }
    ~FolderTest() override { fs::remove_all(root); }

    void write(const std::string& relative, const std::string& text) {
        // RELATIVE starts at root, so files for the loader need "assets/" in front. Missing
        // folders are made on the way.
        const fs::path file = root / relative;
        fs::create_directories(file.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before anything loads it.
        std::ofstream(file) << text;
    }
    std::unique_ptr<Scene> load(const std::string& sceneName) {
        // Scanned at each call because a test writes its files after the constructor has run.
        // Catalog and loader end with this function, while the scene goes on to the caller.
        AssetCatalog assets = AssetCatalog::scan(root / "assets");
        SceneLoader loader(registry, assets);
        errors.clear();
        return loader.load(sceneName, errors);
    }
    // Returns its problems and leaves errors alone; a test that wants to use told stores the
    // result there first.
    std::vector<std::string> checkAll() {
        AssetCatalog assets = AssetCatalog::scan(root / "assets");
        return SceneLoader(registry, assets).checkAll();
    }
    // Both parts must be in one message, WHAT at or after WHERE, so that a problem told at the
    // wrong line does not pass.
    bool told(const std::string& where, const std::string& what) const {
        for (const auto& e : errors) {
            const size_t at = e.find(where);
            if (at != std::string::npos && e.find(what, at) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(FolderTest, IncludesNestAndSpliceTheirObjectsUnderTheirParent) {
    write("assets/scenes/Main.toml", R"(
[[object]]
name = "Room"

[[object]]
include = "parts/a.toml"
parent = "Room"

[[object]]
name = "After"
)");
    write("assets/scenes/parts/a.toml", R"(
[[object]]
name = "A1"

[[object]]
include = "deeper/b.toml"

[[object]]
name = "A2"
parent = "A1"
)");
    // Each include starts from the folder of the file it stands in: "../c.toml" in parts/deeper is
    // parts/c.toml. Its parent B1 is an object of this file.
    write("assets/scenes/parts/deeper/b.toml", R"(
[[object]]
name = "B1"

[[object]]
include = "../c.toml"
parent = "B1"
)");
    write("assets/scenes/parts/c.toml", R"(
[[object]]
name = "C1"
)");
    auto scene = load("Main");
    ASSERT_NE(scene, nullptr) << joined(errors);
    std::vector<std::string> paths;
    for (Object* o : scene->objects()) paths.push_back(o->path());
    // Objects of an included file without a parent go under the include's parent, which is handed
    // on through the nested include: B1 stands under Room, two files up. The list follows the
    // tree, so A2 comes right after A1 although b.toml is included before it.
    EXPECT_EQ(paths, (std::vector<std::string>{"Room", "Room/A1", "Room/A1/A2", "Room/B1", "Room/B1/C1", "After"}));
}

TEST_F(FolderTest, IncludeCyclesAndEscapesAreToldAtTheInclude) {
    // The file exists, so the two includes that lead to it are refused for where it lies and not
    // because nothing is there.
    write("outside.toml", "[[object]]\nname = \"Outsider\"\n");
    write("assets/scenes/Main.toml", R"([[object]]
include = "parts/x.toml"
[[object]]
include = "../../outside.toml"
[[object]]
include = "parts/../../../outside.toml"
)");
    write("assets/scenes/parts/x.toml", R"([[object]]
name = "X"
[[object]]
include = "y.toml"
)");
    write("assets/scenes/parts/y.toml", R"([[object]]
include = "x.toml"
[[object]]
name = "Y"
colour = 2
)");
    EXPECT_EQ(load("Main"), nullptr);
    // The cycle is told where x.toml would be opened again, in y.toml, and not at Main's include
    // that started it. The message also gives the chain of files.
    EXPECT_TRUE(told("parts/y.toml:2: ", "include cycle: ")) << joined(errors);
    EXPECT_TRUE(told("parts/y.toml:2: ", "parts/x.toml -> ")) << joined(errors);
    EXPECT_TRUE(told("Main.toml:4: ", "leaves the asset folder")) << joined(errors);
    EXPECT_TRUE(told("Main.toml:6: ", "leaves the asset folder")) << joined(errors);
    // The included file's own problems are told at its own lines.
    EXPECT_TRUE(told("parts/y.toml:5: ", "unknown key \"colour\"")) << joined(errors);
    // Nothing of the outside file may show up in a message, not even the name of its object.
    for (const auto& e : errors) EXPECT_EQ(e.find("Outsider"), std::string::npos) << e;
}

TEST_F(FolderTest, IncludesAreComparedByTheFileTheyOpenNotByTheirText) {
    // parts/loop leads back to parts: every include through it is a new path to a.toml.
    write("assets/scenes/Main.toml", "[[object]]\ninclude = \"parts/a.toml\"\n[[object]]\ninclude = \"out/c.toml\"\n");
    write("assets/scenes/parts/a.toml", "[[object]]\nname = \"A\"\n[[object]]\ninclude = \"loop/a.toml\"\n");
    write("c.toml", "[[object]]\nname = \"Outsider\"\n");
    // A link's relative target counts from the folder the link is in, so "." is parts itself.
    fs::create_directory_symlink(".", root / "assets/scenes/parts/loop");
    // Through this link out/c.toml is the c.toml written to root, outside the assets folder, with
    // no ".." in the include to give it away.
    fs::create_directory_symlink(root, root / "assets/scenes/out");
    EXPECT_EQ(load("Main"), nullptr);
    EXPECT_TRUE(told("parts/a.toml:4: ", "include cycle: ")) << joined(errors);
    EXPECT_TRUE(told("Main.toml:4: ", "include \"out/c.toml\" leaves the asset folder")) << joined(errors);
    // One problem for each include: the loop is stopped at its first return and not followed
    // further.
    EXPECT_EQ(errors.size(), 2u) << joined(errors);
}

TEST_F(FolderTest, AnIncludesBadParentIsToldOnceAtTheInclude) {
    write("assets/scenes/Main.toml", R"([[object]]
include = "parts/two.toml"
parent = "Nowhere"
)");
    write("assets/scenes/parts/two.toml", "[[object]]\nname = \"P\"\n[[object]]\nname = \"Q\"\n");
    EXPECT_EQ(load("Main"), nullptr);
    ASSERT_EQ(errors.size(), 1u) << joined(errors);
    EXPECT_TRUE(told("Main.toml:3: ", "parent: no object \"Nowhere\"")) << joined(errors);
}

// Runs the whole-folder check over the assets kept with the tests, so a sprite or scene added
// there is checked without a change here.
TEST(CheckAll, TheTestAssetsPass) {
    Registry registry;
    registerEngineComponents(registry);
    registerGadget(registry);
    AssetCatalog assets = AssetCatalog::scan(WR_TEST_DIR "/assets");
    const auto problems = SceneLoader(registry, assets).checkAll();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(FolderTest, CheckAllNamesBadSpritesBrokenScenesAndTwiceUsedNames) {
    // A sprite that must pass: "mask" and "filter" appear only as a reference and an id, so a
    // plain search for these words would refuse it wrongly.
    write("assets/sprites/ok.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">\n"
          "  <rect width=\"10\" height=\"10\" fill=\"url(#mask)\" id=\"filter\"/>\n</svg>\n");
    write(
        "assets/sprites/words.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">\n  <text x=\"1\" y=\"5\">A</text>\n</svg>\n");
    write("assets/sprites/clipped.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">\n"
          "  <defs><clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath></defs>\n"
          "  <rect width=\"10\" height=\"10\" clip-path=\"url(#c)\"/>\n</svg>\n");
    // The filter is set inside a style attribute, with no filter element or attribute to find.
    write("assets/sprites/blurred.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">\n"
          "  <rect width=\"10\" height=\"10\" style=\"filter: blur(2px)\"/>\n</svg>\n");
    // Sprites are known by file name without their folder, so these two claim one name although
    // their paths differ.
    write("assets/sprites/a/twin.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>\n");
    write("assets/sprites/b/twin.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>\n");
    write("assets/scenes/Good.toml", "[[object]]\nname = \"A\"\nimage = { sprite = \"ok\" }\n");
    write("assets/scenes/Bad.toml", "[[object]]\nname = \"A\"\nimage = { sprite = \"gone\" }\n");
    write("assets/scenes/parts/piece.toml", "[[object]]\nname = \"A\"\nparent = \"NotHere\"\n");  // only included

    errors = checkAll();
    EXPECT_TRUE(told("words.svg:2: ", "uses <text>")) << joined(errors);
    EXPECT_TRUE(told("clipped.svg:2: ", "uses clip paths")) << joined(errors);
    EXPECT_TRUE(told("clipped.svg:3: ", "uses clip paths")) << joined(errors);
    EXPECT_TRUE(told("blurred.svg:2: ", "uses filters")) << joined(errors);
    EXPECT_TRUE(told("twin.svg", "resource name \"twin\" is also")) << joined(errors);
    EXPECT_TRUE(told("Bad.toml:3: ", "no sprite \"gone\"")) << joined(errors);
    for (const auto& e : errors) {
        EXPECT_EQ(e.find("ok.svg"), std::string::npos) << e;
        EXPECT_EQ(e.find("Good.toml"), std::string::npos) << e;
        // Its parent is missing from the file itself and could come from a scene that includes it,
        // so a file in a folder below scenes is not checked as a scene of its own.
        EXPECT_EQ(e.find("piece.toml"), std::string::npos) << e;
    }
    // One for words, two for clipped, one each for blurred, the twins and Bad: 1 + 2 + 1 + 1 + 1 =
    // 6. The exact count catches a problem told twice.
    EXPECT_EQ(errors.size(), 6u) << joined(errors);
}

}  // namespace
}  // namespace wr::testing
