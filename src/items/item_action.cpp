/*
 * Plays the puzzle chain by looking up table rows and carrying out their effects on the scene, the
 * item bar and the progress store. Scene buttons call GetItemName, ItemSet or ItemTap; each finds
 * its row by item name or spot number, and placements and taps hand their steps to run one by one.
 * Pickups from the scene and those made by a step share pickUp, which differs only in when the
 * store is saved. Steps come before the row's stored values, so a step that reads the store sees
 * the state from before those values.
 */
#include "items/item_action.h"

#include "items/hint_marker.h"
#include "items/item_list.h"
#include "items/item_tables.h"
#include "items/rows.h"
#include "progress/keys.h"

namespace wr {

void ItemAction::describe(Registry& registry) {
    using A = ItemAction;
    auto type = registry.add<A>("ItemAction");
// Registers a member under its own spelling, so renaming a member here also changes the name by
// which it is bound and looked up.
#define WR_PUZZLE_OBJECT(member) type.field(#member, &A::member, "scene object of the puzzle chain")
    WR_PUZZLE_OBJECT(objBtnGet_backet01);
    WR_PUZZLE_OBJECT(objImgUP_backet02);
    WR_PUZZLE_OBJECT(objImgBG0_02);
    WR_PUZZLE_OBJECT(objBtnGet_flask01);
    WR_PUZZLE_OBJECT(objImgUP_flask02);
    WR_PUZZLE_OBJECT(objImgBG3_02);
    WR_PUZZLE_OBJECT(objImgUP_nabe02);
    WR_PUZZLE_OBJECT(objBtnSet_flask01);
    WR_PUZZLE_OBJECT(objImgUP_nabe03);
    WR_PUZZLE_OBJECT(objBtnTap_maze);
    WR_PUZZLE_OBJECT(objImgUP_nabe04);
    WR_PUZZLE_OBJECT(objImgUP_nabe05);
    WR_PUZZLE_OBJECT(objBtnTap_maze02);
    WR_PUZZLE_OBJECT(objBtnGet_okasi01);
    WR_PUZZLE_OBJECT(objImgUP_nabe06);
    WR_PUZZLE_OBJECT(objImgUP_pump02);
    WR_PUZZLE_OBJECT(objImgUP_pump03);
    WR_PUZZLE_OBJECT(objBtnTap_okasi);
    WR_PUZZLE_OBJECT(objBtnGet_skal01);
    WR_PUZZLE_OBJECT(objImgUP_pump04);
    WR_PUZZLE_OBJECT(objImgUP_bone02);
    WR_PUZZLE_OBJECT(objBtnGet_apple01);
    WR_PUZZLE_OBJECT(objImgUP_bone03);
    WR_PUZZLE_OBJECT(objImgBG2_02);
    WR_PUZZLE_OBJECT(objImgUP_mirror02);
    WR_PUZZLE_OBJECT(objImgUP_mirror03);
    WR_PUZZLE_OBJECT(objImgUP_mirror0202);
    WR_PUZZLE_OBJECT(objImgUP_mirror0302);
    WR_PUZZLE_OBJECT(objImgUP_mirror0402);
    WR_PUZZLE_OBJECT(objImgUP_mirror0502);
    WR_PUZZLE_OBJECT(objImgUP_broom02);
    WR_PUZZLE_OBJECT(objBtnGet_hoki01);
    WR_PUZZLE_OBJECT(objImgBG3_03);
    WR_PUZZLE_OBJECT(objBtnGK_door);
    WR_PUZZLE_OBJECT(objImgUP_sissor02);
    WR_PUZZLE_OBJECT(objBtnGet_sissor01);
    WR_PUZZLE_OBJECT(objImgUP_brash02);
    WR_PUZZLE_OBJECT(objBtnGet_brash01);
    WR_PUZZLE_OBJECT(objImgBG2_2_02);
    WR_PUZZLE_OBJECT(objBtnGet_wand01);
    WR_PUZZLE_OBJECT(objImgUP_wand02);
    WR_PUZZLE_OBJECT(objBtnSet_backet02);
    WR_PUZZLE_OBJECT(objImgUP_backet03);
    WR_PUZZLE_OBJECT(objBtnSet_wand01);
    WR_PUZZLE_OBJECT(objImgUP_backet04);
    WR_PUZZLE_OBJECT(objBtnGet_backet03);
    WR_PUZZLE_OBJECT(objImgUP_backet05);
    WR_PUZZLE_OBJECT(objImgBG2_0_02);
    WR_PUZZLE_OBJECT(objBtnSet_deckbrash01);
    WR_PUZZLE_OBJECT(objImgBG2_0_03);
    WR_PUZZLE_OBJECT(objImgBG2_0_04);
    WR_PUZZLE_OBJECT(objBtnTap_deckbrash);
    type.state("tapDeckbrash", &A::tapDeckbrash, "\"Tap_deckbrash\" as read at scene start");
    WR_PUZZLE_OBJECT(objBtnUP_circle01);
    WR_PUZZLE_OBJECT(objImgUP_circle02);
    WR_PUZZLE_OBJECT(objBtnGet_apple02);
    WR_PUZZLE_OBJECT(objImgUP_mirror04);
    WR_PUZZLE_OBJECT(objImgBG0_03);
    WR_PUZZLE_OBJECT(objImgUP_snake02);
    WR_PUZZLE_OBJECT(objBtnGet_apple03);
    WR_PUZZLE_OBJECT(objImgUP_snake03);
    WR_PUZZLE_OBJECT(objImgUP_circle03);
    WR_PUZZLE_OBJECT(objImgBG2_0_05);
    WR_PUZZLE_OBJECT(objImgBG2_0_06);
    WR_PUZZLE_OBJECT(objGK_rose);
    WR_PUZZLE_OBJECT(objBtnGet_rose01);
    WR_PUZZLE_OBJECT(objBtnGK_rose);
    WR_PUZZLE_OBJECT(objImgUP_rose03);
    WR_PUZZLE_OBJECT(objImgBG1_02);
    WR_PUZZLE_OBJECT(objImgUP_circle04);
    WR_PUZZLE_OBJECT(objImgBG2_0_07);
    WR_PUZZLE_OBJECT(objBtnSet_wand01_2);
    WR_PUZZLE_OBJECT(objImgUP_plant02);
    WR_PUZZLE_OBJECT(objBtnGet_madosho01);
    WR_PUZZLE_OBJECT(objImgBG2_1_02);
    WR_PUZZLE_OBJECT(objImgUP_plant03);
    WR_PUZZLE_OBJECT(objImgUP_circle05);
    WR_PUZZLE_OBJECT(objImgBG2_0_08);
    WR_PUZZLE_OBJECT(objBtnSet_wand01_3);
    WR_PUZZLE_OBJECT(objImgBG2_0_09);
    WR_PUZZLE_OBJECT(objImgUP_circle06);
    type.state("setWand01_3", &A::setWand01_3, "\"Set_wand01_3\" as last read");
    WR_PUZZLE_OBJECT(objBtnGK_freez);
    WR_PUZZLE_OBJECT(objImgUP_freez03);
    WR_PUZZLE_OBJECT(objBtnGet_gingerman01);
    WR_PUZZLE_OBJECT(objBtnSet_wand01_4);
    WR_PUZZLE_OBJECT(objImgUP_fire02);
    WR_PUZZLE_OBJECT(objImgUP_fire03);
    WR_PUZZLE_OBJECT(objImgBG2_03);
    WR_PUZZLE_OBJECT(objBtnSet_gingerman01);
    WR_PUZZLE_OBJECT(objBtn_gingerman_ani01);
    WR_PUZZLE_OBJECT(objBtnUP_cat);
    WR_PUZZLE_OBJECT(objBtnGet_key01);
    WR_PUZZLE_OBJECT(objImgUP_cat03);
    WR_PUZZLE_OBJECT(objImgBG2_0_10);
    WR_PUZZLE_OBJECT(objImgUP_circle07);
#undef WR_PUZZLE_OBJECT
    type.field("objImg_Fade", &A::objImg_Fade, "fade overlay shown by every placement")
        .field("objHintUpdate", &A::objHintUpdate, "the new-hint marker")
        .field("txtHintNo", &A::txtHintNo, "the hint number label");
    // The restore's cached values come from a table, so a new row there is registered without a
    // change here.
    for (const CachedValue& item : cachedItems()) type.state(item.field, item.member, item.key);
    // The restore puts every held item into the bar, and placements hand out items of their own.
    std::vector<std::string> items;
    for (const CachedValue& item : cachedItems()) items.push_back(item.key);
    // Only placement rows are searched for Pickup steps; an item handed out by another table is
    // listed only if cachedItems has it.
    for (const PlacementRow& row : placementRows())
        for (const Step& step : row.steps)
            if (step.op == Step::Op::Pickup) items.push_back(step.name);
    type.showsSprites(items);
    for (const HintButton& hint : hintButtons()) {
        const std::string number = std::to_string(hint.number);
        // Pads to two digits: hint 7 becomes objBtnHint07, hint 12 becomes objBtnHint12.
        const std::string name = "objBtnHint" + std::string(number.size() < 2 ? "0" : "") + number;
        type.field(name.c_str(), hint.member, "hint button");
    }
    type.field("objPanelItem", &A::objPanelItem, "the item panel, shown by every pickup")
        .field("objImgItem", &A::objImgItem, "the item panel's picture")
        .field("objPanelEnd", &A::objPanelEnd, "the ending panel")
        .state("audioSource", &A::audioSource, "the object whose sound source plays the effects")
        .field("seItemGet", &A::seItemGet, "played by every pickup")
        .field("seItemUse", &A::seItemUse, "played by every accepted placement")
        .field("seIdling", &A::seIdling, "played by IdlingOn")
        .spriteOp("GetItemName", &A::GetItemName, "picks up an item: bar, item panel, stored as held")
        .op("ItemClick", &A::ItemClick, "hands the slot button just tapped to the bar")
        .op("ItemSet", &A::ItemSet, "uses the selected item on placement spot N")
        .op("ItemTap", &A::ItemTap, "tap spot N")
        .op("HintUpdate", &A::HintUpdate, "shows the new-hint marker")
        .op("MirrorAction", &A::MirrorAction, "the mirror's late picture")
        .op("IdlingOn", &A::IdlingOn, "plays the idling sound")
        .spriteOp("LoadItemName", &A::LoadItemName, "replays a held item")
        .op("UsedItemName", &A::UsedItemName, "replays a used item");
}

// Sets the label to the bare number (7, not 07) and shows the matching button; buttons revealed
// earlier stay as they are. The marker is left to the caller, because a pickup shows it at once
// while placements and taps delay it.
void ItemAction::revealHint(int number) {
    txtHintNo.setText(std::to_string(number));
    for (const HintButton& hint : hintButtons())
        if (hint.number == number) (this->*hint.member).show();
}

// Carries out one table step. Which fields of the step count depends on its op, and the order
// within a row matters, since a later step can build on an earlier one.
void ItemAction::run(const Step& step) {
    using Op = Step::Op;
    switch (step.op) {
        case Op::Show: (this->*step.object).show(); break;
        case Op::Hide: (this->*step.object).hide(); break;
        // Written but not yet saved: the row that holds this step saves once, after its last step.
        case Op::Pickup: pickUp(step.name, Save::WithTheStep); break;
        // The operation is found by name when the delay is over, so the rest of the row runs
        // first.
        case Op::Invoke: invoke(step.name, step.delay); break;
        // Keeps the value in a member, where a later ShowIf compares it. A Read placed after its
        // ShowIf would leave that comparison with the older value.
        case Op::Read:
            this->*step.state = store().readInt(step.name);
            log().info(std::to_string(this->*step.state));
            break;
        case Op::ShowIf:
            if (this->*step.state == step.value) (this->*step.object).show();
            break;
        // Asks the store at this moment and leaves the cached members untouched.
        case Op::ShowIfStored:
            if (store().readInt(step.name) == step.value) (this->*step.object).show();
            break;
    }
}

// A pickup made straight from the scene has no row of stores to follow it, so it saves at once.
void ItemAction::GetItemName(std::string itemName) { pickUp(itemName, Save::Now); }

// An item without a pickup row changes no scene objects and reveals no hint, but still goes to the
// bar, the item panel and the store. This lets placements hand out items that never lie in the
// scene.
void ItemAction::pickUp(const std::string& itemName, Save save) {
    if (const PickupRow* row = rowFor(pickupRows(), itemName)) {
        log().info(itemName + " ゲット！");
        // Hiding comes first, so an object named in both lists ends up shown.
        for (ObjectField o : row->hide) (this->*o).hide();
        for (ObjectField o : row->show) (this->*o).show();
        if (row->hint != kNoHint) {
            revealHint(row->hint);
            hint_marker::show(objHintUpdate);
        }
    }
    // A full bar refuses the item, yet it counts as taken: the pickup is gone.
    if (auto bar = itemList.lock()) bar->add(itemName);
    objImgItem.setSprite(itemSprite(*this, itemName));
    // record writes and saves in one go; the other branch only writes, and its caller has to save.
    if (save == Save::Now) progress::record(store(), {{itemName.c_str(), keys::kHeld}});
    else store().writeInt(itemName, keys::kHeld);
    objPanelItem.show();
    audioSource.playOneShot(seItemGet);
}

// The operation gets no argument, so the tapped slot is taken from the event system's current
// selection. Without a selection or a bar the tap is dropped.
void ItemAction::ItemClick() {
    auto events = eventSystem.lock();
    ObjectRef tapped = events ? events->currentSelectedGameObject() : ObjectRef{};
    auto bar = itemList.lock();
    if (!tapped || !bar) return;
    bar->click(tapped);
    log().info("itemList.click: " + tapped.name());
}

// Tries the selected item on a spot. All checks come before the first effect, so a wrong item or
// an unknown spot leaves the fade, the sound, the bar and the store alone.
void ItemAction::ItemSet(int noItem) {
    auto bar = itemList.lock();
    // A negative id means that nothing is selected; it is ruled out before the selected item's key
    // is asked for.
    if (!bar || bar->selectedItemId < 0) return;
    const PlacementRow* row = rowNumbered(placementRows(), noItem);
    if (!row || bar->selectedItemKey() != row->expects) return;

    log().info(std::string(row->tag ? row->tag : row->expects) + " セット");
    objImg_Fade.show();
    // The used item leaves before the steps run, so an item handed out by a Pickup step is added
    // to a bar that no longer holds it. Rows without this flag let the player keep the item for
    // further spots.
    if (row->removed) bar->removeSelectedItem();
    audioSource.playOneShot(seItemUse);
    // An item handed out here is written with the placement's own values and saved
    // with them: a kill in between must not leave the placement undone but its
    // reward kept, or the next start would offer both again.
    bool handedOut = false;
    for (const Step& step : row->steps) {
        run(step);
        handedOut = handedOut || step.op == Step::Op::Pickup;
    }
    // record's save also covers what Pickup steps wrote. A row with a Pickup but no stores saves
    // here by itself; a row with neither changes nothing in the store and skips the save.
    if (!row->stores.empty()) progress::record(store(), row->stores);
    else if (handedOut) store().save();
    if (row->hint != kNoHint) {
        // Number and button change at once, while the fade is up; only the marker waits, for 1.5
        // seconds.
        revealHint(row->hint);
        hint_marker::showAfterTheFade(*this, "HintUpdate");
    }
}

// Works like a placement but asks for no selected item, and leaves the bar, the fade and the use
// sound alone unless a step touches them. The number is matched against the rows' own numbers, not
// used as an index.
void ItemAction::ItemTap(int noItem) {
    const TapRow* row = rowNumbered(tapRows(), noItem);
    if (!row) return;
    log().info(row->log);
    for (const Step& step : row->steps) run(step);
    if (!row->stores.empty()) progress::record(store(), row->stores);
    if (row->hint != kNoHint) {
        revealHint(row->hint);
        hint_marker::showAfterTheFade(*this, "HintUpdate");
    }
}

// Delayed calls from ItemSet and ItemTap reach this by the name "HintUpdate", so that string and
// the registered name must stay the same.
void ItemAction::HintUpdate() { hint_marker::show(objHintUpdate); }
// An operation of its own, so that a step can ask for the picture by name with a delay instead of
// showing it right away.
void ItemAction::MirrorAction() { objImgUP_mirror03.show(); }
void ItemAction::IdlingOn() { audioSource.playOneShot(seIdling); }

}  // namespace wr
