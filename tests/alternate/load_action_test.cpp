// The alternate restore against its room: what each stored state brings back, in which
// order, and what it writes. A replay's effect on a scene object is the last thing it
// does to it, so each store is restored twice: once over a room with every object
// shown, which tells what ends hidden, once over a room with every object hidden,
// which tells what ends shown.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "alternate_fixture.h"
#include "progress/keys.h"

namespace wr::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Stored = std::map<std::string, int32_t>;

// One stored state and what its restore must leave behind. The sets are compared whole, so an
// object that the restore switches but the case does not list fails it. An object in neither set
// is one the restore leaves as it started.
struct StoreCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    Stored stored;
    std::vector<std::string> log;
    std::set<std::string> endShown;
    std::set<std::string> endHidden;
    // The item keys in slot order, with the empty slots left out.
    std::vector<std::string> bar;
    // The flags the restore itself stores, on top of the preset ones. The size is also the
    // expected number of writes and of saves, so storing one flag twice fails the case.
    Stored writes = {};
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure; without it
// the parameter would show as raw bytes.
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// Gives each alternate item the same state. In the cases below 1 is held and -1 is used, while 2
// is neither and replays nothing.
Stored everyItem(int32_t state) {
    Stored all;
    for (const char* key : keys::kAlternateItems) all[key] = state;
    return all;
}

// Replaces the whole store, so nothing from an earlier restore remains. The counters are zeroed
// last, which leaves the setup's own writes out of what the tests count. Nothing is saved here,
// and the check of the saved copy relies on that.
void preset(MemoryHost& host, const Stored& stored) {
    host.store.clearAll();
    for (auto& [key, value] : stored) host.store.writeInt(key, value);
    host.store.writes = 0;
    host.store.saves = 0;
}

// A held item logs a line ending in ゲット！ and a used one the bare word. In FirstBookHeldHammerUsed
// the book is 1 and the hammer -1, so the log is "it本ゲット！" and then "ハンマー". The bar stays empty
// all the same, because a held book takes no slot and a used hammer has left its own.
const std::vector<StoreCase>& storeCases() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<StoreCase> cases = {
        {.name = "EmptyStore", .stored = {}, .log = {}, .endShown = {}, .endHidden = {}, .bar = {}},
        {.name = "ValueTwoEverywhere", .stored = everyItem(2), .log = {}, .endShown = {}, .endHidden = {}, .bar = {}},
        {.name = "SecondBookAndDinosaurHeld",
         .stored = {{keys::kBookFr01, 1}, {keys::kRex01, 1}},
         .log = {"fr本ゲット！", "恐竜ゲット！"},
         .endShown = {"objImgUP_shelf02_3", "objImgUP_oldbox03"},
         .endHidden = {"objBtnGet_book_fr01", "objBtnGet_rex01", "objGK_oldbox", "objBtnGK_oldbox"},
         .bar = {keys::kRex01}},
        {.name = "FirstBookAndHammerHeld",
         .stored = {{keys::kBookIt01, 1}, {keys::kHammer01, 1}},
         .log = {"it本ゲット！", "ハンマーゲット！"},
         .endShown = {"objImgUP_shelf02_2", "objImgUP_newbox03", "objImgUP_newbox04_1", "objBtnGet_diamond01",
                      "objBtnGet_driver01"},
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_hammer01", "objBtnGK_newbox"},
         .bar = {keys::kHammer01}},
        {.name = "FirstBookHeldHammerUsed",
         .stored = {{keys::kBookIt01, 1}, {keys::kHammer01, -1}},
         .log = {"it本ゲット！", "ハンマー"},
         .endShown = {"objImgUP_shelf02_2", "objImgUP_redhiki02", "objBtnGet_keyred01", "objImgUP_desk02",
                      "objImgUP_newbox03", "objImgUP_newbox04_1"},
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_hammer01", "objBtnGK_newbox"},
         .bar = {}},
        {.name = "FirstBookAndDiamondHeld",
         .stored = {{keys::kBookIt01, 1}, {keys::kDiamond01, 1}},
         .log = {"it本ゲット！", "ダイヤゲット！"},
         .endShown = {"objImgUP_shelf02_2", "objImgUP_newbox03", "objImgUP_newbox04_2"},
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_diamond01", "objBtnGK_newbox"},
         .bar = {keys::kDiamond01}},
        {.name = "FirstBookHeldDiamondUsed",
         .stored = {{keys::kBookIt01, 1}, {keys::kDiamond01, -1}},
         .log = {"it本ゲット！", "ダイヤ"},
         .endShown = {"objImgUP_shelf02_2", "objImgUP_switch03", "objBtnSet_switch01", "objImgUP_newbox03",
                      "objImgUP_newbox04_2"},
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_diamond01", "objBtnSet_diamond01", "objBtnGK_newbox"},
         .bar = {}},
        {.name = "FirstBookAndScrewdriverHeld",
         .stored = {{keys::kBookIt01, 1}, {keys::kDriver01, 1}},
         .log = {"it本ゲット！", "ドライバゲット！"},
         .endShown = {"objImgUP_shelf02_2", "objImgUP_newbox03", "objImgUP_newbox04_3"},
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_driver01", "objBtnGK_newbox"},
         .bar = {keys::kDriver01}},
        {.name = "FirstBookHeldScrewdriverUsed",
         .stored = {{keys::kBookIt01, 1}, {keys::kDriver01, -1}},
         .log = {"it本ゲット！", "ドライバ"},
         .endShown = {"objImgUP_shelf02_2", "objImgUP_switch02", "objBtnSet_diamond01", "objImgUP_newbox03",
                      "objImgUP_newbox04_3"},
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_driver01", "objBtnGK_newbox"},
         .bar = {}},
        {.name = "FuturePartHeld",
         .stored = {{keys::kDriverf01, 1}, {keys::kDiamondf01, 1}},
         .log = {"ドライバーFゲット！", "ダイヤFゲット！"},
         .endShown = {"objImgUP_desktopF02", "objImgUP_switchF03"},
         .endHidden = {"objBtnGet_driverF01", "objBtnGet_diamondF01"},
         .bar = {}},
        {.name = "LitLightWithLightAndDryCellHeld",
         .stored = {{keys::kLight01, 1}, {keys::kDrycell01, 1}, {keys::kLight02, 1}},
         .log = {"ライトゲット！", "電池ゲット！", "点灯ライトゲット！"},
         .endShown = {"objImgUP_shelf02_1"},
         .endHidden = {"objBtnGet_light01"},
         .bar = {keys::kLight01, keys::kDrycell01, keys::kLight02}},
        {.name = "EverythingHeld",
         .stored = everyItem(1),
         .log = {"it本ゲット！", "fr本ゲット！", "ライトゲット！", "恐竜ゲット！", "電池ゲット！", "点灯ライトゲット！",
                 "青鍵ゲット！", "またたびゲット！", "カスゲット！", "猫鍵ゲット！", "ハンマーゲット！", "ダイヤゲット！",
                 "ドライバゲット！", "赤鍵ゲット！", "時計ゲット！", "ドライバーFゲット！", "ダイヤFゲット！",
                 "スイッチゲット！"},
         .endShown = {"objImgUP_shelf02_1", "objImgUP_shelf02_2", "objImgUP_shelf02_3", "objImgUP_oldbox03",
                      "objImgUP_dorabox03", "objImgUP_bluehiki03", "objImgUP_mado04", "objImgUP_newbox04_1",
                      "objImgUP_newbox04_2", "objImgUP_newbox04_3", "objImgUP_redhiki03", "objImgUP_redhiki05",
                      "objImgUP_switch02", "objImgUP_desktopF02", "objImgUP_switchF03", "objBtnSet_diamond01",
                      "objImgUP_newbox03", "objImgBG1_02", "objImgUP1_mado03"},
         // The hammer's replay shows the diamond and screwdriver pickups; their own
         // replays, later, take them away again. The cat key's lock button goes the same way.
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_book_fr01", "objBtnGet_light01", "objBtnGet_rex01",
                       "objBtnGet_keyblue01", "objBtnGet_matatabi01", "objBtnGet_catkey01", "objBtnGet_hammer01",
                       "objBtnGet_diamond01", "objBtnGet_driver01", "objBtnGet_keyred01", "objBtnGet_timeclock01",
                       "objBtnGet_driverF01", "objBtnGet_diamondF01", "objBtnUp_bluehiki02", "objBtnGK_newbox",
                       "objGK_oldbox", "objBtnGK_oldbox", "objBtnGK_dorabox"},
         // Replay order, not pickup order; both books are used up; the future part's
         // two items never enter the bar.
         .bar = {keys::kLight01, keys::kRex01, keys::kDrycell01, keys::kLight02, keys::kKeyblue01, keys::kMatatabi01,
                 keys::kKasu01, keys::kCatkey01, keys::kHammer01, keys::kDiamond01, keys::kDriver01, keys::kKeyred01,
                 keys::kTimeclock01, keys::kSwitch01}},
        {.name = "EverythingUsed",
         .stored = everyItem(-1),
         .log = {"it本", "fr本", "ライト", "恐竜", "電池", "点灯ライト", "青鍵", "またたび", "カス", "猫鍵", "ハンマー",
                 "ダイヤ", "ドライバ", "赤鍵", "時計", "ドライバーF", "ダイヤF", "スイッチ"},
         // The screwdriver's replay shows the diamond's spot again after the diamond's
         // replay hid it; the switch, last, hides both switch pictures.
         .endShown = {"objImgUP_shelf02_1", "objImgUP_shelf02_2", "objImgUP_shelf02_3", "objImgUP_oldbox03",
                      "objImgUP_yami02", "objImgUP_bluehiki01key", "objBtnSet_bluehiki02", "objImgUP_dorabox03",
                      "objImgUP_bluehiki03", "objImgUP_mado02", "objImgUP_newbox02", "objImgBG1_02",
                      "objImgUP1_mado03", "objImgUP_redhiki02", "objImgUP_desk02", "objImgUP_newbox03",
                      "objImgUP_newbox04_1", "objImgUP_newbox04_2", "objImgUP_newbox04_3", "objBtnSet_switch01",
                      "objBtnSet_diamond01", "objImgUP_redhiki03key", "objBtnSet_redhiki04", "objImgUP_redhiki03",
                      "objImgUP_clock02", "objBtnGK_time", "objImgBG3_02", "objImgUP_redhiki05",
                      "objImgUP_switchF03", "objImgUP_shelfF02", "objBtnSet_shelfbox01"},
         .endHidden = {"objBtnGet_book_it01", "objBtnGet_book_fr01", "objBtnGet_light01", "objBtnGet_rex01",
                       "objGK_oldbox", "objBtnGK_oldbox", "objBtnGK_dorabox", "objBtnGet_keyblue01",
                       "objBtnGet_matatabi01", "objBtnUp_bluehiki02", "objBtnSet_catkey01", "objBtnGet_hammer01",
                       "objBtnGK_newbox", "objBtnGet_diamond01", "objBtnGet_driver01", "objBtnGet_keyred01",
                       "objBtnGet_timeclock01", "objImgUP_switch02", "objImgUP_switch03"},
         .bar = {},
         .writes = {{keys::kSetKasu, 1}, {keys::kFlagFuture, 1}}},
    };
    return cases;
}

// Holds no state of its own: each case builds a new AlternateRoom, so no store or log passes from
// one case to another.
class StoredStates : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoredStates, ReplayOntoTheRoom) {
    const StoreCase& c = GetParam();
    AlternateRoom room;

    // The store has to be filled before the start, because the restore reads the states as the
    // scene starts.
    preset(room.host, c.stored);
    room.start(/*roomShown=*/true);
    EXPECT_EQ(room.roomObjects(false), c.endHidden) << "ends hidden";
    EXPECT_THAT(room.restoreLog(), ElementsAreArray(c.log));
    EXPECT_THAT(room.barItems(), ElementsAreArray(c.bar));

    // The flags are laid over the preset values and the store is compared whole, so a replay that
    // changed an item's own state would show up as well.
    Stored expected = c.stored;
    for (auto& [key, value] : c.writes) expected[key] = value;
    EXPECT_EQ(room.host.store.all(), expected);
    // The count catches a write that stores a value already there, which comparing the maps cannot
    // show.
    EXPECT_EQ(room.host.store.writes, static_cast<int>(c.writes.size()));
    // Each flag is saved as soon as it is stored.
    EXPECT_EQ(room.host.store.saves, static_cast<int>(c.writes.size()));
    // The preset values were written but not saved, so the saved copy is empty unless the restore
    // saves. A save takes the whole store, which is why the full map is expected and not just the
    // flags.
    EXPECT_EQ(room.host.store.saved(), c.writes.empty() ? Stored{} : expected);

    // The first restore may have stored flags that a second one would read, "flag_future" among
    // them, so the store is put back before the room starts again.
    preset(room.host, c.stored);
    room.start(/*roomShown=*/false);
    EXPECT_EQ(room.roomObjects(true), c.endShown) << "ends shown";
}

// The lambda names each test after its case instead of its index, so a failure reads as
// ReplayOntoTheRoom/EverythingHeld and a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(AlternateRestore, StoredStates, ::testing::ValuesIn(storeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlternateRestore, FullRestoreFillsTheBarInReplayOrderAndSelectsTheLast) {
    AlternateRoom room;
    // All 18 items are held, but the two books and the two items of the future part take no slot,
    // which leaves 14 for the bar: slots 0 to 13, with 14 and 15 empty.
    preset(room.host, everyItem(1));
    room.start();
    const std::vector<std::string> slots = room.barSprites();
    // An ASSERT, since the lines below index up to slot 15 and would read past the end of a
    // shorter bar.
    ASSERT_EQ(slots.size(), 16u) << "the hidden seventeenth slot ends the bar";
    EXPECT_EQ(slots[13], keys::kSwitch01);
    EXPECT_EQ(slots[14], "item_box");
    EXPECT_EQ(slots[15], "item_box");
    // Slots count from 0, so the fourteenth and last item added sits in slot 13.
    EXPECT_EQ(room.bar().selectedItemId, 13);
}

TEST(AlternateRestore, CachesTheStatesAsReadAtSceneStart) {
    AlternateRoom room;
    // The 5 is neither held nor used, and the cache must keep it as read. The field numbers do not
    // follow the replay order: the future diamond is itemSt13, though its line comes next to last
    // in the full log.
    preset(room.host, {{keys::kBookIt01, 1}, {keys::kDiamondf01, -1}, {keys::kSwitch01, 5}});
    room.start();
    const LoadAction& restore = room.loadAction();
    EXPECT_EQ(restore.itemSt00, 1);
    EXPECT_EQ(restore.itemSt13, -1);
    EXPECT_EQ(restore.itemSt17, 5);
    // An item with no stored value counts as 0.
    EXPECT_EQ(restore.itemSt12, 0);
    EXPECT_EQ(restore.itemList.lock().get(), &room.bar());
}

// The switch's replay stores "flag_future" after the future screwdriver's replay has
// read it, so the future part catches up one restore late.
TEST(AlternateRestore, UsedSwitchReachesTheFuturePartOnTheNextRestore) {
    AlternateRoom room;
    preset(room.host, {{keys::kDriverf01, -1}, {keys::kSwitch01, -1}});

    room.start();
    EXPECT_TRUE(room.object("objImgUP_switchF03").shown());
    EXPECT_FALSE(room.object("objImgUP_switchF02").shown());
    EXPECT_FALSE(room.object("objBtnGet_diamondF01").shown());
    // The cached flag is still 0 while the store already holds 1, because the switch's replay
    // writes the store and leaves the field alone.
    EXPECT_EQ(room.loadAction().flagFuture, 0);
    EXPECT_EQ(room.host.store.saved().at(keys::kFlagFuture), 1);

    // No preset in between: this start has to find the flag that the first one stored. The objects
    // are looked up again afterwards, since each start loads a new scene.
    room.start();
    EXPECT_FALSE(room.object("objImgUP_switchF03").shown());
    EXPECT_TRUE(room.object("objImgUP_switchF02").shown());
    EXPECT_TRUE(room.object("objBtnGet_diamondF01").shown());
    EXPECT_EQ(room.loadAction().flagFuture, 1);
}

TEST(AlternateRestore, UsedDregsStoreTheirFlagAtEveryRestore) {
    AlternateRoom room;
    preset(room.host, {{keys::kKasu01, -1}});
    // The store is not preset again inside the loop, so the counts add up: 1, 2, then 3. The flag
    // is written and saved each time, even though it already holds 1.
    for (int restore = 1; restore <= 3; ++restore) {
        room.start();
        EXPECT_EQ(room.host.store.saved().at(keys::kSetKasu), 1);
        EXPECT_EQ(room.host.store.writes, restore);
        EXPECT_EQ(room.host.store.saves, restore);
    }
}

// Without the bar there is nowhere to put the held items back: the room stays as laid
// out rather than half restored, and nothing is stored.
TEST(AlternateRestore, WithoutTheBarNothingIsReplayed) {
    AlternateRoom room;
    // Used items are the telling choice here: a full restore of them stores two flags, so zero
    // writes shows that no replay ran. With held items the count would be zero either way.
    preset(room.host, everyItem(-1));
    // The room starts all shown, so any object a replay hid would stand out. The bar's object is
    // hidden before the scene starts, and the restore then finds no bar.
    room.start(/*roomShown=*/true, {"ItemClass"});
    EXPECT_THAT(room.roomObjects(false), IsEmpty());
    EXPECT_THAT(room.restoreLog(), IsEmpty());
    EXPECT_EQ(room.host.store.writes, 0);
    EXPECT_EQ(room.host.store.saves, 0);
}

TEST(AlternateRestore, ReplaysOfNumbersOutsideTheItemsDoNothing) {
    AlternateRoom room;
    room.start();
    // Taken after a start over an empty store, which replays nothing, so the room is still as the
    // scene file lays it out.
    const auto before = room.room();
    // Counts the raw log instead of restoreLog, so that a line from the bar would be noticed too.
    const size_t lines = room.host.log.lines().size();
    for (const char* op : {"LoadItem", "LoadItem2"})
        for (const char* number : {"-1", "18", "19", "100"})
            ASSERT_TRUE(room.engine->call(room.loadAction(), op, number)) << op << " " << number;
    EXPECT_EQ(room.room(), before);
    EXPECT_EQ(room.host.log.lines().size(), lines);
    EXPECT_THAT(room.barItems(), IsEmpty());
    EXPECT_EQ(room.host.store.writes, 0);
}

}  // namespace
}  // namespace wr::test
