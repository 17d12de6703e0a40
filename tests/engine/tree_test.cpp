// The scene tree itself: the index by name in tree order however the tree was put
// together, and trees far deeper than any scene file may make, which must cost no stack.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/scene.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

std::vector<std::string> paths(const std::vector<Object*>& objects) {
    std::vector<std::string> out;
    for (Object* o : objects) out.push_back(o->path());
    return out;
}

std::vector<Object*> named(const Scene& scene, const std::string& name) {
    std::vector<Object*> out;
    for (Object* o : scene.objects())
        if (o->name() == name) out.push_back(o);
    return out;
}

TEST(SceneIndex, ObjectsOfOneNameAreListedInTreeOrderHoweverTheyWereAdded) {
    Scene scene("Tree");
    Object& a = scene.create("A");
    Object& b = scene.create("B");
    scene.create("X", &b);
    scene.create("X", &a);  // added later, comes earlier
    Object& a1 = scene.create("A1", &a);
    scene.create("X");                          // after B
    scene.create("X", &a1);                     // deep under A, after A/X
    scene.create("X", &scene.create("X", &b));  // B/X/X, after B's first X
    // A subtree made apart and attached whole under A, after A/A1.
    auto loose = std::make_shared<Object>("X");
    loose->addChild(std::make_shared<Object>("X"));
    loose->addChild(std::make_shared<Object>("Y")).addChild(std::make_shared<Object>("X"));
    a.addChild(loose);
    EXPECT_EQ(scene.all("X").size(), 9u);
    EXPECT_EQ(paths(scene.all("X")), paths(named(scene, "X")));
    EXPECT_EQ(scene.all("X").front()->path(), "A/X");
    EXPECT_EQ(scene.all("X").back()->path(), "X");
}

TEST(SceneIndex, ManyObjectsOfOneNameAreIndexedAsTheyCome) {
    // The game's scenes hold hundreds of objects; a scene file may hold up to 20,000, all
    // of one name, each added to the front of the tree's order.
    Scene scene("Many");
    Object& late = scene.create("Late");
    Object& early = scene.create("Early");
    for (int i = 0; i < 20000; ++i) scene.create("Same", i % 2 ? &early : &late);
    const auto& list = scene.all("Same");
    ASSERT_EQ(list.size(), 20000u);
    EXPECT_EQ(list.front()->parent(), &late);
    EXPECT_EQ(list[9999]->parent(), &late);
    EXPECT_EQ(list[10000]->parent(), &early);
    EXPECT_EQ(paths(list), paths(named(scene, "Same")));
}

TEST(SceneTree, AChainFarDeeperThanAnySceneIsLaidOutHiddenMovedAndDestroyed) {
    // Deep enough that one stack frame for each level would overflow the stack.
    constexpr int kDepth = 200000;
    MemoryHost host;
    Registry registry;
    Engine engine(registry, host.services());
    auto scene = std::make_unique<Scene>("Deep");
    Object* parent = nullptr;
    for (int i = 0; i < kDepth; ++i) {
        Object& o = scene->create(i + 1 == kDepth ? "Bottom" : "Link", parent);
        o.rect().anchorMin = Vec2{0, 0};
        o.rect().anchorMax = Vec2{1, 1};
        o.rect().size = Vec2{0, 0};
        parent = &o;
    }
    ASSERT_EQ(scene->all("Link").size(), size_t(kDepth - 1));
    Object* bottom = scene->findShown("Bottom");
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->layoutRect(), (Rect{0, 0, scene->canvasSize().x, scene->canvasSize().y}));
    Object& top = *scene->root().children().front();
    top.setShown(false);
    EXPECT_FALSE(bottom->shownInScene());
    top.setShown(true);

    // Kept across scenes: out of one index, into the other, whole.
    engine.keepAcrossScenes(top);
    EXPECT_TRUE(scene->all("Bottom").empty());
    EXPECT_EQ(engine.persistentScene().all("Bottom").size(), 1u);
    engine.remove(top);
    // And a second chain that dies with its scene.
    parent = nullptr;
    for (int i = 0; i < kDepth; ++i) parent = &scene->create("Link", parent);
    scene.reset();
}

}  // namespace
}  // namespace wr
