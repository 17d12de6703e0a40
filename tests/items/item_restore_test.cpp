// The scene-start restore: every stored item state replayed over a room laid out as
// before any progress, in restore order, without sound, store writes or hint marker.

#include <gtest/gtest.h>

#include "items_fixture.h"

namespace wr::test {
namespace {

using Names = std::set<std::string>;
using Lines = std::vector<std::string>;
using Stores = std::map<std::string, int32_t>;

// One stored item state and its exact effect on the room: hide lists what must go from shown to
// hidden, show the reverse. An object changed by the replay but missing from the row fails the
// test just as a listed one that did not change.
struct Replay {
    const char* key;
    Names hide;
    Names show;
    // Null stands for the usual wording, which the tests compose from the key. The item_backet03
    // row of kHeld and the item_apple01 row of kUsed spell out their own line because their
    // punctuation differs.
    const char* log = nullptr;
};

// Expected effects of a stored 1. Each row is replayed alone in a fresh scene, so it holds just
// what that one key causes; effects that depend on two keys belong in kOutcomes.
const Replay kHeld[] = {
    {"item_backet01", {"objBtnGet_backet01"}, {"objImgUP_backet02", "objImgBG0_02", "objBtnHint02"}},
    {"item_flask01", {"objBtnGet_flask01"}, {"objImgUP_flask02", "objImgBG3_02", "objBtnHint03"}},
    {"item_okasi01", {"objBtnGet_okasi01", "objBtnTap_maze", "objBtnTap_maze02"}, {"objImgUP_nabe06", "objBtnHint06"}},
    {"item_skal01", {"objBtnGet_skal01", "objBtnTap_okasi"}, {"objImgUP_pump04", "objBtnHint08"}},
    {"item_skalobj01", {"objBtnGet_skal01"}, {"objImgUP_bone02", "objBtnGet_apple01", "objImgBG2_02"}},
    {"item_apple01", {"objBtnGet_apple01"}, {"objImgUP_bone03", "objImgBG2_02", "objBtnHint09"}},
    {"item_hoki01", {"objBtnGet_hoki01"}, {"objImgUP_broom02", "objImgBG3_03", "objBtnHint12"}},
    {"item_backet02", {"objBtnGet_backet01"}, {"objBtnSet_backet02"}},
    {"item_sissor01", {"objBtnGet_sissor01"}, {"objImgUP_sissor02", "objBtnHint13"}},
    {"item_boo01", {}, {"objBtnHint12", "objBtnHint13", "objBtnHint14"}},
    {"item_taba01", {}, {"objBtnHint12", "objBtnHint13", "objBtnHint14"}},
    {"item_brash01", {"objBtnGet_brash01"}, {"objImgUP_brash02", "objImgBG2_2_02", "objBtnHint15"}},
    {"item_deckbrash01", {"objBtnGet_brash01"}, {"objImgUP_brash02", "objImgBG2_2_02", "objBtnHint15", "objBtnHint16"}},
    {"item_wand01", {"objBtnGet_wand01"}, {"objImgUP_wand02", "objBtnHint17"}},
    {"item_backet03", {"objBtnGet_backet03", "objBtnSet_wand01"}, {"objImgUP_backet05", "objImgBG0_02", "objBtnHint19"},
     "item_backet03 ゲット！済"},
    {"item_apple02", {"objBtnGet_apple02"}, {"objImgUP_mirror04", "objImgBG0_03"}},
    {"item_apple03", {"objBtnGet_apple03", "objImgUP_snake02", "objImgUP_snake03"}, {"objBtnHint23"}},
    {"item_rose01", {"objBtnGet_rose01", "objBtnGK_rose", "objGK_rose"}, {"objImgUP_rose03", "objImgBG1_02", "objBtnHint25"}},
    {"item_madosho01", {"objBtnGet_madosho01", "objBtnSet_wand01_2"}, {"objImgBG2_1_02", "objImgUP_plant03", "objBtnHint27"}},
    {"item_gingerman01", {"objBtnGet_gingerman01", "objBtnGK_freez", "objBtnSet_wand01_3"},
     {"objImgUP_freez03", "objBtnHint30", "objImgBG2_0_09", "objImgUP_circle06", "objBtnHint29", "objBtnUP_cat"}},
    {"item_key01", {"objBtnGet_key01", "objBtn_gingerman_ani01"}, {"objImgUP_cat03", "objImgBG2_0_10", "objImgUP_circle07"}},
};

// Expected effects of a stored -1. Many rows repeat the held row and add the result of the
// placement: item_flask01 keeps its three shown objects and adds objImgUP_nabe03, objBtnTap_maze
// and objBtnHint05. Rows with two empty sets still matter, since the replay must log its line and
// change nothing.
const Replay kUsed[] = {
    {"item_backet01", {"objBtnGet_backet01"},
     {"objImgUP_backet02", "objImgBG0_02", "objBtnHint02", "objImgUP_nabe02", "objBtnSet_flask01", "objBtnHint04"}},
    {"item_flask01", {"objBtnGet_flask01"},
     {"objImgUP_flask02", "objImgBG3_02", "objBtnHint03", "objImgUP_nabe03", "objBtnTap_maze", "objBtnHint05"}},
    {"item_okasi01", {"objBtnGet_okasi01", "objBtnTap_maze", "objBtnTap_maze02"},
     {"objImgUP_nabe06", "objBtnHint06", "objImgUP_pump02", "objBtnTap_okasi", "objBtnHint07"}},
    // The apple's pickup too, which the skull's placement offered.
    {"item_skal01", {"objBtnTap_okasi"},
     {"objImgUP_bone02", "objImgUP_pump04", "objBtnHint08", "objImgBG2_02", "objBtnGet_apple01"}},
    {"item_skalobj01", {}, {"objImgUP_circle02", "objBtnGet_apple02", "objImgBG2_0_05", "objBtnHint22"}},
    {"item_apple01", {"objBtnGet_apple01"},
     {"objImgUP_bone03", "objBtnHint09", "objImgUP_mirror02", "objImgUP_mirror03", "objBtnHint10", "objImgUP_mirror0202",
      "objImgUP_mirror0302", "objImgUP_mirror0402", "objImgUP_mirror0502", "objBtnGK_door"},
     "item_apple01 Used!"},
    {"item_hoki01", {}, {}},
    {"item_backet02", {"objImgBG0_02"}, {"objImgUP_backet03", "objBtnSet_wand01", "objBtnHint18"}},
    {"item_sissor01", {"objBtnGet_sissor01", "objBtnGet_hoki01"},
     {"objImgUP_sissor02", "objImgUP_broom02", "objImgBG3_03", "objBtnHint12", "objBtnHint13", "objBtnHint14"}},
    {"item_boo01", {}, {}},
    {"item_taba01", {}, {"objImgUP_fire02"}},
    {"item_brash01", {}, {}},
    {"item_deckbrash01", {"objBtnGet_brash01"},
     {"objImgBG2_0_03", "objImgUP_brash02", "objImgBG2_2_02", "objBtnTap_deckbrash", "objBtnHint15", "objBtnHint16"}},
    {"item_wand01", {"objBtnGet_wand01"},
     {"objImgBG2_0_09", "objImgUP_circle06", "objImgUP_wand02", "objBtnHint17", "objBtnHint29", "objImgUP_fire03",
      "objImgBG2_03", "objBtnHint31", "objBtnUP_cat", "objBtnSet_gingerman01"}},
    {"item_backet03", {"objBtnGet_backet03", "objBtnSet_wand01"},
     {"objImgUP_backet05", "objImgBG0_02", "objBtnSet_deckbrash01", "objImgBG2_0_02", "objBtnHint19", "objBtnHint20"}},
    {"item_apple02", {"objBtnGet_apple02"},
     {"objImgUP_mirror04", "objImgBG0_03", "objImgUP_snake02", "objImgUP_snake03", "objBtnGet_apple03", "objBtnHint23"}},
    {"item_apple03", {"objBtnGet_apple03", "objImgUP_snake02", "objImgUP_snake03"},
     {"objImgUP_circle03", "objImgBG2_0_06", "objGK_rose", "objBtnHint23", "objBtnHint24"}},
    {"item_rose01", {"objBtnGet_rose01", "objBtnGK_rose", "objGK_rose"},
     {"objImgUP_circle04", "objImgBG2_0_07", "objImgUP_rose03", "objImgBG1_02", "objBtnSet_wand01_2", "objBtnHint25",
      "objBtnHint26"}},
    {"item_madosho01", {"objBtnGet_madosho01", "objBtnSet_wand01_2"},
     {"objImgBG2_1_02", "objImgUP_plant03", "objImgUP_circle05", "objImgBG2_0_08", "objBtnSet_wand01_3", "objBtnHint27",
      "objBtnHint28"}},
    {"item_gingerman01", {"objBtnGet_gingerman01", "objBtnGK_freez", "objBtnSet_wand01_3"},
     {"objImgUP_freez03", "objBtnHint30", "objImgBG2_0_09", "objImgUP_circle06", "objBtnHint29", "objBtnHint32",
      "objBtnUP_cat", "objBtn_gingerman_ani01"}},
    {"item_key01", {}, {}},
};

// Starts a scene over STORES, with the objects of EXPECTED prepared so that the
// replay's changes show, over a room otherwise all shown or all hidden.
struct Restored {
    ItemsFixture f;
    Changes changes;
    size_t firstLine = 0;
    // The order of the steps matters. build() must come first because it creates the objects, the
    // snapshot must follow the whole preparation, and begin() must come last because its first
    // frame runs the replay that is being measured.
    Restored(const Stores& stores, bool baseline, const Names& show = {}, const Names& hide = {}) {
        f.build();
        for (auto& [key, value] : stores) f.host.store.writeInt(key, value);
        // Clears the count left by the setup, so that expectQuietRestore() sees only writes made
        // by the replay.
        f.host.store.writes = 0;
        // The baseline goes first, since it would overwrite the exceptions below. Those put each
        // expected object in the opposite state; otherwise showing an object that is already shown
        // would leave no trace in the changes.
        f.setAllShown(baseline);
        for (auto& name : show) f.setShown(name, false);
        for (auto& name : hide) f.setShown(name, true);
        // A known text that the replay must leave alone; expectQuietRestore() looks for the same
        // "1".
        f.object("txtHintNo").setText("1");
        const auto before = f.snapshot();
        firstLine = f.host.log.lines().size();
        f.begin();
        changes = f.changesSince(before);
    }
};

// Checks that a replay has no side effects of live play. The analytics list must be exactly
// game_start, so an extra event fails as well as a missing one. Failures here carry the caller's
// SCOPED_TRACE text, which names the row.
void expectQuietRestore(const ItemsFixture& f) {
    EXPECT_EQ(f.host.store.writes, 0);
    EXPECT_EQ(f.host.store.saves, 0);
    EXPECT_TRUE(f.host.audio.played().empty());
    EXPECT_EQ(f.object("txtHintNo").text()->value, "1");
    EXPECT_EQ(f.host.analytics.sent(), (Lines{"game_start"}));
}

TEST(Restore, EveryHeldItemReplaysItsRowAndReturnsToTheBar) {
    for (const Replay& r : kHeld) {
        // Two rooms are needed to catch unlisted changes: an object wrongly shown is noticed only
        // where it started hidden, and one wrongly hidden only where it started shown.
        for (bool baseline : {false, true}) {
            SCOPED_TRACE(std::string(r.key) + " = 1" + (baseline ? " over a shown room" : " over a hidden room"));
            Restored s({{r.key, 1}}, baseline, r.show, r.hide);
            EXPECT_EQ(s.changes.shown, r.show);
            EXPECT_EQ(s.changes.hidden, r.hide);
            EXPECT_EQ(s.f.barSprites()[0], r.key);
            // With one key stored, a second filled slot would mean that the item was added twice
            // or that another one came along.
            EXPECT_EQ(s.f.barSprites()[1], "item_box");
            EXPECT_EQ(s.f.bar->selectedItemId, 0);
            const Lines log = s.f.logSince(s.firstLine);
            // Must be an ASSERT, because front() on an empty vector is undefined. Only the first
            // line is compared, as adding the item to the bar logs a line of its own.
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), r.log ? std::string(r.log) : std::string(r.key) + " ゲット済！");
            expectQuietRestore(s.f);
        }
    }
}

TEST(Restore, EveryUsedItemReplaysItsRowAndStaysOutOfTheBar) {
    for (const Replay& r : kUsed) {
        for (bool baseline : {false, true}) {
            SCOPED_TRACE(std::string(r.key) + " = -1" + (baseline ? " over a shown room" : " over a hidden room"));
            Restored s({{r.key, -1}}, baseline, r.show, r.hide);
            EXPECT_EQ(s.changes.shown, r.show);
            EXPECT_EQ(s.changes.hidden, r.hide);
            EXPECT_EQ(s.f.barSprites()[0], "item_box");
            EXPECT_EQ(s.f.bar->selectedItemId, -1);
            // The whole log is compared here, unlike for held items: a used item is not added to
            // the bar, so its own line is the only one.
            EXPECT_EQ(s.f.logSince(s.firstLine),
                      (Lines{r.log ? std::string(r.log) : std::string(r.key) + " Used！"}));
            expectQuietRestore(s.f);
        }
    }
}

// These two keys are steps of the room, not items: their replay logs nothing and fills no slot.
// Both rows hide the button of the step that was taken and show what it led to.
TEST(Restore, TheStoredFlagsReplayTheirSteps) {
    struct Flag {
        const char* key;
        Names show;
        Names hide;
    };
    const Flag flags[] = {
        {"Tap_deckbrash", {"objImgBG2_0_04", "objBtnHint21", "objBtnUP_circle01"}, {"objBtnTap_deckbrash"}},
        {"Set_wand01_3", {"objImgBG2_0_09", "objImgUP_circle06", "objBtnHint29", "objBtnGK_freez", "objBtnUP_cat"},
         {"objBtnSet_wand01_3"}},
    };
    for (const Flag& flag : flags) {
        for (bool baseline : {false, true}) {
            SCOPED_TRACE(flag.key);
            Restored s({{flag.key, 1}}, baseline, flag.show, flag.hide);
            EXPECT_EQ(s.changes.shown, flag.show);
            EXPECT_EQ(s.changes.hidden, flag.hide);
            EXPECT_TRUE(s.f.logSince(s.firstLine).empty());
            expectQuietRestore(s.f);
        }
    }
}

// Items replay at 1 and -1, the two flags at 1 only, so 2, -2 and a flag at -1 must be ignored.
// GK_door01 at 1 must leave the room alone too. No show or hide sets are passed, so the whole room
// starts in one state and both baselines are needed to see a change either way.
TEST(Restore, StoredValuesOutsideTheirDomainAndAnEmptyStoreChangeNothing) {
    for (const Stores& stores : {Stores{}, Stores{{"item_wand01", 2}, {"item_key01", -2}, {"Tap_deckbrash", -1},
                                                   {"Set_wand01_3", 2}, {"GK_door01", 1}}}) {
        for (bool baseline : {false, true}) {
            Restored s(stores, baseline);
            EXPECT_TRUE(s.changes.shown.empty());
            EXPECT_TRUE(s.changes.hidden.empty());
            EXPECT_EQ(s.f.barSprites()[0], "item_box");
            expectQuietRestore(s.f);
        }
    }
}

TEST(Restore, ReadsEveryStateIntoItsCachedField) {
    Stores stores;
    int value = 1;
    const char* keys[] = {"item_backet01", "item_flask01", "item_okasi01",  "item_skal01",   "item_skalobj01",
                          "item_apple01",  "item_hoki01",  "item_backet02", "item_sissor01", "item_boo01",
                          "item_taba01",   "item_brash01", "item_deckbrash01", "item_wand01", "item_backet03",
                          "item_apple02",  "item_apple03", "item_rose01",   "item_madosho01", "item_gingerman01",
                          "item_key01"};
    // The sign flips before each store, so keys at even positions get -1 (used) and those at odd
    // positions get 1 (held). Neighbouring fields therefore hold different values, and a field
    // filled from the key next to it is caught.
    for (const char* key : keys) stores[key] = (value = -value);
    stores["Tap_deckbrash"] = 1;
    stores["Set_wand01_3"] = 1;
    Restored s(stores, false);
    const ItemAction& a = *s.f.action;
    // Must stay in the order of keys, since the loop below pairs the two arrays by index.
    const int32_t cached[] = {a.itemSt00, a.itemSt01, a.itemSt02, a.itemSt03, a.itemSt04, a.itemSt05, a.itemSt06,
                              a.itemSt07, a.itemSt08, a.itemSt09, a.itemSt10, a.itemSt11, a.itemSt12, a.itemSt13,
                              a.itemSt14, a.itemSt15, a.itemSt16, a.itemSt17, a.itemSt18, a.itemSt19, a.itemSt20};
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(cached[i], stores[keys[i]]) << keys[i];
    EXPECT_EQ(a.tapDeckbrash, 1);
    EXPECT_EQ(a.setWand01_3, 1);
    // Held items enter the bar in restore order, the last one selected.
    EXPECT_EQ(s.f.barSprites(),
              (Lines{"item_flask01", "item_skal01", "item_apple01", "item_backet02", "item_boo01", "item_brash01",
                     "item_wand01", "item_apple02", "item_rose01"}));
    EXPECT_EQ(s.f.bar->selectedItemId, 8);
    expectQuietRestore(s.f);
}

// Stores where later replays undo what earlier ones showed, or where live play differs.
struct Outcome {
    const char* what;
    Stores stores;
    // The one object looked at, and below it the state it must end in. Other objects may change
    // freely in these rows.
    const char* object;
    bool shown;
    bool overHiddenRoomOnly = false;  // nothing touches the object: only a hidden room tells
};

// The results depend on the order of the replays. For the bucket, item_backet01 at -1 shows
// objImgBG0_02, item_backet02 at -1 hides it, and item_backet03 at 1 shows it again, so changing
// that order would break these rows. objBtnSet_wand01_4 needs two keys: item_taba01 at -1 together
// with Set_wand01_3 at 1 or item_gingerman01 at 1. Either side alone leaves it untouched.
const Outcome kOutcomes[] = {
    {"the apple taken after the skull object was given", {{"item_skalobj01", 1}, {"item_apple01", 1}},
     "objBtnGet_apple01", false},
    {"the bucket used twice and the third not found",
     {{"item_backet01", -1}, {"item_backet02", -1}}, "objImgBG0_02", false},
    {"the bucket used twice and the third held",
     {{"item_backet01", -1}, {"item_backet02", -1}, {"item_backet03", 1}}, "objImgBG0_02", true},
    {"the deck brush used and tapped", {{"item_deckbrash01", -1}, {"Tap_deckbrash", 1}}, "objBtnTap_deckbrash",
     false},
    {"the sweets used and the skull held", {{"item_okasi01", -1}, {"item_skal01", 1}}, "objBtnTap_okasi", false},
    {"the sweets used and the skull used", {{"item_okasi01", -1}, {"item_skal01", -1}}, "objBtnTap_okasi", false},
    {"the wand's third placement with the gingerbread man held", {{"Set_wand01_3", 1}, {"item_gingerman01", 1}},
     "objBtnGK_freez", false},
    {"the wand's third placement with the gingerbread man used", {{"Set_wand01_3", 1}, {"item_gingerman01", -1}},
     "objBtnGK_freez", false},
    {"the wand's third placement with the gingerbread man still in the freezer", {{"Set_wand01_3", 1}},
     "objBtnGK_freez", true},
    {"the apple placed and the rose held", {{"item_apple03", -1}, {"item_rose01", 1}}, "objGK_rose", false},
    {"the apple placed and the rose used", {{"item_apple03", -1}, {"item_rose01", -1}}, "objGK_rose", false},
    {"the apple placed and the rose still locked", {{"item_apple03", -1}}, "objGK_rose", true},
    // The apple must stay reachable when the skull object was used before it was taken.
    {"the skull object used before the apple was taken",
     {{"item_skal01", -1}, {"item_skalobj01", -1}}, "objBtnGet_apple01", true},
    {"the skull object used and the apple held",
     {{"item_skal01", -1}, {"item_skalobj01", -1}, {"item_apple01", 1}}, "objBtnGet_apple01", false},
    {"the skull object used and the apple used",
     {{"item_skal01", -1}, {"item_skalobj01", -1}, {"item_apple01", -1}}, "objBtnGet_apple01", false},
    {"the skull placed, its object held, the apple not taken",
     {{"item_skal01", -1}, {"item_skalobj01", 1}}, "objBtnGet_apple01", true},
    {"the wand's third placement and the bundle placed", {{"Set_wand01_3", 1}, {"item_taba01", -1}},
     "objBtnSet_wand01_4", true},
    {"the bundle placed and the gingerbread man held", {{"item_taba01", -1}, {"item_gingerman01", 1}},
     "objBtnSet_wand01_4", true},
    {"the wand's third placement with the bundle held", {{"Set_wand01_3", 1}, {"item_taba01", 1}},
     "objBtnSet_wand01_4", false, true},
    {"the bundle placed alone", {{"item_taba01", -1}}, "objBtnSet_wand01_4", false, true},
    {"the gingerbread man held, the bundle not placed", {{"item_gingerman01", 1}}, "objBtnSet_wand01_4", false,
     true},
};

// Compares the final state, not the changes, because an object may be shown and hidden again
// within one replay. An expected shown object is really tested by the hidden room, and an expected
// hidden one by the shown room.
TEST(Restore, LaterReplaysWinOverEarlierOnes) {
    for (const Outcome& o : kOutcomes) {
        for (bool baseline : {false, true}) {
            if (baseline && o.overHiddenRoomOnly) continue;
            SCOPED_TRACE(std::string(o.what) + (baseline ? " over a shown room" : " over a hidden room"));
            Restored s(o.stores, baseline);
            EXPECT_EQ(s.f.shown(o.object), o.shown) << o.object;
        }
    }
}

// item_boo01 is replayed before item_taba01 and so takes slot 0. The later add holds the
// selection, hence index 1.
TEST(Restore, HeldItemsReturnInRestoreOrderNotInTheOrderTaken) {
    Restored s({{"item_taba01", 1}, {"item_boo01", 1}}, false);
    EXPECT_EQ(s.f.barSprites()[0], "item_boo01");
    EXPECT_EQ(s.f.barSprites()[1], "item_taba01");
    EXPECT_EQ(s.f.bar->selectedItemId, 1);
}

// Uses the fixture directly because Restored builds the default bar. With two slots and no hidden
// one after them, discovery ends at the missing third button.
TEST(Restore, HeldItemsBeyondTheBarAreLeftOutButTheirSceneIsReplayed) {
    ItemsFixture f;
    f.build(2, 0);
    for (const char* key : {"item_backet01", "item_flask01", "item_okasi01"}) f.host.store.writeInt(key, 1);
    // Shown beforehand so that the replay's hiding can be seen: the third item is refused by the
    // bar, yet its pickup button must still go.
    f.setShown("objBtnGet_okasi01", true);
    f.begin();
    EXPECT_EQ(f.barSprites(), (Lines{"item_backet01", "item_flask01"}));
    EXPECT_FALSE(f.shown("objBtnGet_okasi01"));
}

}  // namespace
}  // namespace wr::test
