#pragma once
// Every key the progress store holds, declared once. Item keys double as the item's
// sprite name and as the content of an inventory slot, so the same constant serves all
// three. Item values: 0 not found yet, 1 held, -1 used up. Flag values: 0 not yet, 1 done.
// Hint keys are not here: their names come from the hint buttons' bindings in the scene.

#include <array>

namespace wr::keys {

// Main scenario items, in the order the scene-start restore reads them.
inline constexpr const char* kBacket01 = "item_backet01";
inline constexpr const char* kFlask01 = "item_flask01";
inline constexpr const char* kOkasi01 = "item_okasi01";
inline constexpr const char* kSkal01 = "item_skal01";
inline constexpr const char* kSkalobj01 = "item_skalobj01";
inline constexpr const char* kApple01 = "item_apple01";
inline constexpr const char* kHoki01 = "item_hoki01";
inline constexpr const char* kBacket02 = "item_backet02";
inline constexpr const char* kSissor01 = "item_sissor01";
inline constexpr const char* kBoo01 = "item_boo01";
inline constexpr const char* kTaba01 = "item_taba01";
inline constexpr const char* kBrash01 = "item_brash01";
inline constexpr const char* kDeckbrash01 = "item_deckbrash01";
inline constexpr const char* kWand01 = "item_wand01";
inline constexpr const char* kBacket03 = "item_backet03";
inline constexpr const char* kApple02 = "item_apple02";
inline constexpr const char* kApple03 = "item_apple03";
inline constexpr const char* kRose01 = "item_rose01";
inline constexpr const char* kMadosho01 = "item_madosho01";
inline constexpr const char* kGingerman01 = "item_gingerman01";
inline constexpr const char* kKey01 = "item_key01";

inline constexpr std::array<const char*, 21> kMainItems = {
    kBacket01, kFlask01,  kOkasi01,    kSkal01,  kSkalobj01, kApple01,  kHoki01,
    kBacket02, kSissor01, kBoo01,      kTaba01,  kBrash01,   kDeckbrash01, kWand01,
    kBacket03, kApple02,  kApple03,    kRose01,  kMadosho01, kGingerman01, kKey01,
};

// Main scenario flags.
inline constexpr const char* kTapDeckbrash = "Tap_deckbrash";  // the deck brush was used on its spot
inline constexpr const char* kSetWand01_3 = "Set_wand01_3";    // the wand's third placement was done
inline constexpr const char* kGkDoor01 = "GK_door01";          // the door code lock is open

// Alternate scenario items, in the order its restore reads them.
inline constexpr const char* kBookIt01 = "item_book-it01";
inline constexpr const char* kBookFr01 = "item_book-fr01";
inline constexpr const char* kLight01 = "item_light01";
inline constexpr const char* kRex01 = "item_rex01";
inline constexpr const char* kKeyblue01 = "item_keyblue01";
inline constexpr const char* kMatatabi01 = "item_matatabi01";
inline constexpr const char* kCatkey01 = "item_catkey01";
inline constexpr const char* kHammer01 = "item_hammer01";
inline constexpr const char* kDiamond01 = "item_diamond01";
inline constexpr const char* kDriver01 = "item_driver01";
inline constexpr const char* kKeyred01 = "item_keyred01";
inline constexpr const char* kTimeclock01 = "item_timeclock01";
inline constexpr const char* kDriverf01 = "item_driverf01";
inline constexpr const char* kDiamondf01 = "item_diamondf01";
inline constexpr const char* kDrycell01 = "item_drycell01";
inline constexpr const char* kLight02 = "item_light02";
inline constexpr const char* kKasu01 = "item_kasu01";
inline constexpr const char* kSwitch01 = "item_switch01";

inline constexpr std::array<const char*, 18> kAlternateItems = {
    kBookIt01, kBookFr01, kLight01,     kRex01,       kKeyblue01,  kMatatabi01,
    kCatkey01, kHammer01, kDiamond01,   kDriver01,    kKeyred01,   kTimeclock01,
    kDriverf01, kDiamondf01, kDrycell01, kLight02,    kKasu01,     kSwitch01,
};

// Alternate scenario flags, written by its restore.
inline constexpr const char* kFlagFuture = "flag_future";  // the switch was used: the future room
inline constexpr const char* kSetKasu = "set_kasu";        // the dregs were placed

// Stored values.
inline constexpr int kNotFound = 0;
inline constexpr int kHeld = 1;
inline constexpr int kUsed = -1;
inline constexpr int kDone = 1;

}  // namespace wr::keys
