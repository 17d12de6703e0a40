// Object paths as scripts and scene files write them: which objects a path names, which
// of them is shown, and the same through the engine across the kept objects.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/object_path.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

std::vector<std::string> paths(const std::vector<Object*>& objects) {
    std::vector<std::string> out;
    for (const Object* o : objects) out.push_back(o->path());
    return out;
}

// Two locks with a dial of one name each, the box's dial hidden; a dial outside both.
void buildLocks(Scene& scene) {
    Object& bar = scene.create("TopBar");
    scene.create("BtnHintOpen", &bar);
    for (const char* lock : {"objGK_door", "objGK_box"})
        scene.create("ButtonUB (0)", &scene.create("Dials", &scene.create(lock)));
    scene.all("ButtonUB (0)").back()->setShown(false);
    scene.create("ButtonUB (0)", &scene.create("Loose"));
}

struct PathCase {
    const char* path;
    std::vector<std::string> named;  // every object the path names, in tree order
    const char* firstShown;          // the first of them shown, or null
};

const PathCase kPaths[] = {
    {"BtnHintOpen", {"TopBar/BtnHintOpen"}, "TopBar/BtnHintOpen"},
    {"TopBar/BtnHintOpen", {"TopBar/BtnHintOpen"}, "TopBar/BtnHintOpen"},
    {"TopBar", {"TopBar"}, "TopBar"},
    {"ButtonUB (0)",
     {"objGK_door/Dials/ButtonUB (0)", "objGK_box/Dials/ButtonUB (0)", "Loose/ButtonUB (0)"},
     "objGK_door/Dials/ButtonUB (0)"},
    {"Dials/ButtonUB (0)", {"objGK_door/Dials/ButtonUB (0)", "objGK_box/Dials/ButtonUB (0)"},
     "objGK_door/Dials/ButtonUB (0)"},
    {"objGK_door/Dials/ButtonUB (0)", {"objGK_door/Dials/ButtonUB (0)"}, "objGK_door/Dials/ButtonUB (0)"},
    {"objGK_box/Dials/ButtonUB (0)", {"objGK_box/Dials/ButtonUB (0)"}, nullptr},  // hidden
    {"Loose/ButtonUB (0)", {"Loose/ButtonUB (0)"}, "Loose/ButtonUB (0)"},
    // A path names the nearest parents without a gap, nearest last, and a name is whole.
    {"objGK_door/ButtonUB (0)", {}, nullptr},
    {"Dials/objGK_door/ButtonUB (0)", {}, nullptr},
    {"ButtonUB", {}, nullptr},
    {"Nobody", {}, nullptr},
    {"TopBar/Nobody", {}, nullptr},
    // Not a path at all: an empty name somewhere, or none.
    {"", {}, nullptr},
    {"/TopBar/BtnHintOpen", {}, nullptr},
    {"TopBar/", {}, nullptr},
    {"TopBar//BtnHintOpen", {}, nullptr},
};

TEST(ObjectPath, APathNamesTheObjectsWhoseNearestParentsItGives) {
    Scene scene("Locks");
    buildLocks(scene);
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths(objectsAt(scene, c.path)), c.named);
        EXPECT_EQ(anyObjectAt(scene, c.path), !c.named.empty());
        const Object* shown = firstShownAt(scene, c.path);
        EXPECT_EQ(shown ? shown->path() : "none", c.firstShown ? c.firstShown : "none");
        std::vector<std::string> fitting;
        for (Object* o : scene.objects())
            if (isAtPath(*o, c.path)) fitting.push_back(o->path());
        EXPECT_EQ(fitting, c.named) << "isAtPath agrees with the lookups";
    }
    EXPECT_FALSE(isAtPath(scene.root(), "")) << "the root has no name to be named by";
}

TEST(ObjectPath, TheEngineLooksInTheSceneThenAmongTheObjectsKeptAcrossScenes) {
    MemoryHost host;
    Registry registry;
    Engine engine(registry, host.services());
    auto scene = std::make_unique<Scene>("Locks");
    buildLocks(*scene);
    Object& kept = scene->create("Kept");
    scene->create("ButtonUB (0)", &kept);
    engine.setScene(std::move(scene));
    engine.keepAcrossScenes(kept);
    EXPECT_EQ(paths(engine.findAll("ButtonUB (0)")),
              (std::vector<std::string>{"objGK_door/Dials/ButtonUB (0)", "objGK_box/Dials/ButtonUB (0)",
                                        "Loose/ButtonUB (0)", "Kept/ButtonUB (0)"}));
    EXPECT_EQ(paths(engine.findAll("Kept/ButtonUB (0)")), std::vector<std::string>{"Kept/ButtonUB (0)"});
    EXPECT_EQ(engine.findShown("Kept/ButtonUB (0)")->path(), "Kept/ButtonUB (0)");
    EXPECT_EQ(engine.findShown("ButtonUB (0)")->path(), "objGK_door/Dials/ButtonUB (0)");
    EXPECT_EQ(engine.findShown("objGK_box/Dials/ButtonUB (0)"), nullptr);
    EXPECT_TRUE(engine.findAll("Locks/Kept").empty()) << "a scene's name is no parent";
}

}  // namespace
}  // namespace wr
