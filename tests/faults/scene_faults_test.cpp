// Broken scene files beyond the loader's own table (tests/loader/problems_test.cpp): the
// inputs the fuzzer found, bytes a TOML parser trips on, includes that are no files, and
// resource paths in the game's own components. Each is refused with "FILE:LINE: ...".

#include <gtest/gtest.h>

#include <fstream>

#include "faults_support.h"
#include "game/components.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"

namespace wr::faults {
namespace {

// One row of the table: a scene that must fail to load, with the place and the reason its error
// has to give.
struct BrokenScene {
    std::string name;
    std::string text;   // assets/scenes/Main.toml
    // The colon and space at the end matter: "Main.toml:1: " is not found in "Main.toml:12: ", so
    // a wrong line number cannot pass as a prefix.
    std::string where;  // "Main.toml:LINE: "
    std::string what;   // part of the message
};

// Gives DEPTH arrays inside each other, all closed and on one line: nested(2) is "a = [[]]". As
// the brackets balance, only the depth is left to refuse.
std::string nested(int depth) { return "a = " + std::string(depth, '[') + std::string(depth, ']') + "\n"; }

// Lines in WHERE count from 1 at the start of TEXT, so adding a line to a scene moves the number
// its row expects. The row with the NUL byte passes its length, 24, because a string built from a
// bare literal would end at the NUL; change that text and the length must follow.
std::vector<BrokenScene> brokenScenes() {
    return {
        // Found by the fuzzer.
        {"a table header that opens on a comma", "[,", "Main.toml:1: ", "expected bare key"},
        {"kana in a table header", "[\xe3\x81\x97]\n", "Main.toml:1: ", "outside ASCII"},
        {"kana right after a number", "a = 1\xe3\x81\x97\n", "Main.toml:1: ", "outside ASCII"},
        // Bytes.
        {"text left without quotes", "[[object]]\nname = \"A\"\ntext = { value = \xe3\x81\xa4\xe3\x81\x8b\xe3\x81\x86 }\n",
         "Main.toml:3: ", "write text in quotes"},
        {"a NUL byte in a string", std::string("[[object]]\nname = \"A\0B\"\n", 24), "Main.toml:2: ", "control characters"},
        {"bytes that are not UTF-8", "[[object]]\nname = \"\xff\xfe\"\n", "Main.toml:2: ", "invalid utf-8"},
        {"arrays nested past the parser's limit", nested(2000), "Main.toml:1: ", "nest"},
        {"inline tables nested past the parser's limit",
         [] {
             std::string t = "a = ";
             for (int i = 0; i < 2000; ++i) t += "{ b = ";
             t += "1";
             for (int i = 0; i < 2000; ++i) t += " }";
             return t + "\n";
         }(),
         "Main.toml:1: ", "nest"},
        // Includes that are no file of the asset folder.
        {"an include that names a folder", "[[object]]\ninclude = \"parts\"\n", "Main.toml:2: ",
         "cannot read the included file"},
        {"a file that includes itself", "[[object]]\nname = \"A\"\n[[object]]\ninclude = \"Main.toml\"\n",
         "Main.toml:4: ", "include cycle"},
        {"a NUL in an include path", "[[object]]\ninclude = \"../../outside.toml\\u0000/../parts/x.toml\"\n",
         "Main.toml:2: ", "include"},
        {"an include through the user's home", "[[object]]\ninclude = \"~/outside.toml\"\n", "Main.toml:2: ",
         "cannot read the included file"},
        // Resources of the game's components named by paths.
        {"a sound named by a path",
         "[[object]]\nname = \"GameManager\"\n[[object.component]]\ntype = \"ItemAction\"\nseItemGet = \"../sounds/x\"\n",
         "Main.toml:5: ", "is a path"},
        {"a sprite named by a Windows path",
         "[[object]]\nname = \"ScriptObject\"\n[[object.component]]\ntype = \"ItemInfoAction\"\n"
         "sprItem_boo = \"..\\\\sprites\\\\x\"\n",
         "Main.toml:5: ", "is a path"},
        {"an animator frame named by an absolute path",
         "[[object]]\nname = \"A\"\nimage = {}\n[object.animator]\ndefault = \"s\"\n[[object.animator.state]]\n"
         "name = \"s\"\nsprites = [[0.0, \"/etc/passwd\"]]\n",
         "Main.toml:8: ", "is a path"},
        // Kinds and names in the game's components.
        {"a placement number written as text",
         "[[object]]\nname = \"B\"\non_tap = [{ type = \"ItemAction\", op = \"ItemSet\", arg = \"3\" }]\n"
         "[[object]]\nname = \"GameManager\"\n[[object.component]]\ntype = \"ItemAction\"\n",
         "Main.toml:3: ", "ItemAction.ItemSet takes an integer"},
        {"an integer past 64 bits", "[[object]]\nname = \"B\"\non_tap = [{ type = \"ItemAction\", op = \"ItemSet\", "
                                    "arg = 99999999999999999999 }]\n",
         "Main.toml:3: ", "Error while parsing"},
    };
}

// The folder and the registry are set up anew for each test, while the cases inside one test share
// them.
struct SceneFaultsTest : ::testing::Test {
    ScratchFolder scratch;
    // Built from scratch.path, so it must stay declared after scratch: members are initialised in
    // the order of declaration.
    fs::path assets = scratch.path / "assets";
    Registry registry;
    std::vector<std::string> errors;

    SceneFaultsTest() {
        registerGameComponents(registry);
        // The parts folder has to exist for the row that includes "parts" to meet a real folder
        // rather than a missing name.
        fs::create_directories(assets / "scenes" / "parts");
        fs::create_directories(assets / "sprites");
        // Lies beside assets, which is where "../../outside.toml" leads from assets/scenes. The
        // object's name is the mark the test looks for in the errors.
        writeBytes(scratch.path / "outside.toml", "[[object]]\nname = \"Outsider\"\n");
    }
    // Each call overwrites Main.toml and scans the assets again.
    std::unique_ptr<Scene> load(const std::string& text) {
        writeBytes(assets / "scenes" / "Main.toml", text);
        AssetCatalog catalog = AssetCatalog::scan(assets);
        SceneLoader loader(registry, catalog);
        // Without this, a message left by the case before could satisfy the next one.
        errors.clear();
        return loader.load("Main", errors);
    }
    std::string all() const {
        std::string out;
        for (const auto& e : errors) out += "\n  " + e;
        return out;
    }
};

TEST_F(SceneFaultsTest, EachBrokenFileIsRefusedWithTheLineToFix) {
    for (const BrokenScene& b : brokenScenes()) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(load(b.text), nullptr);
        bool told = false;
        for (const auto& e : errors) {
            const size_t at = e.find(b.where);
            // Both parts must stand in the same message, the reason after the place; other errors
            // beside it do no harm.
            told = told || (at != std::string::npos && e.find(b.what, at) != std::string::npos);
        }
        EXPECT_TRUE(told) << "expected " << b.where << "... " << b.what << "\ngot:" << all();
        for (const auto& e : errors) EXPECT_EQ(e.find("Outsider"), std::string::npos) << e;
    }
}

// The check that keeps text outside ASCII out of the parser's way leaves it alone where
// TOML allows it.
TEST_F(SceneFaultsTest, TextOutsideAsciiStillLoadsInStringsCommentsAndAfterAByteOrderMark) {
    const std::string kana = "\xe3\x81\x97\xe3\x81\x8b";  // "しか"
    // Puts the kana where a scan that loses track of quotes would go wrong: after two quotes
    // inside a multi-line string, which then ends in four quotes (one of text, three that close),
    // and after an escaped quote.
    auto scene = load("\xef\xbb\xbf# " + kana + "\n[[object]]\nname = \"" + kana + "\"  # " + kana +
                      "\n[[object]]\nname = 'B" + kana + "'\ntext = { value = \"\"\"\n" + kana + "\"\"" + kana +
                      "\"\"\"\" }\n[[object]]\nname = '''C\n" + kana + "'''\n[[object]]\nname = \"D\\\"" + kana +
                      "\"\n");
    // Stops the test here on null, since the next line dereferences the scene.
    ASSERT_NE(scene, nullptr) << all();
    // Only the first object is named by the kana alone; the other names put B, C and a line break,
    // or D and a quote before it.
    EXPECT_EQ(scene->all(kana).size(), 1u);
}

}  // namespace
}  // namespace wr::faults
