/*
 * Runs the detail view and turns two held items into new ones by table lookup. The bar's click
 * passes a slot button to OpenPanelItem, which copies the slot's sprite into the large picture;
 * UseItem later reads that picture as the target and the bar's selection as the tool. A matching
 * row then drives the bar, picture, sound, store and hint in turn. start() has to run before
 * UseItem, which does nothing without the bar it looks up.
 */
#include "items/item_info_action.h"

#include <vector>

#include "items/hint_marker.h"
#include "items/item_list.h"
#include "progress/keys.h"
#include "progress/progress.h"

namespace wr {

namespace {

// Using TOOL (selected in the bar) on TARGET (pictured in the detail view). The roles
// are fixed: the broom pictured with the scissors selected works, not the other way.
struct Combination {
    const char* tool;
    const char* target;
    std::vector<const char*> removed;  // target first, then tool
    std::vector<const char*> added;    // the last one ends selected
    // A member pointer, because the table is shared and static while the sprite belongs to the
    // component instance; UseItem resolves it through this.
    Sprite ItemInfoAction::*picture;
    // Has to agree with the two lists above: removed keys are stored as used and added keys as
    // held, since the scene-start restore rebuilds the bar and room from these entries alone.
    std::vector<progress::Entry> stores;
    int hint;
    ObjectRef ItemInfoAction::*hintButton;
};

const std::vector<Combination>& combinations() {
    using A = ItemInfoAction;
    static const std::vector<Combination> rows = {
        {.tool = keys::kSissor01,
         .target = keys::kHoki01,
         .removed = {keys::kHoki01, keys::kSissor01},
         .added = {keys::kTaba01, keys::kBoo01},
         .picture = &A::sprItem_boo,
         .stores = {{keys::kHoki01, keys::kUsed},
                    {keys::kSissor01, keys::kUsed},
                    {keys::kTaba01, keys::kHeld},
                    {keys::kBoo01, keys::kHeld}},
         .hint = 14,
         .hintButton = &A::objBtnHint14},
        {.tool = keys::kBoo01,
         .target = keys::kBrash01,
         .removed = {keys::kBrash01, keys::kBoo01},
         .added = {keys::kDeckbrash01},
         .picture = &A::sprItem_deckbrash,
         .stores = {{keys::kBrash01, keys::kUsed}, {keys::kBoo01, keys::kUsed}, {keys::kDeckbrash01, keys::kHeld}},
         .hint = 16,
         .hintButton = &A::objBtnHint16},
    };
    return rows;
}

}  // namespace

void ItemInfoAction::describe(Registry& registry) {
    using A = ItemInfoAction;
    registry.add<A>("ItemInfoAction")
        .field("sprItem_boo", &A::sprItem_boo, "picture after the scissors are used on the broom")
        .field("sprItem_deckbrash", &A::sprItem_deckbrash, "picture after the stick is used on the brush")
        .field("objHintUpdate", &A::objHintUpdate, "the new-hint marker")
        .field("txtHintNo", &A::txtHintNo, "the hint number label")
        .field("objBtnHint14", &A::objBtnHint14, "hint button 14")
        .field("objBtnHint16", &A::objBtnHint16, "hint button 16")
        .field("objPanelEnd", &A::objPanelEnd, "the ending panel")
        .field("objPanelItem", &A::objPanelItem, "the item panel")
        .field("imgItem", &A::imgItem, "the item panel's picture; its sprite names the pictured item")
        .state("audioSource", &A::audioSource, "the object whose sound source plays the effects")
        .field("seItemGet", &A::seItemGet, "played by a combination")
        .op("OpenPanelItem", &A::OpenPanelItem, "opens the detail view on the item a slot button shows")
        .op("ClosePanelItem", &A::ClosePanelItem, "closes the detail view")
        .op("UseItem", &A::UseItem, "uses the selected item on the pictured one")
        .op("EndOpen", &A::EndOpen, "shows the ending panel")
        .showsSprites([] {
            // Item keys double as sprite names, so the list follows the table when a row is added.
            // A key can repeat: kBoo01 is added by the first row and removed by the second.
            std::vector<std::string> items;
            for (const Combination& c : combinations()) {
                items.insert(items.end(), c.removed.begin(), c.removed.end());
                items.insert(items.end(), c.added.begin(), c.added.end());
            }
            return items;
        }());
    // The number is static and start() leaves it alone, so it is reset here.
    registry.onAppStart([] { ItemInfoAction::preItemNo = 0; });
}

void ItemInfoAction::start() {
    itemList = findComponent<ItemList>("ItemClass");
    audioSource = self();
}

void ItemInfoAction::OpenPanelItem(ObjectRef btnObject) {
    objPanelItem.show();
    const std::string sprite = btnObject.spriteName();
    log().info(sprite);
    imgItem.setSprite(Sprite{sprite});
}

void ItemInfoAction::ClosePanelItem() { objPanelItem.hide(); }

void ItemInfoAction::EndOpen() { objPanelEnd.show(); }

void ItemInfoAction::UseItem() {
    auto bar = itemList.lock();
    if (!bar || bar->selectedItemId < 0) return;
    log().info("プレなん: " + std::to_string(preItemNo));
    // When the bar opens the view, the pictured item is also the selected one, so no row matches
    // until another slot is selected as the tool.
    const std::string tool = bar->selectedItemKey();
    const std::string target = imgItem.spriteName();

    const Combination* row = nullptr;
    for (const Combination& c : combinations())
        if (tool == c.tool) row = &c;
    if (!row) return;
    log().info(tool);
    // The tool alone picked the row, so the scissors used on the brush get this far and stop here
    // with nothing changed.
    if (target != row->target) return;

    // The target is trusted from the picture: if it has left the bar meanwhile, the
    // removal finds nothing and the combination still goes through.
    for (const char* key : row->removed) bar->removeSprItem(key);
    // Adding comes after removal so that the freed slots can take the results. With the broom in
    // slot 0, the scissors in slot 1 and the rest empty, both slots clear, then kTaba01 goes to 0
    // and kBoo01 to 1, selected.
    for (const char* key : row->added) bar->add(key);
    // The picture is also the next target, so the view now stands on the result.
    imgItem.setSprite(this->*row->picture);
    audioSource.playOneShot(seItemGet);
    progress::record(store(), row->stores);
    txtHintNo.setText(std::to_string(row->hint));
    (this->*row->hintButton).show();
    hint_marker::show(objHintUpdate);
}

}  // namespace wr
