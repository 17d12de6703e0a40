// The inventory bar: slot discovery, adding, selecting, opening the detail view and
// the two removals, on bars with room left and on full ones.

#include <gtest/gtest.h>

#include "items_fixture.h"

namespace wr::test {
namespace {

using Sprites = std::vector<std::string>;
using Alphas = std::vector<float>;
// Sprite name that build() gives a slot and that an emptied slot shows again, so expected vectors
// mark free slots with it.
constexpr const char* kBox = "item_box";

// gtest makes a new BarTest for each test, so scene, store and log start fresh.
// ItemInfoAction::preItemNo is static and outlives a test, so a test that checks it must set it
// first.
struct BarTest : ::testing::Test {
    ItemsFixture f;
    // Runs straight through the first frame, after which btnList is filled. A test that must
    // change the scene before slot discovery calls build() and begin() itself.
    void start(int slots, int hiddenSlots = 1) {
        f.build(slots, hiddenSlots);
        f.begin();
    }
    void fill(std::initializer_list<const char*> items) {
        for (const char* item : items) f.bar->add(item);
    }
};

// build(6, 2) makes slots 0 to 7 with 6 and 7 hidden. Showing 7 again tells a scan that stops at 6
// from one that skips it: six entries, the last being ButtonItem (5).
TEST_F(BarTest, DiscoveryStopsAtTheFirstHiddenOrMissingSlot) {
    f.build(6, 2);
    f.slots[7]->setShown(true);  // shown, but past the hidden slot 6
    f.begin();
    EXPECT_EQ(f.bar->btnList.size(), 6u);
    EXPECT_EQ(f.bar->btnList.back().name(), "ButtonItem (5)");
    EXPECT_EQ(f.bar->selectedItemId, -1);
}

TEST_F(BarTest, AddFillsTheFirstEmptySlotsAndSelectsTheNewest) {
    start(6);
    const size_t firstLine = f.host.log.lines().size();
    fill({"item_wand01", "item_hoki01", "item_sissor01"});
    EXPECT_EQ(f.barSprites(), (Sprites{"item_wand01", "item_hoki01", "item_sissor01", kBox, kBox, kBox}));
    EXPECT_EQ(f.bar->selectedItemId, 2);
    EXPECT_FLOAT_EQ(f.barAlphas()[0], 0.5f);
    EXPECT_FLOAT_EQ(f.barAlphas()[1], 0.5f);
    EXPECT_FLOAT_EQ(f.barAlphas()[2], 1.f);
    EXPECT_EQ(f.logSince(firstLine), (Sprites{"アイテム追加", "アイテム追加", "アイテム追加"}));
}

// The tap first moves the selection from 1 to 0, so a refused add that touched the selection would
// be noticed. The add does dim the bar: both alphas read 0.5 while slot 0 stays selected.
TEST_F(BarTest, AFullBarRefusesAnItemAndKeepsItsSelection) {
    start(2);
    fill({"item_wand01", "item_hoki01"});
    f.tapSlot(0);
    f.bar->add("item_sissor01");
    EXPECT_EQ(f.barSprites(), (Sprites{"item_wand01", "item_hoki01"}));
    EXPECT_EQ(f.barAlphas(), (Alphas{0.5f, 0.5f}));
    EXPECT_EQ(f.bar->selectedItemId, 0);
}

TEST_F(BarTest, TapSelectsThenASecondTapOpensTheDetailView) {
    start(6);
    fill({"item_wand01", "item_hoki01", "item_sissor01"});
    // 7 matches no slot of this bar, so it shows that the first tap leaves the number alone and
    // the second sets it to the tapped slot, 0.
    ItemInfoAction::preItemNo = 7;
    f.setShown("objPanelItem", false);
    const size_t firstLine = f.host.log.lines().size();

    f.tapSlot(0);
    EXPECT_EQ(f.bar->selectedItemId, 0);
    EXPECT_EQ(f.barAlphas(), (Alphas{1.f, 0.5f, 0.5f, 1.f, 1.f, 1.f}));  // empty slots keep the scene's tint
    EXPECT_FALSE(f.shown("objPanelItem"));
    EXPECT_EQ(ItemInfoAction::preItemNo, 7);

    f.tapSlot(0);
    EXPECT_EQ(f.bar->selectedItemId, 0);
    EXPECT_TRUE(f.shown("objPanelItem"));
    EXPECT_EQ(f.object("imgItem").image()->sprite.name, "item_wand01");
    EXPECT_EQ(ItemInfoAction::preItemNo, 0);
    // Ten lines, five per tap: the first tap takes the selecting branch, the second the detail
    // branch, and both end with the itemList.click line.
    EXPECT_EQ(f.logSince(firstLine),
              (Sprites{"アイテムクリック!", "ボタン番号: 0", "選択中解除", "新規選択: item_wand01",
                       "itemList.click: ButtonItem (0)", "アイテムクリック!", "ボタン番号: 0", "詳細表示",
                       "item_wand01", "itemList.click: ButtonItem (0)"}));
}

TEST_F(BarTest, TappingAnEmptySlotChangesNothing) {
    start(4);
    fill({"item_wand01", "item_hoki01"});
    f.tapSlot(3);
    EXPECT_EQ(f.bar->selectedItemId, 1);
    EXPECT_EQ(f.barAlphas()[1], 1.f);
}

// Digits are read whole, so (12) gives 12. Missing digits, a sign, a stray space or a missing
// closing bracket give -1, the same number that means no selection.
TEST(SlotNumber, IsReadFromTheButtonNameAndOnlyFromTheSlotForm) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"ButtonItem (0)", 0},   {"ButtonItem (12)", 12}, {"ButtonItem ()", -1}, {"ButtonItem (x)", -1},
        {"ButtonItem (3", -1},   {"Button", -1},          {"", -1},              {"ButtonItem (-1)", -1},
        {"objBtnGet_key01", -1}, {"ButtonItem (1 )", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(slotNumberOf(c.name), c.number) << c.name;
}

// Removals. On a bar with room left the items after the removed one move up and the
// slot they leave ends transparent; on a full bar the last slot must end empty too,
// or the removed item (or a second copy of the last one) would stay usable.
struct Removal {
    const char* what;
    int slots;
    // Added in this order, so the last one is selected when the select step starts.
    std::vector<const char*> items;
    int select;              // slot to select before the removal, -1 for none
    const char* removeByKey;  // null: remove the selected item
    Sprites sprites;
    Alphas alphas;
    int selectedAfter;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Removal;
// failures then print the description instead of raw bytes.
void PrintTo(const Removal& r, std::ostream* os) { *os << r.what; }

class RemovalTest : public BarTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovalTest, LeavesTheBarPackedWithTheVacatedSlotEmpty) {
    const Removal& r = GetParam();
    start(r.slots);
    for (const char* item : r.items) f.bar->add(item);
    // The tap is skipped when the slot is already selected, because a tap on the selected slot
    // opens the detail view.
    if (r.select >= 0 && r.select != f.bar->selectedItemId) f.tapSlot(r.select);
    if (r.removeByKey) f.bar->removeSprItem(r.removeByKey);
    else f.bar->removeSelectedItem();
    EXPECT_EQ(f.barSprites(), r.sprites);
    EXPECT_EQ(f.barAlphas(), r.alphas);
    EXPECT_EQ(f.bar->selectedItemId, r.selectedAfter);
}

const char* kA = "item_wand01";
const char* kB = "item_hoki01";
const char* kC = "item_sissor01";
const char* kD = "item_brash01";

// First row traced: kB leaves slot 1, kC and kD move to 1 and 2, and slot 3 gets the box sprite
// with alpha 0, while slots 4 and 5, which held no item, keep alpha 1. selectedAfter is a slot
// index: in the third row it stays 2 although kC moves to slot 1.
INSTANTIATE_TEST_SUITE_P(
    Bar, RemovalTest,
    ::testing::Values(
        Removal{"selected from the middle of a bar with room", 6, {kA, kB, kC, kD}, 1, nullptr,
                {kA, kC, kD, kBox, kBox, kBox}, {0.5f, 0.5f, 0.5f, 0.f, 1.f, 1.f}, -1},
        Removal{"selected last item of a bar with room", 6, {kA, kB, kC}, 2, nullptr,
                {kA, kB, kBox, kBox, kBox, kBox}, {0.5f, 0.5f, 0.f, 1.f, 1.f, 1.f}, -1},
        Removal{"by key from the middle of a bar with room, selection kept", 6, {kA, kB, kC}, 2, kB,
                {kA, kC, kBox, kBox, kBox, kBox}, {0.5f, 0.5f, 0.f, 1.f, 1.f, 1.f}, 2},
        Removal{"selected last slot of a full bar", 3, {kA, kB, kC}, 2, nullptr, {kA, kB, kBox}, {0.5f, 0.5f, 0.f},
                -1},
        Removal{"selected first slot of a full bar", 3, {kA, kB, kC}, 0, nullptr, {kB, kC, kBox}, {0.5f, 0.5f, 0.f},
                -1},
        Removal{"by key in the last slot of a full bar", 3, {kA, kB, kC}, 0, kC, {kA, kB, kBox}, {1.f, 0.5f, 0.f}, -1},
        Removal{"by key in the middle of a full bar", 3, {kA, kB, kC}, 2, kB, {kA, kC, kBox}, {0.5f, 0.5f, 0.f}, 2}),
    [](const ::testing::TestParamInfo<Removal>& info) {
        // gtest accepts only letters, digits and underscores in these names, and they must differ
        // between rows. The cast keeps std::isalnum defined for negative char values.
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Both rounds need the vacated last slot to count as empty: kA kB kC loses kC and takes kD, then
// loses kA, closes up to kB kD and takes kC in slot 2.
TEST_F(BarTest, AFullBarTakesANewItemAgainAfterARemoval) {
    start(3);
    fill({kA, kB, kC});
    f.bar->removeSelectedItem();
    f.bar->add(kD);
    EXPECT_EQ(f.barSprites(), (Sprites{kA, kB, kD}));
    f.tapSlot(0);
    f.bar->removeSelectedItem();
    f.bar->add(kC);
    EXPECT_EQ(f.barSprites(), (Sprites{kB, kD, kC}));
    EXPECT_EQ(f.bar->selectedItemId, 2);
}

TEST_F(BarTest, RemovalsThatDoNotApplyChangeNothing) {
    start(6);
    fill({kA, kB, kC});
    f.bar->removeSelectedItem();  // nothing is selected after a removal
    const auto sprites = f.barSprites();
    const auto alphas = f.barAlphas();
    const size_t firstLine = f.host.log.lines().size();

    // A key that is not in the bar still walks the six slots, which logs their indices, and then
    // leaves the bar as it was.
    f.bar->removeSprItem("item_key01");
    EXPECT_EQ(f.logSince(firstLine), (Sprites{"0", "1", "2", "3", "4", "5"}));
    f.bar->removeSelectedItem();
    f.bar->removeIdItem(0);
    EXPECT_EQ(f.barSprites(), sprites);
    EXPECT_EQ(f.barAlphas(), alphas);
    EXPECT_EQ(f.bar->selectedItemId, -1);
}

TEST_F(BarTest, RemovalByKeyLogsTheSlotWithItsIdeographicSpace) {
    start(4);
    fill({kA, kB, kC});
    const size_t firstLine = f.host.log.lines().size();
    f.bar->removeSprItem(kB);
    // The match at slot 1 adds three lines and the scan then goes on to 2 and 3. The space before
    // the 1 is U+3000; an ASCII space would not compare equal.
    EXPECT_EQ(f.logSince(firstLine), (Sprites{"0", "1", "すぷらは:　1", "途中", "空", "2", "3"}));
}

}  // namespace
}  // namespace wr::test
