// --check-scenes and the sprites that code shows by name: those a component type
// declares (the items it can put into the bar) and the sprite arguments of bindings
// (the item a pickup button hands out). No scene file names them where the loader
// would look, so without this check a missing picture only shows as a blank slot.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "loader_fixture.h"

namespace wr::testing {
namespace {

namespace fs = std::filesystem;

struct Shelf : Component {
    void Take(std::string item) { (void)item; }
    void Say(std::string line) { (void)line; }
};

constexpr const char* kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"/>\n";

struct SpritesShownCase {
    const char* name;
    std::vector<std::string> sprites;  // under assets/sprites
    const char* scene;                 // assets/scenes/Room.toml
    std::vector<std::string> named;    // the sprite each problem names, in order; none: the scene passes
};

const SpritesShownCase kCases[] = {
    {.name = "every sprite there",
     .sprites = {"book", "lamp"},
     .scene = "[[object]]\nname = \"Shelf\"\n[[object.component]]\ntype = \"Shelf\"\n"
              "[[object]]\nname = \"Pickup\"\non_tap = [{ type = \"Shelf\", op = \"Take\", arg = \"lamp\", target = \"Shelf\" }]\n",
     .named = {}},
    {.name = "a sprite the type shows is missing",
     .sprites = {"lamp"},
     .scene = "[[object]]\nname = \"Shelf\"\n[[object.component]]\ntype = \"Shelf\"\n",
     .named = {"book"}},
    {.name = "a binding hands out an item without a sprite",
     .sprites = {"book", "lamp"},
     .scene = "[[object]]\nname = \"Shelf\"\n[[object.component]]\ntype = \"Shelf\"\n"
              "[[object]]\nname = \"Pickup\"\non_tap = [{ type = \"Shelf\", op = \"Take\", arg = \"candle\", target = \"Shelf\" }]\n",
     .named = {"candle"}},
    {.name = "a string argument that is no sprite name",
     .sprites = {"book", "lamp"},
     .scene = "[[object]]\nname = \"Shelf\"\n[[object.component]]\ntype = \"Shelf\"\n"
              "[[object]]\nname = \"Talk\"\non_tap = [{ type = \"Shelf\", op = \"Say\", arg = \"hello\", target = \"Shelf\" }]\n",
     .named = {}},
    {.name = "no scene carries the type",
     .sprites = {},
     .scene = "[[object]]\nname = \"Empty\"\n",
     .named = {}},
};

TEST(SpritesShown, CheckScenesRefusesAComponentOrBindingThatCanShowAMissingSpriteAndNamesIt) {
    Registry registry;
    registerEngineComponents(registry);
    registry.add<Shelf>("Shelf")
        .spriteOp("Take", &Shelf::Take, "puts an item on the shelf")
        .op("Say", &Shelf::Say, "says a line")
        .showsSprites({"book", "lamp", "book"});
    for (const SpritesShownCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path root = fs::temp_directory_path() / ("wr_sprites_shown_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "sprites");
        for (const std::string& sprite : c.sprites) std::ofstream(root / "sprites" / (sprite + ".svg")) << kSvg;
        std::ofstream(root / "scenes" / "Room.toml") << c.scene;

        AssetCatalog assets = AssetCatalog::scan(root);
        const std::vector<std::string> problems = SceneLoader(registry, assets).checkAll();
        ASSERT_EQ(problems.size(), c.named.size()) << joined(problems);
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find("Room.toml: "), std::string::npos) << problems[i];
            EXPECT_NE(problems[i].find("\"" + c.named[i] + "\""), std::string::npos) << problems[i];
        }
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace wr::testing
