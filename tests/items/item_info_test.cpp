// The detail view and its two combinations, and a short stretch of play through taps
// followed by a restart of the scene.

#include <gtest/gtest.h>

#include "items_fixture.h"

namespace wr::test {
namespace {

using Lines = std::vector<std::string>;
using Stores = std::map<std::string, int32_t>;

// The picture that an empty slot shows, used to fill the expected bar up to its four slots.
constexpr const char* kBox = "item_box";

// One use of a tool on the item in the detail view. Empty "stores" goes with a null label and hint
// button: the test then expects no save, no sound and an unchanged label.
struct Combination {
    const char* what;
    std::vector<const char*> bar;
    int pictured;       // slot whose detail view is opened, -1: picture set by hand
    const char* picture;  // when set by hand
    int tool;           // slot selected for the use, -1: nothing selected
    Lines barAfter;
    int selectedAfter;
    Stores stores;      // empty: the use does nothing
    const char* label;
    const char* hintButton;
    const char* pictureAfter;
};

// The roles are not interchangeable: scissors on the pictured broom work, the broom on the
// pictured scissors does not. In the first row slots 1 and 2 are emptied and refilled with the two
// products, while the wand keeps slot 0. The third row shows that the target is taken from the
// picture, since the broom is not in the bar yet is still stored as used.
const Combination kCombinations[] = {
    {"scissors on the broom",
     {"item_wand01", "item_hoki01", "item_sissor01"}, 1, nullptr, 2,
     {"item_wand01", "item_taba01", "item_boo01", kBox}, 2,
     {{"item_hoki01", -1}, {"item_sissor01", -1}, {"item_taba01", 1}, {"item_boo01", 1}}, "14", "objBtnHint14",
     "sprItem_boo"},
    {"the stick on the brush",
     {"item_boo01", "item_brash01"}, 1, nullptr, 0,
     {"item_deckbrash01", kBox, kBox, kBox}, 0,
     {{"item_brash01", -1}, {"item_boo01", -1}, {"item_deckbrash01", 1}}, "16", "objBtnHint16", "sprItem_deckbrash"},
    {"the broom pictured but gone from the bar", {"item_sissor01"}, -1, "item_hoki01", 0,
     {"item_taba01", "item_boo01", kBox, kBox}, 1,
     {{"item_hoki01", -1}, {"item_sissor01", -1}, {"item_taba01", 1}, {"item_boo01", 1}}, "14", "objBtnHint14",
     "sprItem_boo"},
    {"scissors on themselves", {"item_hoki01", "item_sissor01"}, 1, nullptr, 1,
     {"item_hoki01", "item_sissor01", kBox, kBox}, 1, {}, nullptr, nullptr, "item_sissor01"},
    {"the broom on the scissors", {"item_hoki01", "item_sissor01"}, 1, nullptr, 0,
     {"item_hoki01", "item_sissor01", kBox, kBox}, 0, {}, nullptr, nullptr, "item_sissor01"},
    {"a tool with no use", {"item_hoki01", "item_wand01"}, 0, nullptr, 1,
     {"item_hoki01", "item_wand01", kBox, kBox}, 1, {}, nullptr, nullptr, "item_hoki01"},
    {"nothing selected", {"item_hoki01", "item_sissor01"}, 0, nullptr, -1,
     {"item_hoki01", "item_sissor01", kBox, kBox}, -1, {}, nullptr, nullptr, "item_hoki01"},
};

TEST(Combination, UsesTheSelectedToolOnThePicturedTarget) {
    for (const Combination& c : kCombinations) {
        SCOPED_TRACE(c.what);
        ItemsFixture f;
        f.build(4, 0);
        f.begin();
        for (const char* item : c.bar) f.bar->add(item);
        if (c.pictured >= 0) {
            // A tap on an unselected slot selects it, and a tap on the selected one opens its
            // detail view. Adding selects the last item, so the brush in slot 1 needs one tap,
            // while the broom in the first row needs two.
            if (f.bar->selectedItemId != c.pictured) f.tapSlot(c.pictured);
            f.tapSlot(c.pictured);
        } else {
            f.object("imgItem").setSprite(Sprite{c.picture});
        }
        // The tap is skipped when the tool is already selected, because it would open the tool's
        // own detail view and replace the pictured target.
        if (c.tool >= 0 && c.tool != f.bar->selectedItemId) f.tapSlot(c.tool);
        if (c.tool < 0) f.bar->selectedItemId = -1;
        // The marker and the label are reset after the taps, so that what they show later comes
        // from UseItem alone.
        f.setShown("objHintUpdate", false);
        f.object("txtHintNo").setText("1");
        const int saves = f.host.store.saves;

        f.info->UseItem();

        EXPECT_EQ(f.barSprites(), c.barAfter);
        EXPECT_EQ(f.bar->selectedItemId, c.selectedAfter);
        EXPECT_EQ(f.host.store.saved(), c.stores);
        // A combination writes up to four values but saves once, so the used items and their
        // products are kept together.
        EXPECT_EQ(f.host.store.saves, saves + (c.stores.empty() ? 0 : 1));
        EXPECT_EQ(f.object("imgItem").image()->sprite.name, c.pictureAfter);
        EXPECT_EQ(f.object("txtHintNo").text()->value, c.label ? c.label : "1");
        EXPECT_EQ(f.shown("objHintUpdate"), c.label != nullptr);
        if (c.hintButton) {
            EXPECT_TRUE(f.shown(c.hintButton));
        }
        EXPECT_EQ(f.host.audio.played(), c.label ? Lines{"seItemGet"} : Lines{});
    }
}

// Opening the panel twice must not call for two closes, and closing it when it is already closed
// must do nothing.
TEST(DetailView, OpensClosesAndShowsTheEnding) {
    ItemsFixture f;
    f.build();
    f.setShown("objPanelItem", false);
    f.setShown("objPanelEnd", false);
    f.begin();
    // The slot's picture is set directly, without going through the bar, because the detail view
    // copies whatever the given slot shows.
    f.slots[0]->setSprite(Sprite{"item_key01"});
    f.info->OpenPanelItem(f.slots[0]->shared_from_this());
    EXPECT_TRUE(f.shown("objPanelItem"));
    EXPECT_EQ(f.object("imgItem").image()->sprite.name, "item_key01");
    f.info->OpenPanelItem(f.slots[0]->shared_from_this());
    f.info->ClosePanelItem();
    EXPECT_FALSE(f.shown("objPanelItem"));
    f.info->ClosePanelItem();
    EXPECT_FALSE(f.shown("objPanelItem"));
    f.info->EndOpen();
    EXPECT_TRUE(f.shown("objPanelEnd"));
}

// preItemNo is static, so it outlives the scene's objects: building the scene again keeps 1, and
// appStarted puts it back to 0. Tests that run in one process share the value, so the tap sets it
// before it is checked.
TEST(DetailView, TheLastOpenedSlotIsForgottenOnlyWhenTheAppStarts) {
    ItemsFixture f;
    f.build();
    f.begin();
    f.bar->add("item_wand01");
    f.bar->add("item_hoki01");
    f.tapSlot(1);
    EXPECT_EQ(ItemInfoAction::preItemNo, 1);
    f.build();
    f.begin();
    EXPECT_EQ(ItemInfoAction::preItemNo, 1);
    f.registry.appStarted();
    EXPECT_EQ(ItemInfoAction::preItemNo, 0);
}

// Picks the broom and the scissors up, combines them through the bar and the use
// button, then starts the scene again over the saved progress.
TEST(Play, PickUpCombineAndRestart) {
    ItemsFixture f;
    // Run twice on the same fixture, whose store is kept in between. Everything except the two
    // pickup buttons is hidden before begin, so whatever else is visible afterwards was restored
    // from the store.
    auto layOut = [&f] {
        f.build();
        f.setAllShown(false);
        for (const char* pickup : {"objBtnGet_hoki01", "objBtnGet_sissor01"}) f.setShown(pickup, true);
        f.bindTap("objBtnGet_hoki01", "ItemAction", "GetItemName", "item_hoki01", "GameManager");
        f.bindTap("objBtnGet_sissor01", "ItemAction", "GetItemName", "item_sissor01", "GameManager");
        f.bindTap("ButtonUse", "ItemInfoAction", "UseItem", "", "ScriptObject");
        f.begin();
    };
    layOut();
    f.press("objBtnGet_hoki01");
    f.press("objBtnGet_sissor01");
    EXPECT_EQ(f.barSprites()[0], "item_hoki01");
    EXPECT_EQ(f.barSprites()[1], "item_sissor01");
    EXPECT_FALSE(f.shown("objBtnGet_hoki01"));
    EXPECT_EQ(f.object("txtHintNo").text()->value, "13");

    f.tapSlot(0);  // select the broom
    f.tapSlot(0);  // and look at it
    EXPECT_TRUE(f.shown("objPanelItem"));
    // One tap is enough: it moves the selection to the scissors and leaves the broom pictured. A
    // second tap would picture the scissors instead.
    f.tapSlot(1);  // pick the scissors as the tool
    f.press("ButtonUse");
    EXPECT_EQ(f.barSprites()[0], "item_taba01");
    EXPECT_EQ(f.barSprites()[1], "item_boo01");
    EXPECT_EQ(f.bar->selectedItemId, 1);
    EXPECT_EQ(f.object("txtHintNo").text()->value, "14");
    EXPECT_EQ(f.host.store.saved(),
              (Stores{{"item_hoki01", -1}, {"item_sissor01", -1}, {"item_taba01", 1}, {"item_boo01", 1}}));

    layOut();
    // The restored order differs from the one in play: the combination left item_taba01 in slot 0,
    // but after the restart item_boo01 comes first. The selection falls on slot 1, the last one
    // filled.
    EXPECT_EQ(f.barSprites()[0], "item_boo01");
    EXPECT_EQ(f.barSprites()[1], "item_taba01");
    EXPECT_EQ(f.bar->selectedItemId, 1);
    // The layout shows both buttons, so finding them hidden proves that a stored -1 counts as
    // taken, just as 1 does.
    EXPECT_FALSE(f.shown("objBtnGet_hoki01"));
    EXPECT_FALSE(f.shown("objBtnGet_sissor01"));
    // Hints 12 and 13 belong to the two pickups and 14 to the combination. All three return,
    // although the broom and the scissors are used up by now.
    for (const char* hint : {"objBtnHint12", "objBtnHint13", "objBtnHint14"}) EXPECT_TRUE(f.shown(hint)) << hint;
    EXPECT_TRUE(f.shown("objImgUP_broom02"));
}

}  // namespace
}  // namespace wr::test
