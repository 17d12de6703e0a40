// Pickups, placements and taps: each row's effect on the scene, the store, the bar,
// the hint label and the sounds, checked against what the room should show.

#include <gtest/gtest.h>

#include "items_fixture.h"

namespace wr::test {
namespace {

using Names = std::set<std::string>;
using Lines = std::vector<std::string>;
using Stores = std::map<std::string, int32_t>;

// Pads a one-digit number to two digits to match the object names: 5 gives objBtnHint05 and 12
// gives objBtnHint12.
std::string hintButton(int hint) { return std::string("objBtnHint") + (hint < 10 ? "0" : "") + std::to_string(hint); }

// Prepares every object the step should show as hidden and every one it should hide
// as shown, over a room where everything else is shown or hidden (BASELINE). Run with
// both baselines, a change to any other object shows up in the changes.
void prepare(ItemsFixture& f, bool baseline, const Names& show, const Names& hide) {
    // The baseline has to come first, since it sets every object and would overwrite the
    // exceptions made below.
    f.setAllShown(baseline);
    for (auto& name : show) f.setShown(name, false);
    for (auto& name : hide) f.setShown(name, true);
}

// One expected pickup. The two name sets are compared for equality, so a row must list every
// object of its own that changes; the item panel and the hint objects are added by the test.
struct Pickup {
    const char* key;
    Names hide;
    Names show;
    int hint;  // 0: none
};

// A hint of 0 means that the label and the hint buttons stay as they were. The last two rows have
// empty sets, and the test uses that to expect a different log line.
const Pickup kPickups[] = {
    {"item_backet01", {"objBtnGet_backet01"}, {"objImgUP_backet02", "objImgBG0_02"}, 2},
    {"item_flask01", {"objBtnGet_flask01"}, {"objImgUP_flask02", "objImgBG3_02"}, 3},
    {"item_okasi01", {"objBtnGet_okasi01"}, {"objImgUP_nabe06"}, 6},
    {"item_skal01", {"objBtnTap_okasi", "objBtnGet_skal01"}, {"objImgUP_pump04"}, 8},
    {"item_apple01", {"objBtnGet_apple01"}, {"objImgUP_bone03"}, 9},
    {"item_hoki01", {"objBtnGet_hoki01"}, {"objImgUP_broom02", "objImgBG3_03"}, 12},
    {"item_sissor01", {"objBtnGet_sissor01"}, {"objImgUP_sissor02"}, 13},
    {"item_brash01", {"objBtnGet_brash01"}, {"objImgUP_brash02", "objImgBG2_2_02"}, 15},
    {"item_wand01", {"objBtnGet_wand01"}, {"objImgUP_wand02"}, 17},
    {"item_backet03", {"objBtnGet_backet03"}, {"objImgUP_backet05", "objImgBG0_02"}, 19},
    {"item_apple02", {"objBtnGet_apple02"}, {"objImgUP_mirror04", "objImgBG0_03"}, 0},
    {"item_apple03", {"objBtnGet_apple03", "objImgUP_snake02", "objImgUP_snake03"}, {}, 23},
    {"item_rose01", {"objBtnGet_rose01"}, {"objImgUP_rose03", "objImgBG1_02"}, 25},
    {"item_madosho01", {"objBtnGet_madosho01"}, {"objImgUP_plant03"}, 27},
    {"item_gingerman01", {"objBtnGet_gingerman01"}, {"objImgUP_freez03"}, 30},
    {"item_key01", {"objBtnGet_key01"}, {"objImgUP_cat03"}, 0},
    // Handed out by placements: no scene change of their own.
    {"item_backet02", {}, {}, 0},
    {"item_skalobj01", {}, {}, 0},
};

// Each row runs twice in a new fixture, once over a hidden room and once over a shown one. An
// object shown by mistake is noticed in the first run, and one hidden by mistake in the second.
TEST(Pickup, EveryRowChangesItsObjectsAndTakesTheItem) {
    for (const Pickup& p : kPickups) {
        for (bool baseline : {false, true}) {
            SCOPED_TRACE(std::string(p.key) + (baseline ? " over a shown room" : " over a hidden room"));
            ItemsFixture f;
            f.build();
            f.begin();
            Names show = p.show;
            show.insert("objPanelItem");
            // For a pickup the marker objHintUpdate appears within the same call, together with
            // the hint button. Placements show it 1.5 seconds later, so the two tables treat it
            // differently.
            if (p.hint) show.insert({hintButton(p.hint), "objHintUpdate"});
            prepare(f, baseline, show, p.hide);
            // No row uses hint 1, so a label that still reads "1" proves that a pickup without a
            // hint left it alone.
            f.object("txtHintNo").setText("1");
            const auto before = f.snapshot();
            const size_t firstLine = f.host.log.lines().size();
            const int savesBefore = f.host.store.saves;

            f.action->GetItemName(p.key);

            const Changes changes = f.changesSince(before);
            EXPECT_EQ(changes.shown, show);
            EXPECT_EQ(changes.hidden, p.hide);
            EXPECT_EQ(f.object("txtHintNo").text()->value, p.hint ? std::to_string(p.hint) : "1");
            // The whole map is compared, so a stray extra key fails as well as a missing one. The
            // next check wants exactly one save for the pickup.
            EXPECT_EQ(f.host.store.saved(), (Stores{{p.key, 1}}));
            EXPECT_EQ(f.host.store.saves, savesBefore + 1);
            EXPECT_EQ(f.barSprites().front(), p.key);
            EXPECT_EQ(f.bar->selectedItemId, 0);
            EXPECT_EQ(f.object("objImgItem").image()->sprite.name, p.key);
            EXPECT_EQ(f.host.audio.played(), (Lines{"seItemGet"}));
            const Lines log = f.logSince(firstLine);
            // The first log line depends on the kind of row: item_key01 has scene changes and logs
            // its key followed by " ゲット！", while item_backet02 has none and logs the general line.
            const bool hasRow = !p.show.empty() || !p.hide.empty();
            ASSERT_FALSE(log.empty());
            if (hasRow) EXPECT_EQ(log.front(), std::string(p.key) + " ゲット！");
            else EXPECT_EQ(log.front(), "アイテム追加");
        }
    }
}

// One add fills this bar, so the key finds no free slot. The pickup must still hide its button,
// store 1 and show the picture, while the bar keeps its single item_wand01.
TEST(Pickup, AFullBarStillCountsTheItemAsTaken) {
    ItemsFixture f;
    f.build(1, 0);
    f.begin();
    f.bar->add("item_wand01");
    f.setShown("objBtnGet_key01", true);
    f.action->GetItemName("item_key01");
    EXPECT_EQ(f.barSprites(), (Lines{"item_wand01"}));
    EXPECT_FALSE(f.shown("objBtnGet_key01"));
    EXPECT_EQ(f.stored("item_key01"), 1);
    EXPECT_EQ(f.object("objImgItem").image()->sprite.name, "item_key01");
}

// One expected placement. "removed" tells whether the item leaves the bar, "handsOut" names an
// item that takes its slot, and an empty "stores" means that no save may happen. A null "log"
// stands for the expected item's key followed by " セット".
struct Placement {
    int number;
    const char* expects;
    bool removed;
    Names show;
    Names hide;
    Stores stores;
    int hint;
    const char* handsOut = nullptr;
    Names late = {};  // shown 1.5 seconds later, besides the hint marker
    const char* log = nullptr;
};

// In the stores, -1 marks an item as used up and 1 marks one as received. The wand serves rows 6,
// 13, 15 and 17 and leaves the bar in the last of them; row 15 therefore records its progress
// under Set_wand01_3 instead of the wand's own key. Row 19 removes the key from the bar but stores
// nothing.
const Placement kPlacements[] = {
    {0, "item_backet01", true, {"objImgUP_nabe02", "objBtnSet_flask01", "objBtnSet_backet02"}, {},
     {{"item_backet01", -1}, {"item_backet02", 1}}, 4, "item_backet02"},
    {1, "item_flask01", true, {"objImgUP_nabe03", "objBtnTap_maze"}, {}, {{"item_flask01", -1}}, 5},
    {2, "item_okasi01", true, {"objImgUP_pump02", "objBtnTap_okasi"}, {}, {{"item_okasi01", -1}}, 7},
    {3, "item_skal01", true, {"objImgUP_bone02", "objBtnGet_apple01"}, {},
     {{"item_skal01", -1}, {"item_skalobj01", 1}}, 0, "item_skalobj01"},
    {4, "item_apple01", true,
     {"objImgUP_mirror02", "objImgUP_mirror0202", "objImgUP_mirror0302", "objImgUP_mirror0402",
      "objImgUP_mirror0502", "objBtnGK_door"},
     {}, {{"item_apple01", -1}}, 10, nullptr, {"objImgUP_mirror03"}},
    {5, "item_backet02", true, {"objImgUP_backet03", "objBtnSet_wand01"}, {"objImgBG0_02"},
     {{"item_backet02", -1}}, 18},
    {6, "item_wand01", false, {"objImgUP_backet04", "objBtnGet_backet03"}, {"objBtnSet_wand01"}, {}, 0},
    {7, "item_backet03", true, {"objImgBG2_0_02", "objBtnSet_deckbrash01"}, {}, {{"item_backet03", -1}}, 20},
    {8, "item_deckbrash01", true, {"objImgBG2_0_03", "objBtnTap_deckbrash"}, {}, {{"item_deckbrash01", -1}}, 0},
    {9, "item_skalobj01", true, {"objImgUP_circle02", "objBtnGet_apple02", "objImgBG2_0_05"}, {},
     {{"item_skalobj01", -1}}, 22},
    {10, "item_apple02", true, {"objImgUP_snake02", "objImgUP_snake03", "objBtnGet_apple03"}, {},
     {{"item_apple02", -1}}, 0},
    {11, "item_apple03", true, {"objImgUP_circle03", "objImgBG2_0_06", "objGK_rose"}, {}, {{"item_apple03", -1}},
     24},
    {12, "item_rose01", true, {"objImgUP_circle04", "objImgBG2_0_07", "objBtnSet_wand01_2"}, {},
     {{"item_rose01", -1}}, 26},
    {13, "item_wand01", false, {"objImgUP_plant02", "objBtnGet_madosho01", "objImgBG2_1_02"},
     {"objBtnSet_wand01_2"}, {}, 0, nullptr, {}, "item_wand01_2 セット"},
    {14, "item_madosho01", true, {"objImgUP_circle05", "objImgBG2_0_08", "objBtnSet_wand01_3"}, {},
     {{"item_madosho01", -1}}, 28},
    {15, "item_wand01", false, {"objImgBG2_0_09", "objImgUP_circle06", "objBtnGK_freez", "objBtnUP_cat"},
     {"objBtnSet_wand01_3"}, {{"Set_wand01_3", 1}}, 29, nullptr, {}, "item_wand01_3 セット"},
    {16, "item_taba01", true, {"objImgUP_fire02"}, {}, {{"item_taba01", -1}}, 0},
    {17, "item_wand01", true, {"objImgUP_fire03", "objImgBG2_03", "objBtnSet_gingerman01"}, {},
     {{"item_wand01", -1}}, 31, nullptr, {}, "item_wand01_4 セット"},
    {18, "item_gingerman01", true, {"objBtn_gingerman_ani01"}, {}, {{"item_gingerman01", -1}}, 32},
    {19, "item_key01", true, {"objPanelEnd"}, {}, {}, 0},
};

// Checks the immediate effects first, then lets time pass for the delayed ones. As with pickups,
// each row runs over both baselines so that changes to unlisted objects are seen.
TEST(Placement, EveryRowUsesTheExpectedItemAndChangesItsObjects) {
    constexpr const char* kOther = "item_other";
    for (const Placement& p : kPlacements) {
        for (bool baseline : {false, true}) {
            SCOPED_TRACE("placement " + std::to_string(p.number) + (baseline ? " over a shown room" : " over a hidden room"));
            ItemsFixture f;
            f.build();
            f.begin();
            // The unrelated item goes in first, so the expected one lands in slot 1 and ends up
            // selected. Code that emptied slot 0 by mistake would then be caught.
            f.bar->add(kOther);
            f.bar->add(p.expects);
            Names show = p.show;
            show.insert("objImg_Fade");
            if (p.hint) show.insert(hintButton(p.hint));
            if (p.handsOut) show.insert("objPanelItem");
            Names late = p.late;
            // The hint marker joins the late set, so row 4 waits for both objImgUP_mirror03 and
            // objHintUpdate, while row 0 waits for the marker alone.
            if (p.hint) late.insert("objHintUpdate");
            Names prepared = show;
            // Late objects must also start hidden, or their later appearance could not be seen.
            // They stay out of "show", so one that appears at once breaks the comparison right
            // after the call.
            prepared.insert(late.begin(), late.end());
            prepare(f, baseline, prepared, p.hide);
            f.object("txtHintNo").setText("1");
            const auto before = f.snapshot();
            const size_t firstLine = f.host.log.lines().size();
            const int savesBefore = f.host.store.saves;

            f.action->ItemSet(p.number);

            const Changes changes = f.changesSince(before);
            EXPECT_EQ(changes.shown, show);
            EXPECT_EQ(changes.hidden, p.hide);
            EXPECT_EQ(f.host.store.saved(), p.stores);
            // A placement that writes two values, such as row 0, still counts as one save.
            EXPECT_EQ(f.host.store.saves, savesBefore + (p.stores.empty() ? 0 : 1));
            EXPECT_EQ(f.object("txtHintNo").text()->value, p.hint ? std::to_string(p.hint) : "1");
            const Lines sounds = p.handsOut ? Lines{"seItemUse", "seItemGet"} : Lines{"seItemUse"};
            EXPECT_EQ(f.host.audio.played(), sounds);
            ASSERT_FALSE(f.logSince(firstLine).empty());
            EXPECT_EQ(f.logSince(firstLine).front(), p.log ? std::string(p.log) : std::string(p.expects) + " セット");

            // Slot 1 has three possible outcomes: row 0 puts item_backet02 there, row 1 leaves the
            // empty picture item_box, and row 6 keeps item_wand01.
            const std::string second = p.handsOut ? p.handsOut : p.removed ? "item_box" : p.expects;
            EXPECT_EQ(f.barSprites()[0], kOther);
            EXPECT_EQ(f.barSprites()[1], second);
            // The selection is cleared when the slot is left empty. When the item stays or is
            // replaced, slot 1 remains selected.
            EXPECT_EQ(f.bar->selectedItemId, p.removed && !p.handsOut ? -1 : 1);
            if (p.handsOut) {
                EXPECT_EQ(f.object("objImgItem").image()->sprite.name, p.handsOut);
            }

            // The delay of 1.5 seconds is 90 frames at 60 per second. Stopping at 89 and then
            // running one more pins it to the exact frame, so a call that comes early or late
            // fails.
            f.frames(89);
            for (auto& name : late) EXPECT_FALSE(f.shown(name)) << name << " before 1.5 s";
            f.frames(1);
            for (auto& name : late) EXPECT_TRUE(f.shown(name)) << name << " at 1.5 s";
        }
    }
}

// A refused placement must leave no trace at all: objects, bar, log, sounds and store are each
// compared, under both baselines.
TEST(Placement, DoesNothingWithoutTheExpectedItemOrAValidNumber) {
    struct Case {
        const char* what;
        std::vector<const char*> bar;  // the last one ends selected
        bool deselect;
        int number;
    };
    // The invalid numbers are paired with the item of the nearest valid row: -1 with item_backet01
    // from row 0, and 20 with item_key01 from row 19. Code that clamped the number into range
    // would therefore carry out a placement and fail.
    const Case cases[] = {
        {"nothing selected", {"item_backet01"}, true, 0},
        {"the wrong item", {"item_backet01"}, false, 1},
        {"an empty bar", {}, false, 0},
        {"a number below the table", {"item_backet01"}, false, -1},
        {"a number past the table", {"item_key01"}, false, 20},
    };
    for (const Case& c : cases) {
        for (bool baseline : {false, true}) {
            SCOPED_TRACE(c.what);
            ItemsFixture f;
            f.build();
            f.begin();
            for (const char* item : c.bar) f.bar->add(item);
            // This must follow the adds, because adding an item selects it.
            if (c.deselect) f.bar->selectedItemId = -1;
            f.setAllShown(baseline);
            const auto before = f.snapshot();
            const auto sprites = f.barSprites();
            const size_t firstLine = f.host.log.lines().size();
            f.action->ItemSet(c.number);
            // 120 frames are two seconds, which is past the 1.5 second delay, so a wrongly
            // scheduled late change would show up in the comparison.
            f.frames(120);
            const Changes changes = f.changesSince(before);
            EXPECT_TRUE(changes.shown.empty() && changes.hidden.empty());
            EXPECT_EQ(f.barSprites(), sprites);
            EXPECT_TRUE(f.logSince(firstLine).empty());
            EXPECT_TRUE(f.host.audio.played().empty());
            EXPECT_TRUE(f.host.store.all().empty());
        }
    }
}

// One expected tap. Taps use no item from the bar, so a row needs just its log line, object
// changes, stored values and hint number.
struct Tap {
    int number;
    const char* log;
    Names show;
    Names hide;
    Stores stores;
    int hint;
};

// Rows 0 and 1 form a chain: the first shows objBtnTap_maze02 and the second hides it again. Row 3
// is the one that stores a value, gives a hint and shows the fade.
const Tap kTaps[] = {
    {0, "混ぜ棒 タップ", {"objImgUP_nabe04", "objBtnTap_maze02"}, {"objBtnTap_maze"}, {}, 0},
    {1, "混ぜ タップ", {"objImgUP_nabe05", "objBtnGet_okasi01"}, {"objBtnTap_maze02"}, {}, 0},
    {2, "お菓子 タップ", {"objImgUP_pump03", "objBtnGet_skal01"}, {"objBtnTap_okasi"}, {}, 0},
    {3, "デッキブラシ タップ", {"objImg_Fade", "objImgBG2_0_04", "objBtnUP_circle01"}, {"objBtnTap_deckbrash"},
     {{"Tap_deckbrash", 1}}, 21},
};

// Taps play no sound, and their log must hold exactly one line, unlike the other tables, where
// just the first line is compared.
TEST(Tap, EveryRowChangesItsObjectsAndOnlyTheDeckBrushIsStored) {
    for (const Tap& t : kTaps) {
        for (bool baseline : {false, true}) {
            SCOPED_TRACE("tap " + std::to_string(t.number) + (baseline ? " over a shown room" : " over a hidden room"));
            ItemsFixture f;
            f.build();
            f.begin();
            Names show = t.show;
            if (t.hint) show.insert(hintButton(t.hint));
            Names prepared = show;
            // The marker is hidden beforehand in every row, including those without a hint, so the
            // check after 90 frames can also prove that it stayed hidden.
            prepared.insert("objHintUpdate");
            prepare(f, baseline, prepared, t.hide);
            const auto before = f.snapshot();
            const size_t firstLine = f.host.log.lines().size();

            f.action->ItemTap(t.number);

            const Changes changes = f.changesSince(before);
            EXPECT_EQ(changes.shown, show);
            EXPECT_EQ(changes.hidden, t.hide);
            EXPECT_EQ(f.host.store.saved(), t.stores);
            EXPECT_EQ(f.logSince(firstLine), (Lines{t.log}));
            EXPECT_TRUE(f.host.audio.played().empty());
            f.frames(90);
            EXPECT_EQ(f.shown("objHintUpdate"), t.hint != 0);
        }
    }
    // The table ends at number 3, so 4 and -1 are the nearest invalid numbers on either side. Both
    // must leave the scene unchanged.
    ItemsFixture f;
    f.build();
    f.begin();
    const auto before = f.snapshot();
    f.action->ItemTap(4);
    f.action->ItemTap(-1);
    const Changes changes = f.changesSince(before);
    EXPECT_TRUE(changes.shown.empty() && changes.hidden.empty());
}

// Starts each test with the whole room hidden, so that anything visible later was shown by the
// steps of the test.
struct LivePlay : ::testing::Test {
    ItemsFixture f;
    void SetUp() override {
        f.build();
        f.begin();
        f.setAllShown(false);
    }
    // The fixture object lives through all passes of a loop, and so does its store. It is emptied
    // before the scene is built and begun again, so that no progress from the last pass is
    // restored.
    void restartWithAnEmptyStore() {
        f.host.store.clearAll();
        SetUp();
    }
    // Relies on the bar selecting the item it has just received, because ItemSet works on the
    // selection.
    void place(const char* item, int number) {
        f.bar->add(item);
        f.action->ItemSet(number);
    }
};

// Counted from the first placement, the second comes at frame 30. After 59 more frames, 89 in all,
// the marker is still hidden, and frame 90 shows it. A timer restarted by the second call would
// not fire until frame 120.
TEST_F(LivePlay, TwoHintsWithinTheDelayShowTheLaterNumberAndTheMarkerAtTheFirstCall) {
    place("item_flask01", 1);
    f.frames(30);
    place("item_okasi01", 2);
    // The label holds one number, so 7 replaces 5 at once, while the buttons of both hints stay
    // visible.
    EXPECT_EQ(f.object("txtHintNo").text()->value, "7");
    EXPECT_TRUE(f.shown("objBtnHint05"));
    EXPECT_TRUE(f.shown("objBtnHint07"));
    f.frames(59);
    EXPECT_FALSE(f.shown("objHintUpdate"));
    f.frames(1);
    EXPECT_TRUE(f.shown("objHintUpdate"));
}

// The wand is added once and then used three times in a row, so each placement has to leave both
// the item and the selection for the next.
TEST_F(LivePlay, TheWandStaysSelectedThroughItsFirstPlacements) {
    f.bar->add("item_wand01");
    for (int number : {6, 13, 15}) {
        f.action->ItemSet(number);
        EXPECT_EQ(f.barSprites()[0], "item_wand01") << number;
        EXPECT_EQ(f.bar->selectedItemId, 0) << number;
    }
    // None of the three placements may mark the wand as used, since a -1 here would lose it on a
    // restart. Placement 17 finally uses it up and empties the slot.
    EXPECT_EQ(f.stored("item_wand01"), 0);
    f.action->ItemSet(17);
    EXPECT_EQ(f.barSprites()[0], "item_box");
}

// The wand's last spot opens once both its third placement and the bundle's placement
// are done, whichever the player does second.
TEST_F(LivePlay, TheWandsLastSpotOpensAfterBothSteps) {
    // Each order checks that the first step alone keeps the spot closed and that the second step
    // sees the first as done: setWand01_3 is 1 after the wand, and itemSt10 is -1 after the
    // bundle. This is why objBtnSet_wand01_4 is absent from the placement table, where each row
    // runs alone.
    for (bool wandFirst : {true, false}) {
        SCOPED_TRACE(wandFirst ? "wand first" : "bundle first");
        restartWithAnEmptyStore();
        if (wandFirst) {
            place("item_wand01", 15);
            EXPECT_FALSE(f.shown("objBtnSet_wand01_4"));
            EXPECT_EQ(f.action->itemSt10, 0);
            place("item_taba01", 16);
            EXPECT_EQ(f.action->setWand01_3, 1);
        } else {
            place("item_taba01", 16);
            EXPECT_FALSE(f.shown("objBtnSet_wand01_4"));
            EXPECT_EQ(f.action->setWand01_3, 0);
            place("item_wand01", 15);
            EXPECT_EQ(f.action->itemSt10, -1);
        }
        EXPECT_TRUE(f.shown("objBtnSet_wand01_4"));
    }
}

// A player who knows the rose lock's code from an earlier play-through may open it
// before the apple's placement; the lock must not come back and hand out the rose again.
TEST_F(LivePlay, TheRoseLockIsOfferedOnlyWhileTheRoseIsStillThere) {
    // The values stand for a rose in the bar, a rose already used, and one not yet taken. The lock
    // appears for 0 alone, while the placement's own picture appears in every case.
    for (int rose : {1, -1, 0}) {
        SCOPED_TRACE("item_rose01 = " + std::to_string(rose));
        restartWithAnEmptyStore();
        // Written after the scene has begun, so the placement cannot rely on a value remembered
        // from the start. For 0 nothing is written, which tests a missing key.
        if (rose) f.host.store.writeInt("item_rose01", rose);
        place("item_apple03", 11);
        EXPECT_EQ(f.shown("objGK_rose"), rose == 0);
        EXPECT_TRUE(f.shown("objImgUP_circle03"));
    }
}

// The placements that hand out an item write both values and save once, so that a kill
// can never leave the placement undone with its reward already kept.
TEST_F(LivePlay, APlacementThatHandsOutAnItemIsSavedWhole) {
    struct Case {
        const char* placed;
        int number;
        const char* handedOut;
    };
    for (const Case& c : {Case{"item_backet01", 0, "item_backet02"}, Case{"item_skal01", 3, "item_skalobj01"}}) {
        SCOPED_TRACE(c.placed);
        restartWithAnEmptyStore();
        // Read after the restart, so that saves made while clearing or rebuilding are not counted.
        const int saves = f.host.store.saves;
        place(c.placed, c.number);
        EXPECT_EQ(f.host.store.saves, saves + 1);
        EXPECT_EQ(f.host.store.saved(), (Stores{{c.placed, -1}, {c.handedOut, 1}}));
        EXPECT_EQ(f.barSprites()[0], c.handedOut);
        EXPECT_EQ(f.bar->selectedItemId, 0);
    }
}

// No frames run here: called directly, these methods act at once, so the 1.5 second wait belongs
// to whoever schedules them.
TEST_F(LivePlay, TheDelayedCallsShowTheMarkerAndTheMirrorAndIdlingPlaysItsSound) {
    f.action->HintUpdate();
    f.action->MirrorAction();
    f.action->IdlingOn();
    EXPECT_TRUE(f.shown("objHintUpdate"));
    EXPECT_TRUE(f.shown("objImgUP_mirror03"));
    EXPECT_EQ(f.host.audio.played(), (Lines{"seIdling"}));
}

// The slot tap handler asks the event system for the button just tapped; with none, or
// with a button that is not a slot of the bar, there is nothing to hand over.
TEST_F(LivePlay, ASlotTapWithoutASlotButtonDoesNothing) {
    // The second add leaves slot 1 selected. A handler that fell back to slot 0 would move the
    // selection and be noticed.
    f.bar->add("item_wand01");
    f.bar->add("item_hoki01");
    const size_t firstLine = f.host.log.lines().size();
    f.action->ItemClick();  // nothing tapped yet in this scene
    EXPECT_TRUE(f.logSince(firstLine).empty());

    f.slots[9]->setShown(true);  // a slot button past the end of the bar
    // Both routes are tried for each button: ItemClick, which looks up the pressed button itself,
    // and the bar's click, which is given the button directly.
    for (Object* button : {&f.object("objBtnGet_key01"), f.slots[9]}) {
        f.engine->press(*button);
        f.action->ItemClick();
        f.bar->click(button->shared_from_this());
        EXPECT_EQ(f.bar->selectedItemId, 1) << button->name();
        EXPECT_EQ(f.barAlphas()[1], 1.f) << button->name();
    }
    f.bar->click(ObjectRef{});
    EXPECT_EQ(f.bar->selectedItemId, 1);
    // The removal must still act on slot 1, so the wand in slot 0 surviving shows that the ignored
    // clicks did not disturb the bar's own idea of the selection.
    f.bar->removeSelectedItem();
    EXPECT_EQ(f.barSprites()[0], "item_wand01");
}

}  // namespace
}  // namespace wr::test
