#pragma once
// The main scenario's item steps: pickups, placements on spots, taps on tap spots, the
// slot tap handler, and the scene-start replay of the saved item states. The steps
// themselves are tables (item_tables.cpp); this class holds the scene objects they name
// and the small functions that read them.

#include <memory>
#include <string>

#include "engine/registry.h"

namespace wr {

class ItemList;

class ItemAction : public Component {
public:
    static void describe(Registry& registry);

    // The restore: replays every stored item state and the two stored flags.
    void start() override;

    void GetItemName(std::string itemName);
    void ItemClick();
    void ItemSet(int noItem);
    void ItemTap(int noItem);
    void HintUpdate();
    void MirrorAction();
    void IdlingOn();
    void LoadItemName(std::string itemName);
    void UsedItemName(std::string itemName);

    // Scene objects of the puzzle chain.
    ObjectRef objBtnGet_backet01, objImgUP_backet02, objImgBG0_02, objBtnGet_flask01, objImgUP_flask02, objImgBG3_02,
        objImgUP_nabe02, objBtnSet_flask01, objImgUP_nabe03, objBtnTap_maze, objImgUP_nabe04, objImgUP_nabe05,
        objBtnTap_maze02, objBtnGet_okasi01, objImgUP_nabe06, objImgUP_pump02, objImgUP_pump03, objBtnTap_okasi,
        objBtnGet_skal01, objImgUP_pump04, objImgUP_bone02, objBtnGet_apple01, objImgUP_bone03, objImgBG2_02,
        objImgUP_mirror02, objImgUP_mirror03, objImgUP_mirror0202, objImgUP_mirror0302, objImgUP_mirror0402,
        objImgUP_mirror0502, objImgUP_broom02, objBtnGet_hoki01, objImgBG3_03, objBtnGK_door, objImgUP_sissor02,
        objBtnGet_sissor01, objImgUP_brash02, objBtnGet_brash01, objImgBG2_2_02, objBtnGet_wand01, objImgUP_wand02,
        objBtnSet_backet02, objImgUP_backet03, objBtnSet_wand01, objImgUP_backet04, objBtnGet_backet03,
        objImgUP_backet05, objImgBG2_0_02, objBtnSet_deckbrash01, objImgBG2_0_03, objImgBG2_0_04, objBtnTap_deckbrash;
    int32_t tapDeckbrash = 0;
    ObjectRef objBtnUP_circle01, objImgUP_circle02, objBtnGet_apple02, objImgUP_mirror04, objImgBG0_03,
        objImgUP_snake02, objBtnGet_apple03, objImgUP_snake03, objImgUP_circle03, objImgBG2_0_05, objImgBG2_0_06,
        objGK_rose, objBtnGet_rose01, objBtnGK_rose, objImgUP_rose03, objImgBG1_02, objImgUP_circle04, objImgBG2_0_07,
        objBtnSet_wand01_2, objImgUP_plant02, objBtnGet_madosho01, objImgBG2_1_02, objImgUP_plant03, objImgUP_circle05,
        objImgBG2_0_08, objBtnSet_wand01_3, objImgBG2_0_09, objImgUP_circle06;
    int32_t setWand01_3 = 0;
    ObjectRef objBtnGK_freez, objImgUP_freez03, objBtnGet_gingerman01, objBtnSet_wand01_4, objImgUP_fire02,
        objImgUP_fire03, objImgBG2_03, objBtnSet_gingerman01, objBtn_gingerman_ani01, objBtnUP_cat, objBtnGet_key01,
        objImgUP_cat03, objImgBG2_0_10, objImgUP_circle07;

    ObjectRef objImg_Fade;
    ObjectRef objHintUpdate;
    TextRef txtHintNo;

    // Item states as read at scene start, one per main-scenario item in restore order.
    int32_t itemSt00 = 0, itemSt01 = 0, itemSt02 = 0, itemSt03 = 0, itemSt04 = 0, itemSt05 = 0, itemSt06 = 0,
            itemSt07 = 0, itemSt08 = 0, itemSt09 = 0, itemSt10 = 0, itemSt11 = 0, itemSt12 = 0, itemSt13 = 0,
            itemSt14 = 0, itemSt15 = 0, itemSt16 = 0, itemSt17 = 0, itemSt18 = 0, itemSt19 = 0, itemSt20 = 0;

    ObjectRef objBtnHint02, objBtnHint03, objBtnHint04, objBtnHint05, objBtnHint06, objBtnHint07, objBtnHint08,
        objBtnHint09, objBtnHint10, objBtnHint11, objBtnHint12, objBtnHint13, objBtnHint14, objBtnHint15, objBtnHint16,
        objBtnHint17, objBtnHint18, objBtnHint19, objBtnHint20, objBtnHint21, objBtnHint22, objBtnHint23, objBtnHint24,
        objBtnHint25, objBtnHint26, objBtnHint27, objBtnHint28, objBtnHint29, objBtnHint30, objBtnHint31, objBtnHint32;

    std::weak_ptr<EventSystem> eventSystem;
    std::weak_ptr<ItemList> itemList;
    ObjectRef objPanelItem;
    ImageRef objImgItem;
    ObjectRef objPanelEnd;
    ObjectRef audioSource;
    SoundClip seItemGet;
    SoundClip seItemUse;
    SoundClip seIdling;

    // What a table step does; run by the tables' reader.
    struct Step;
    void run(const Step& step);
    // Sets the hint label and shows that hint's button.
    void revealHint(int number);

private:
    enum class Save { Now, WithTheStep };
    void pickUp(const std::string& itemName, Save save);
};

}  // namespace wr
