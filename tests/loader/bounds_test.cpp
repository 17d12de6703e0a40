// The scene file's bounds: what no maker's scene comes near and a hostile file meets at
// once (copies upon copies of includes, trees deeper than any screen, more objects than
// a phone would draw) is refused at its line, with the bound named, and quickly.

#include <functional>

#include "../support/memory_scene_files.h"
#include "loader_fixture.h"

namespace wr::testing {
namespace {

using Limits = SceneFileLimits;

std::string objects(size_t count, const std::string& name = "Same") {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "[[object]]\nname = \"" + name + "\"\n";
    return text;
}

// A chain of COUNT objects L0, L1..., each the parent of the next; L<K> names its parent on line 3K + 3.
std::string chain(size_t count) {
    // The empty third line stands where the other objects have their parent, so that every object
    // is three lines long and the line sum holds from L0 on.
    std::string text = "[[object]]\nname = \"L0\"\n\n";
    for (size_t i = 1; i < count; ++i)
        text += "[[object]]\nname = \"L" + std::to_string(i) + "\"\nparent = \"L" + std::to_string(i - 1) + "\"\n";
    return text;
}

// Scene files held in memory, under the test asset folder (whose sprites they may use).
struct BoundsTest : LoaderTest {
    // Declared before memoryLoader, which is given its address: members are built in this order
    // and destroyed in reverse, so the files outlive the loader.
    MemorySceneFiles files;
    SceneLoader memoryLoader{registry, assets, &files};

    void add(const std::string& relative, std::string text) { files.add(assets.root() / relative, std::move(text)); }
    std::unique_ptr<Scene> loadMain() {
        // Without this the problems of an earlier load would stay in the list and could satisfy
        // told for a later one.
        errors.clear();
        return memoryLoader.load("Main", errors);
    }
    bool told(const std::string& where, const std::string& what) const {
        for (const auto& e : errors) {
            const size_t at = e.find(where);
            if (at != std::string::npos && e.find(what, at) != std::string::npos) return true;
        }
        return false;
    }
};

// Exactly the bound must load, and a shared name is no problem as long as nothing refers to it.
// The second half makes B refer to it, which is ambiguous.
TEST_F(LoaderTest, AsManyObjectsAsTheBoundAllowLoadEvenOfOneName) {
    auto scene = parse(objects(Limits::kObjects));
    ASSERT_NE(scene, nullptr) << joined(errors);
    EXPECT_EQ(scene->all("Same").size(), Limits::kObjects);
    // Problems about them name a few, not thousands.
    parse(objects(3000) + "[[object]]\nname = \"B\"\nparent = \"Same\"\n");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("names 3000 objects ("), std::string::npos) << errors.back();
    // Of the 3000 objects ten are spelled out and 3000 - 10 = 2990 are only counted, which keeps
    // the message under the 400 characters checked next.
    EXPECT_NE(errors.back().find(", and 2990 more)"), std::string::npos) << errors.back();
    EXPECT_LT(errors.back().size(), 400u);
}

TEST_F(LoaderTest, TreesNestAsDeepAsTheBoundAndNoDeeper) {
    // A chain of N objects ends in L<N-1>, so with the bound at 64 the deepest one is L63, and it
    // has to be the last object of the scene too.
    auto scene = parse(chain(Limits::kTreeDepth));
    ASSERT_NE(scene, nullptr) << joined(errors);
    EXPECT_EQ(scene->all("L" + std::to_string(Limits::kTreeDepth - 1)).front()->path().size(),
              scene->objects().back()->path().size());

    EXPECT_EQ(parse(chain(Limits::kTreeDepth + 1)), nullptr);
    const std::string line = std::to_string(3 * Limits::kTreeDepth + 3);
    ASSERT_EQ(errors.size(), 1u) << joined(errors);
    EXPECT_NE(
        errors[0].find("Snippet.toml:" + line + ": parent \"L63\" stands 64 levels deep; objects nest at most 64"),
        std::string::npos)
        << errors[0];

    // A chain far deeper, as a hostile file would have it: refused, built no deeper.
    EXPECT_EQ(parse(chain(19000)), nullptr);
    // How many problems such a chain gives is left open; it only has to be refused with at least
    // one.
    EXPECT_FALSE(errors.empty());
}

// Each case writes its files into the emptied memory store, loads Main and expects one message
// with the given place and words. The object bound is taken from its constant, but the other
// numbers are written out in the expected text and must be changed together with their limits.
TEST_F(BoundsTest, EachBoundIsToldAtTheLineThatPassesIt) {
    struct Case {
        const char* name;
        std::function<void(BoundsTest&)> write;
        const char* where;
        std::string what;
    };
    const std::string objectBound = std::to_string(Limits::kObjects);
    const Case cases[] = {
        {"one object more than the bound, split over includes",
         [](BoundsTest& t) {
             t.add("scenes/Main.toml",
                   "[[object]]\ninclude = \"half.toml\"\n[[object]]\ninclude = \"half.toml\"\n" + objects(1, "Last"));
             t.add("scenes/half.toml", objects(Limits::kObjects / 2));
         },
         "Main.toml:5: ", "a scene holds at most " + objectBound + " objects"},
        {"includes that double at each level",
         [](BoundsTest& t) {
             t.add("scenes/Main.toml", "[[object]]\ninclude = \"d1.toml\"\n");
             // d1 to d15 each include the next file twice, so file K would be read 2^(K-1) times
             // and the whole scene would take 65536 reads. No single file is large or deeply
             // nested; only the count of reads stops it. The case names no line, because where the
             // count runs out depends on the order of the walk.
             for (int i = 1; i < 16; ++i)
                 t.add("scenes/d" + std::to_string(i) + ".toml",
                       objects(1, "D" + std::to_string(i)) + "[[object]]\ninclude = \"d" + std::to_string(i + 1) +
                           ".toml\"\n[[object]]\ninclude = \"d" + std::to_string(i + 1) + ".toml\"\n");
             t.add("scenes/d16.toml", objects(1, "D16"));
         },
         ".toml:", "a scene reads at most 1000 files, an include counted each time; this include is one more"},
        {"includes nested one too deep",
         [](BoundsTest& t) {
             t.add("scenes/Main.toml", "[[object]]\ninclude = \"n1.toml\"\n");
             for (size_t i = 1; i <= Limits::kIncludeDepth; ++i)
                 t.add("scenes/n" + std::to_string(i) + ".toml",
                       "[[object]]\ninclude = \"n" + std::to_string(i + 1) + ".toml\"\n");
             t.add("scenes/n" + std::to_string(Limits::kIncludeDepth + 1) + ".toml", objects(1));
         },
         "n15.toml:2: ", "includes nest at most 16 files deep"},
        {"files larger together than the bound",
         [](BoundsTest& t) {
             const std::string comment = "# " + std::string(Limits::kBytes / 3, 'x') + "\n";
             t.add("scenes/Main.toml",
                   "[[object]]\ninclude = \"big.toml\"\n[[object]]\ninclude = \"big.toml\"\n"
                   "[[object]]\ninclude = \"big.toml\"\n");
             t.add("scenes/big.toml", comment + objects(1));
         },
         "Main.toml:6: ", "a scene's files come to at most 8388608 bytes together; this file goes past that"},
        {"a folder that leads back to itself",
         [](BoundsTest& t) {
             t.add("scenes/Main.toml", "[[object]]\ninclude = \"parts/a.toml\"\n");
             t.add("scenes/parts/a.toml", objects(1, "A") + "[[object]]\ninclude = \"loop/a.toml\"\n");
             // The link makes parts/loop/a.toml the same file as parts/a.toml, though every turn
             // through it gives a longer path. Comparing paths as written would not see the cycle.
             t.files.link(t.assets.root() / "scenes/parts/loop", t.assets.root() / "scenes/parts");
         },
         "a.toml:4: ", "include cycle: "},
        {"a folder that leads out of the asset folder",
         [](BoundsTest& t) {
             t.add("scenes/Main.toml", "[[object]]\ninclude = \"out/secret.toml\"\n");
             // The file really exists outside the folder and the include has no ".." in it, so
             // only following the link can show that it leaves.
             t.files.add(t.assets.root().parent_path() / "secret.toml", objects(1, "Secret"));
             t.files.link(t.assets.root() / "scenes/out", t.assets.root().parent_path());
         },
         "Main.toml:2: ", "include \"out/secret.toml\" leaves the asset folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases reuse names such as scenes/Main.toml, and a file left from the case before could
        // change the outcome.
        files.clear();
        c.write(*this);
        EXPECT_EQ(loadMain(), nullptr);
        EXPECT_TRUE(told(c.where, c.what)) << "expected " << c.where << c.what << "\ngot:" << joined(errors);
        // A refused scene must also stop early: a problem for every object or include past the
        // bound would flood the list.
        EXPECT_LT(errors.size(), 40u) << joined(errors);
    }
}

TEST_F(BoundsTest, AMakersSceneWellInsideTheBoundsLoads) {
    // Includes repeated and nested, a folder link that does not loop, a deep tree.
    add("scenes/Main.toml",
        "[[object]]\nname = \"Room\"\n[[object]]\ninclude = \"parts/lamp.toml\"\nparent = \"Room\"\n"
        "[[object]]\ninclude = \"parts/shade.toml\"\n[[object]]\ninclude = \"alias/shade.toml\"\n");
    // Under Room at level 1 the chain of 63 fills levels 2 to 64, so the include's parent counts
    // towards the depth and the tree ends exactly at the bound.
    add("scenes/parts/lamp.toml", chain(Limits::kTreeDepth - 1));
    add("scenes/parts/shade.toml", objects(3, "Shade"));
    // The alias opens shade.toml a second time, but beside the first include and not inside it, so
    // it is a repeat and no cycle.
    files.link(assets.root() / "scenes/alias", assets.root() / "scenes/parts");
    auto scene = loadMain();
    ASSERT_NE(scene, nullptr) << joined(errors);
    EXPECT_EQ(scene->all("Shade").size(), 6u);
    // Room, the 63 objects of the chain and twice 3 shades: 1 + 63 + 6 = 70, which is kTreeDepth +
    // 6.
    EXPECT_EQ(scene->objects().size(), Limits::kTreeDepth + 6);
}

}  // namespace
}  // namespace wr::testing
