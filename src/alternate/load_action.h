#pragma once
// The alternate scenario's scene-start restore: the second item set (books, light,
// dinosaur, keys, the future part's screwdriver and diamond, the switch ...) replayed
// from the progress store onto a scene that carries this component. Its live play is
// not part of the game; only the restore is. The replays are tables
// (alternate_tables.cpp); this class holds the scene objects they name and the small
// functions that read them.

#include <cstdint>
#include <memory>

#include "engine/registry.h"

namespace wr {

class ItemList;

class LoadAction : public Component {
public:
    static void describe(Registry& registry);

    // The restore: caches the 18 stored states and replays them in a fixed order.
    void start() override;

    // The held and used replays of one item number, 0 to 17; other numbers do nothing.
    void LoadItem(int itemNo);
    void LoadItem2(int itemNo);

    // Item states as read at scene start, one per item number. The last two are spare.
    int32_t itemSt00 = 0, itemSt01 = 0, itemSt02 = 0, itemSt03 = 0, itemSt04 = 0, itemSt05 = 0, itemSt06 = 0,
            itemSt07 = 0, itemSt08 = 0, itemSt09 = 0, itemSt10 = 0, itemSt11 = 0, itemSt12 = 0, itemSt13 = 0,
            itemSt14 = 0, itemSt15 = 0, itemSt16 = 0, itemSt17 = 0, itemSt18 = 0, itemSt19 = 0;

    std::weak_ptr<ItemList> itemList;

    ObjectRef objBtnGet_book_it01, objBtnGet_book_fr01, objBtnGet_light01, objBtnGet_rex01, objBtnGet_keyblue01,
        objBtnGet_matatabi01, objBtnGet_catkey01, objBtnGet_hammer01, objBtnGet_diamond01, objBtnGet_driver01,
        objBtnGet_keyred01, objBtnGet_timeclock01, objBtnGet_driverF01, objBtnGet_diamondF01;
    ObjectRef objImgUP_shelf02_1, objImgUP_shelf02_2, objImgUP_shelf02_3, objImgUP_oldbox03, objImgUP_dorabox03,
        objImgUP_bluehiki01key, objImgUP_bluehiki03, objImgUP_mado02, objImgUP_mado04, objImgUP_newbox02,
        objImgUP_yami02, objImgUP_newbox04_1, objImgUP_newbox04_2, objImgUP_newbox04_3, objImgUP_redhiki02,
        objImgUP_redhiki03, objImgUP_redhiki03key, objImgUP_redhiki05, objImgUP_switch02, objImgUP_switch03,
        objImgUP_clock02, objImgUP_desktopF02, objImgUP_switchF02, objImgUP_switchF03, objImgUP_shelfF02,
        objImgUP_shelfF03;
    ObjectRef objBtnSet_bluehiki02, objBtnSet_catkey01, objBtnSet_redhiki04, objBtnSet_diamond01, objBtnSet_switch01,
        objBtnSet_shelfbox01, objBtnUp_bluehiki02, objBtnGK_newbox, objBtnGK_time, objImgBG3_02;

    // "flag_future" as the used replay of the future part's screwdriver read it.
    int32_t flagFuture = 0;

    ObjectRef objGK_oldbox, objGK_dorabox, objGK_timeF, objBtnGK_oldbox, objBtnGK_dorabox, objImgUP_oldbox02,
        objImgUP_dorabox02, objImgUP_newbox03, objImgBG1_02, objImgUP1_mado03, objImgUP_desk02;

    // One effect of a replay; run by the tables' reader.
    struct Step;
    void run(const Step& step);
};

}  // namespace wr
