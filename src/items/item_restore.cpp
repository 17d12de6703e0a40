// The scene-start restore: the scene file lays out the room as before any progress,
// and this replays every stored item state over it, in a fixed order, so that the
// room looks as the player left it. It writes nothing, plays nothing and leaves the
// hint label and marker alone.

#include "items/item_action.h"
#include "items/item_list.h"
#include "items/item_tables.h"
#include "items/rows.h"
#include "progress/keys.h"

namespace wr {

void ItemAction::start() {
    if (Analytics* analytics = services().analytics) analytics->gameStart();
    eventSystem = findComponent<EventSystem>("EventSystem");
    itemList = findComponent<ItemList>("ItemClass");
    audioSource = self();

    for (const CachedValue& item : cachedItems()) this->*item.member = store().readInt(item.key);
    for (const CachedValue& flag : cachedFlags()) this->*flag.member = store().readInt(flag.key);

    // Later replays hide what earlier ones showed, and the bar takes the held items in
    // this order: the order is part of the restore.
    for (const CachedValue& item : cachedItems()) {
        const int32_t state = this->*item.member;
        if (state == keys::kUsed) UsedItemName(item.key);
        else if (state == keys::kHeld) LoadItemName(item.key);
    }
    for (const FlagReplayRow& row : flagReplayRows())
        if (this->*row.flag == keys::kDone)
            for (const Step& step : row.steps) run(step);
}

void ItemAction::LoadItemName(std::string itemName) {
    if (const ReplayRow* row = rowFor(heldReplayRows(), itemName)) {
        log().info(row->log ? std::string(row->log) : itemName + " ゲット済！");
        for (ObjectField o : row->hide) (this->*o).hide();
        for (ObjectField o : row->show) (this->*o).show();
        for (const Step& step : row->then) run(step);
    }
    if (auto bar = itemList.lock()) bar->add(itemName);
}

void ItemAction::UsedItemName(std::string itemName) {
    const ReplayRow* row = rowFor(usedReplayRows(), itemName);
    if (!row) return;
    log().info(row->log ? std::string(row->log) : itemName + " Used！");
    for (ObjectField o : row->hide) (this->*o).hide();
    for (ObjectField o : row->show) (this->*o).show();
    for (const Step& step : row->then) run(step);
}

}  // namespace wr
