// The alternate scenario's replays, as the scene looked when each item was held or used.

#include "alternate/alternate_tables.h"

#include "progress/keys.h"

namespace wr::alternate {

namespace {
using A = LoadAction;
}  // namespace

// Ties each item number to its store key and to the LoadAction field that holds its state. The
// fields are given as member pointers, so the table needs no LoadAction object; start() applies
// them to itself. Number 14, for example, makes start() read keys::kDrycell01 into itemSt14, and
// the replay loop later finds the same field again through the number. A new item needs a row
// here, a place in replayOrder(), a row in both replay tables and a larger kItemCount.
const std::vector<CachedItem>& cachedItems() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CachedItem> rows = {
        {.number = 0, .key = keys::kBookIt01, .cachedIn = &A::itemSt00},
        {.number = 1, .key = keys::kBookFr01, .cachedIn = &A::itemSt01},
        {.number = 2, .key = keys::kLight01, .cachedIn = &A::itemSt02},
        {.number = 3, .key = keys::kRex01, .cachedIn = &A::itemSt03},
        {.number = 4, .key = keys::kKeyblue01, .cachedIn = &A::itemSt04},
        {.number = 5, .key = keys::kMatatabi01, .cachedIn = &A::itemSt05},
        {.number = 6, .key = keys::kCatkey01, .cachedIn = &A::itemSt06},
        {.number = 7, .key = keys::kHammer01, .cachedIn = &A::itemSt07},
        {.number = 8, .key = keys::kDiamond01, .cachedIn = &A::itemSt08},
        {.number = 9, .key = keys::kDriver01, .cachedIn = &A::itemSt09},
        {.number = 10, .key = keys::kKeyred01, .cachedIn = &A::itemSt10},
        {.number = 11, .key = keys::kTimeclock01, .cachedIn = &A::itemSt11},
        {.number = 12, .key = keys::kDriverf01, .cachedIn = &A::itemSt12},
        {.number = 13, .key = keys::kDiamondf01, .cachedIn = &A::itemSt13},
        {.number = 14, .key = keys::kDrycell01, .cachedIn = &A::itemSt14},
        {.number = 15, .key = keys::kLight02, .cachedIn = &A::itemSt15},
        {.number = 16, .key = keys::kKasu01, .cachedIn = &A::itemSt16},
        {.number = 17, .key = keys::kSwitch01, .cachedIn = &A::itemSt17},
    };
    return rows;
}

// Holds each number from 0 to 17 exactly once. A number left out would never be replayed, and one
// listed twice would run its steps twice, additions to the bar included. The array's size is
// fixed: with an entry too few, the last place would be filled with 0 and item 0 would be replayed
// again at the end.
const std::array<int, kItemCount>& replayOrder() {
    // Item 1 comes before 3 and item 0 before 7, 8 and 9, because the later rows remove the book
    // the earlier ones may have added. Item 6 shows objBtnGK_newbox and 7, 8 and 9 hide it, so the
    // other way round an opened box would have its lock back. Item 7, when held, shows the pickups
    // that 8 and 9 hide again. Item 17 runs last: when used, it hides objImgUP_switch02 and
    // objImgUP_switch03, which the used replays of 9 and 8 have shown.
    static constexpr std::array<int, kItemCount> order = {0, 1, 2, 3, 14, 15, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 17};
    return order;
}

// Held: the pickup is gone, its place shows what is left, the item is back in the bar.
// The future part's screwdriver and diamond never go into the bar.
const std::vector<ReplayRow>& heldReplayRows() {
    // Some rows repeat the scene steps of an earlier item, so their result does not depend on that
    // item's stored state: row 3 clears the shelf as row 1 does, row 15 as row 2 does, and row 16
    // treats the drawer as row 5 does. Take items 0, 7 and 8 held and 9 not yet found. Row 0 adds
    // the first book; row 7 adds the hammer, removes the book and shows both other pickups; row 8
    // adds the diamond and hides its pickup. The bar ends with hammer and diamond, and the
    // screwdriver can still be taken.
    static const std::vector<ReplayRow> rows = {
        {.number = 0,
         .log = "it本ゲット！",
         .steps = {hide(&A::objBtnGet_book_it01), show(&A::objImgUP_shelf02_2), add(keys::kBookIt01)}},
        {.number = 1,
         .log = "fr本ゲット！",
         .steps = {hide(&A::objBtnGet_book_fr01), show(&A::objImgUP_shelf02_3), add(keys::kBookFr01)}},
        {.number = 2,
         .log = "ライトゲット！",
         .steps = {hide(&A::objBtnGet_light01), show(&A::objImgUP_shelf02_1), add(keys::kLight01)}},
        // The second book opened the old box: it is used up by the time the dinosaur is held.
        {.number = 3,
         .log = "恐竜ゲット！",
         .steps = {hide(&A::objBtnGet_rex01), show(&A::objImgUP_oldbox03), add(keys::kRex01),
                   hide(&A::objBtnGet_book_fr01), show(&A::objImgUP_shelf02_3), hide(&A::objGK_oldbox),
                   hide(&A::objBtnGK_oldbox), remove(keys::kBookFr01)}},
        {.number = 4,
         .log = "青鍵ゲット！",
         .steps = {hide(&A::objBtnGet_keyblue01), show(&A::objImgUP_dorabox03), hide(&A::objBtnGK_dorabox),
                   add(keys::kKeyblue01)}},
        {.number = 5,
         .log = "またたびゲット！",
         .steps = {hide(&A::objBtnGet_matatabi01), show(&A::objImgUP_bluehiki03), hide(&A::objBtnUp_bluehiki02),
                   add(keys::kMatatabi01)}},
        {.number = 6,
         .log = "猫鍵ゲット！",
         .steps = {hide(&A::objBtnGet_catkey01), show(&A::objImgUP_mado04), show(&A::objBtnGK_newbox),
                   add(keys::kCatkey01), show(&A::objImgBG1_02), show(&A::objImgUP1_mado03)}},
        // The first book opened the new box: whichever of its three contents is held, the
        // book is used up and the box's lock is gone.
        {.number = 7,
         .log = "ハンマーゲット！",
         .steps = {hide(&A::objBtnGet_hammer01), show(&A::objImgUP_newbox03), show(&A::objImgUP_newbox04_1),
                   show(&A::objBtnGet_diamond01), show(&A::objBtnGet_driver01), add(keys::kHammer01),
                   hide(&A::objBtnGK_newbox), remove(keys::kBookIt01)}},
        {.number = 8,
         .log = "ダイヤゲット！",
         .steps = {hide(&A::objBtnGet_diamond01), show(&A::objImgUP_newbox03), show(&A::objImgUP_newbox04_2),
                   add(keys::kDiamond01), hide(&A::objBtnGK_newbox), remove(keys::kBookIt01)}},
        {.number = 9,
         .log = "ドライバゲット！",
         .steps = {hide(&A::objBtnGet_driver01), show(&A::objImgUP_newbox03), show(&A::objImgUP_newbox04_3),
                   add(keys::kDriver01), hide(&A::objBtnGK_newbox), remove(keys::kBookIt01)}},
        {.number = 10,
         .log = "赤鍵ゲット！",
         .steps = {hide(&A::objBtnGet_keyred01), show(&A::objImgUP_redhiki03), add(keys::kKeyred01)}},
        {.number = 11,
         .log = "時計ゲット！",
         .steps = {hide(&A::objBtnGet_timeclock01), show(&A::objImgUP_redhiki05), add(keys::kTimeclock01)}},
        {.number = 12,
         .log = "ドライバーFゲット！",
         .steps = {hide(&A::objBtnGet_driverF01), show(&A::objImgUP_desktopF02)}},
        {.number = 13,
         .log = "ダイヤFゲット！",
         .steps = {hide(&A::objBtnGet_diamondF01), show(&A::objImgUP_switchF03)}},
        {.number = 14, .log = "電池ゲット！", .steps = {add(keys::kDrycell01)}},
        // The lit light is the light with the dry cell in it; both stay in the bar.
        {.number = 15,
         .log = "点灯ライトゲット！",
         .steps = {add(keys::kLight02), hide(&A::objBtnGet_light01), show(&A::objImgUP_shelf02_1)}},
        {.number = 16,
         .log = "カスゲット！",
         .steps = {add(keys::kKasu01), hide(&A::objBtnGet_matatabi01), show(&A::objImgUP_bluehiki03),
                   hide(&A::objBtnUp_bluehiki02)}},
        {.number = 17,
         .log = "スイッチゲット！",
         .steps = {add(keys::kSwitch01), show(&A::objImgUP_switch02), show(&A::objBtnSet_diamond01)}},
    };
    return rows;
}

// Used: the item is gone from the bar for good and its place shows what it did. Only
// the dregs and the switch leave a flag behind, stored again at every restore.
const std::vector<ReplayRow>& usedReplayRows() {
    // For one item start() runs either its held row or its used row, so a used row has to bring
    // along the traces of the pickup it still needs. Row 4 hides the blue key's pickup and shows
    // objImgUP_dorabox03 as the held row does, then adds what the key did to the drawer. Row 12
    // depends on the stored flag: with keys::kDone it shows objImgUP_switchF02 and the diamond's
    // pickup, with any other value only objImgUP_switchF03. Row 14 has no steps, so a used dry
    // cell leaves just a log line.
    static const std::vector<ReplayRow> rows = {
        {.number = 0, .log = "it本", .steps = {hide(&A::objBtnGet_book_it01), show(&A::objImgUP_shelf02_2)}},
        {.number = 1, .log = "fr本", .steps = {hide(&A::objBtnGet_book_fr01), show(&A::objImgUP_shelf02_3)}},
        {.number = 2, .log = "ライト", .steps = {hide(&A::objBtnGet_light01), show(&A::objImgUP_shelf02_1)}},
        {.number = 3,
         .log = "恐竜",
         .steps = {hide(&A::objBtnGet_rex01), show(&A::objImgUP_oldbox03), hide(&A::objBtnGet_book_fr01),
                   show(&A::objImgUP_shelf02_3), hide(&A::objGK_oldbox), hide(&A::objBtnGK_oldbox),
                   remove(keys::kBookFr01)}},
        {.number = 4,
         .log = "青鍵",
         .steps = {show(&A::objImgUP_bluehiki01key), show(&A::objBtnSet_bluehiki02), hide(&A::objBtnGK_dorabox),
                   hide(&A::objBtnGet_keyblue01), show(&A::objImgUP_dorabox03)}},
        {.number = 5,
         .log = "またたび",
         .steps = {hide(&A::objBtnGet_matatabi01), show(&A::objImgUP_bluehiki03), hide(&A::objBtnUp_bluehiki02)}},
        {.number = 6,
         .log = "猫鍵",
         .steps = {show(&A::objImgUP_newbox02), hide(&A::objBtnSet_catkey01), show(&A::objImgBG1_02),
                   show(&A::objImgUP1_mado03), show(&A::objBtnGK_newbox)}},
        {.number = 7,
         .log = "ハンマー",
         .steps = {hide(&A::objBtnGet_hammer01), show(&A::objImgUP_redhiki02), show(&A::objBtnGet_keyred01),
                   hide(&A::objBtnGK_newbox), remove(keys::kBookIt01), show(&A::objImgUP_desk02),
                   show(&A::objImgUP_newbox03), show(&A::objImgUP_newbox04_1)}},
        {.number = 8,
         .log = "ダイヤ",
         .steps = {hide(&A::objBtnGet_diamond01), show(&A::objImgUP_switch03), hide(&A::objBtnSet_diamond01),
                   show(&A::objBtnSet_switch01), hide(&A::objBtnGK_newbox), remove(keys::kBookIt01),
                   show(&A::objImgUP_newbox03), show(&A::objImgUP_newbox04_2)}},
        {.number = 9,
         .log = "ドライバ",
         .steps = {hide(&A::objBtnGet_driver01), show(&A::objImgUP_switch02), show(&A::objBtnSet_diamond01),
                   hide(&A::objBtnGK_newbox), remove(keys::kBookIt01), show(&A::objImgUP_newbox03),
                   show(&A::objImgUP_newbox04_3)}},
        {.number = 10,
         .log = "赤鍵",
         .steps = {show(&A::objImgUP_redhiki03key), show(&A::objBtnSet_redhiki04), hide(&A::objBtnGet_keyred01),
                   show(&A::objImgUP_redhiki03)}},
        {.number = 11,
         .log = "時計",
         .steps = {hide(&A::objBtnGet_timeclock01), show(&A::objImgUP_clock02), show(&A::objBtnGK_time),
                   show(&A::objImgBG3_02), show(&A::objImgUP_redhiki05)}},
        // The future part looks as the switch left it; the switch's own replay comes last
        // and stores the flag only after this has read it.
        {.number = 12,
         .log = "ドライバーF",
         .steps = {read(keys::kFlagFuture, &A::flagFuture),
                   showIf(&A::objImgUP_switchF02, &A::flagFuture, keys::kDone),
                   showIf(&A::objBtnGet_diamondF01, &A::flagFuture, keys::kDone),
                   showUnless(&A::objImgUP_switchF03, &A::flagFuture, keys::kDone)}},
        {.number = 13, .log = "ダイヤF", .steps = {show(&A::objImgUP_shelfF02), show(&A::objBtnSet_shelfbox01)}},
        {.number = 14, .log = "電池"},
        {.number = 15, .log = "点灯ライト", .steps = {show(&A::objImgUP_yami02)}},
        {.number = 16,
         .log = "カス",
         .steps = {show(&A::objImgUP_mado02), record(keys::kSetKasu), hide(&A::objBtnGet_matatabi01),
                   show(&A::objImgUP_bluehiki03), hide(&A::objBtnUp_bluehiki02)}},
        {.number = 17,
         .log = "スイッチ",
         .steps = {hide(&A::objImgUP_switch02), hide(&A::objImgUP_switch03), record(keys::kFlagFuture)}},
    };
    return rows;
}

}  // namespace wr::alternate
