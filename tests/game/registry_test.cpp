// The registry self-check: every registered type is whole and consistent, the execution
// order names real types, and every shipped scene file and sprite passes the loader.

#include <gtest/gtest.h>

#include <set>

#include "game/components.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"

namespace wr {
namespace {

// Each registered type is instantiated once, and its field and operation tables are checked
// against that instance. The list of names up front catches a type that was never registered,
// which the loop over registry.types() could not notice.
TEST(Registry, EveryTypeIsWholeAndItsNamesAreUnique) {
    Registry registry;
    registerGameComponents(registry);
    for (const char* expected : {"ItemList", "ItemAction", "ItemInfoAction", "ChangeAction", "ChangeActionF",
                                 "FocusAction", "gingerman", "GimmickAction", "HintAction", "AdRewardManagement",
                                 "AdManagement", "AdManagement2", "AdMobInit", "AdInterManagement", "ReviewManager",
                                 "TitleAction", "MenuAction", "EndAction", "SocialC", "SafeAreaBounds", "LoadAction",
                                 "AniChange", "EventSystem", "UiActions"})
        EXPECT_TRUE(registry.find(expected)) << expected << " is not registered";
    for (auto& [name, type] : registry.types()) {
        // A null instance ends the test here, because the name check and every field address below
        // dereference it.
        auto made = type.instantiate();
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(made->typeName(), name);
        // Fields and operations are collected in separate sets, so a field and an operation of one
        // type may share a name, but two fields or two operations may not.
        std::set<std::string> fields, ops;
        for (auto& f : type.fields) {
            EXPECT_TRUE(fields.insert(f.name).second) << name << "." << f.name << " is declared twice";
            EXPECT_FALSE(f.doc.empty()) << name << "." << f.name << " has no description";
            // The address is worked out inside the instance just made, so this shows that the
            // field leads to real storage and is not just a name in the table.
            EXPECT_NE(f.address(*made), nullptr) << name << "." << f.name;
        }
        for (auto& o : type.operations) {
            EXPECT_TRUE(ops.insert(o.name).second) << name << "." << o.name << " is declared twice";
            EXPECT_FALSE(o.doc.empty()) << name << "." << o.name << " has no description";
        }
    }
}

TEST(Registry, TheExecutionOrderNamesOnlyRegisteredTypes) {
    Registry registry;
    registerGameComponents(registry);
    for (auto& [name, order] : executionOrder()) EXPECT_TRUE(registry.find(name)) << name;
    // The bar before every restore, the door lock after the item restore.
    EXPECT_LT(registry.find("ItemList")->executionOrder, registry.find("ItemAction")->executionOrder);
    // Lower numbers run first, and the comparisons are strict: two types with equal numbers fail
    // here, since a tie promises no order.
    EXPECT_LT(registry.find("ItemList")->executionOrder, registry.find("LoadAction")->executionOrder);
    EXPECT_GT(registry.find("GimmickAction")->executionOrder, registry.find("ItemAction")->executionOrder);
}

TEST(ShippedScenes, EverySceneFileAndSpriteChecksOut) {
    Registry registry;
    registerGameComponents(registry);
    const AssetCatalog assets = AssetCatalog::scan(WR_SOURCE_DIR "/assets");
    SceneLoader loader(registry, assets);
    // Each problem becomes its own non-fatal failure, so one run lists all that checkAll reports
    // and still goes on to load the three scenes.
    for (const std::string& problem : loader.checkAll()) ADD_FAILURE() << problem;
    for (const char* scene : {"TitleScene", "GameScene", "EndScene"}) {
        std::vector<std::string> errors;
        EXPECT_TRUE(loader.load(scene, errors)) << scene;
    }
}

}  // namespace
}  // namespace wr
