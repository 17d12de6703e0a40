/*
 * Restores the alternate scenario's room and inventory bar when the scene starts. start() finds
 * the bar, reads every item's stored state into its field, then walks the replay order and calls
 * LoadItem2() for a used item or LoadItem() for a held one. Both look up the item's row in their
 * table and pass its steps one by one to run(), the single place where a step touches the scene,
 * the bar or the store. What an item does is therefore changed in the tables, not here.
 */
#include "alternate/load_action.h"

#include "alternate/alternate_tables.h"
#include "items/item_list.h"
#include "items/rows.h"
#include "progress/keys.h"
#include "progress/progress.h"

namespace wr {

void LoadAction::describe(Registry& registry) {
    using A = LoadAction;
    auto type = registry.add<A>("LoadAction");
// The macro turns the member's name into the registered name, so renaming a member renames its
// entry in the registry too.
#define WR_CACHED_STATE(member) type.state(#member, &A::member, "an alternate item's state as read at scene start")
    WR_CACHED_STATE(itemSt00);
    WR_CACHED_STATE(itemSt01);
    WR_CACHED_STATE(itemSt02);
    WR_CACHED_STATE(itemSt03);
    WR_CACHED_STATE(itemSt04);
    WR_CACHED_STATE(itemSt05);
    WR_CACHED_STATE(itemSt06);
    WR_CACHED_STATE(itemSt07);
    WR_CACHED_STATE(itemSt08);
    WR_CACHED_STATE(itemSt09);
    WR_CACHED_STATE(itemSt10);
    WR_CACHED_STATE(itemSt11);
    WR_CACHED_STATE(itemSt12);
    WR_CACHED_STATE(itemSt13);
    WR_CACHED_STATE(itemSt14);
    WR_CACHED_STATE(itemSt15);
    WR_CACHED_STATE(itemSt16);
    WR_CACHED_STATE(itemSt17);
#undef WR_CACHED_STATE
    type.state("itemSt18", &A::itemSt18, "spare, never read or written");
    type.state("itemSt19", &A::itemSt19, "spare, never read or written");
#define WR_ALTERNATE_OBJECT(member) type.field(#member, &A::member, "scene object of the alternate scenario")
    WR_ALTERNATE_OBJECT(objBtnGet_book_it01);
    WR_ALTERNATE_OBJECT(objBtnGet_book_fr01);
    WR_ALTERNATE_OBJECT(objBtnGet_light01);
    WR_ALTERNATE_OBJECT(objBtnGet_rex01);
    WR_ALTERNATE_OBJECT(objBtnGet_keyblue01);
    WR_ALTERNATE_OBJECT(objBtnGet_matatabi01);
    WR_ALTERNATE_OBJECT(objBtnGet_catkey01);
    WR_ALTERNATE_OBJECT(objBtnGet_hammer01);
    WR_ALTERNATE_OBJECT(objBtnGet_diamond01);
    WR_ALTERNATE_OBJECT(objBtnGet_driver01);
    WR_ALTERNATE_OBJECT(objBtnGet_keyred01);
    WR_ALTERNATE_OBJECT(objBtnGet_timeclock01);
    WR_ALTERNATE_OBJECT(objBtnGet_driverF01);
    WR_ALTERNATE_OBJECT(objBtnGet_diamondF01);
    WR_ALTERNATE_OBJECT(objImgUP_shelf02_1);
    WR_ALTERNATE_OBJECT(objImgUP_shelf02_2);
    WR_ALTERNATE_OBJECT(objImgUP_shelf02_3);
    WR_ALTERNATE_OBJECT(objImgUP_oldbox03);
    WR_ALTERNATE_OBJECT(objImgUP_dorabox03);
    WR_ALTERNATE_OBJECT(objImgUP_bluehiki01key);
    WR_ALTERNATE_OBJECT(objImgUP_bluehiki03);
    WR_ALTERNATE_OBJECT(objImgUP_mado02);
    WR_ALTERNATE_OBJECT(objImgUP_mado04);
    WR_ALTERNATE_OBJECT(objImgUP_newbox02);
    WR_ALTERNATE_OBJECT(objImgUP_yami02);
    WR_ALTERNATE_OBJECT(objImgUP_newbox04_1);
    WR_ALTERNATE_OBJECT(objImgUP_newbox04_2);
    WR_ALTERNATE_OBJECT(objImgUP_newbox04_3);
    WR_ALTERNATE_OBJECT(objImgUP_redhiki02);
    WR_ALTERNATE_OBJECT(objImgUP_redhiki03);
    WR_ALTERNATE_OBJECT(objImgUP_redhiki03key);
    WR_ALTERNATE_OBJECT(objImgUP_redhiki05);
    WR_ALTERNATE_OBJECT(objImgUP_switch02);
    WR_ALTERNATE_OBJECT(objImgUP_switch03);
    WR_ALTERNATE_OBJECT(objImgUP_clock02);
    WR_ALTERNATE_OBJECT(objImgUP_desktopF02);
    WR_ALTERNATE_OBJECT(objImgUP_switchF02);
    WR_ALTERNATE_OBJECT(objImgUP_switchF03);
    WR_ALTERNATE_OBJECT(objImgUP_shelfF02);
    WR_ALTERNATE_OBJECT(objImgUP_shelfF03);
    WR_ALTERNATE_OBJECT(objBtnSet_bluehiki02);
    WR_ALTERNATE_OBJECT(objBtnSet_catkey01);
    WR_ALTERNATE_OBJECT(objBtnSet_redhiki04);
    WR_ALTERNATE_OBJECT(objBtnSet_diamond01);
    WR_ALTERNATE_OBJECT(objBtnSet_switch01);
    WR_ALTERNATE_OBJECT(objBtnSet_shelfbox01);
    WR_ALTERNATE_OBJECT(objBtnUp_bluehiki02);
    WR_ALTERNATE_OBJECT(objBtnGK_newbox);
    WR_ALTERNATE_OBJECT(objBtnGK_time);
    WR_ALTERNATE_OBJECT(objImgBG3_02);
    type.state("flagFuture", &A::flagFuture, "\"flag_future\" as the future part's screwdriver replay read it");
    WR_ALTERNATE_OBJECT(objGK_oldbox);
    WR_ALTERNATE_OBJECT(objGK_dorabox);
    WR_ALTERNATE_OBJECT(objGK_timeF);
    WR_ALTERNATE_OBJECT(objBtnGK_oldbox);
    WR_ALTERNATE_OBJECT(objBtnGK_dorabox);
    WR_ALTERNATE_OBJECT(objImgUP_oldbox02);
    WR_ALTERNATE_OBJECT(objImgUP_dorabox02);
    WR_ALTERNATE_OBJECT(objImgUP_newbox03);
    WR_ALTERNATE_OBJECT(objImgBG1_02);
    WR_ALTERNATE_OBJECT(objImgUP1_mado03);
    WR_ALTERNATE_OBJECT(objImgUP_desk02);
#undef WR_ALTERNATE_OBJECT
    type.op("LoadItem", &A::LoadItem, "held replay of an alternate item number, 0 to 17")
        .op("LoadItem2", &A::LoadItem2, "used replay of an alternate item number, 0 to 17");
    // What the replays put into the bar and take out of it again, by sprite name.
    std::vector<std::string> items;
    // The list is gathered from the tables, so a new add or remove step is covered without a
    // change here. Record and Read steps are passed over because their keys name stored values,
    // not items. Repeats are kept: the first book's key goes in seven times, once for its addition
    // and six times for the removals in rows 7, 8 and 9 of both tables.
    for (const auto* rows : {&alternate::heldReplayRows(), &alternate::usedReplayRows()})
        for (const alternate::ReplayRow& row : *rows)
            for (const Step& step : row.steps)
                if (step.op == Step::Op::Add || step.op == Step::Op::Remove) items.push_back(step.key);
    type.showsSprites(items);
}

void LoadAction::start() {
    itemList = findComponent<ItemList>("ItemClass");
    // Without the bar the restore would leave the scene half replayed: pickups gone but
    // their items nowhere. Better to replay nothing and keep the scene as laid out.
    if (itemList.expired()) return;

    // All states are read before the first replay, so a flag that a replay records cannot change
    // which replays run in this pass.
    for (const alternate::CachedItem& item : alternate::cachedItems())
        this->*item.cachedIn = store().readInt(item.key);

    for (int number : alternate::replayOrder()) {
        const alternate::CachedItem* item = rowNumbered(alternate::cachedItems(), number);
        // A number without a row counts as not found. Any state other than used or held replays
        // nothing and leaves the item's part of the scene as laid out or as other replays set it.
        const int32_t state = item ? this->*item->cachedIn : keys::kNotFound;
        if (state == keys::kUsed) LoadItem2(number);
        else if (state == keys::kHeld) LoadItem(number);
    }
}

void LoadAction::LoadItem(int itemNo) {
    const alternate::ReplayRow* row = rowNumbered(alternate::heldReplayRows(), itemNo);
    // LoadItem() is also a registered operation, so a number outside the table can arrive here; it
    // does nothing, not even log.
    if (!row) return;
    log().info(row->log);
    for (const Step& step : row->steps) run(step);
}

// Works like LoadItem() on the used table. It does not look at the item's state: the caller
// chooses which replay fits.
void LoadAction::LoadItem2(int itemNo) {
    const alternate::ReplayRow* row = rowNumbered(alternate::usedReplayRows(), itemNo);
    if (!row) return;
    log().info(row->log);
    for (const Step& step : row->steps) run(step);
}

// Each kind of step uses only some of the fields, and the ones it uses must be set, since they are
// not tested for null here. The helpers in alternate_tables.h fill in the right ones.
void LoadAction::run(const Step& step) {
    switch (step.op) {
        case Step::Op::Show: (this->*step.object).show(); break;
        case Step::Op::Hide: (this->*step.object).hide(); break;
        case Step::Op::Add:
            // Without a live bar the step is skipped, while the row's scene steps still take
            // effect.
            if (auto bar = itemList.lock()) bar->add(step.key);
            break;
        case Step::Op::Remove:
            if (auto bar = itemList.lock()) bar->removeSprItem(step.key);
            break;
        case Step::Op::Record: progress::record(store(), {{step.key, keys::kDone}}); break;
        case Step::Op::Read: this->*step.state = store().readInt(step.key); break;
        // The two conditional steps test the cached field, not the store, so a row needs its Read
        // step ahead of them.
        case Step::Op::ShowIf:
            if (this->*step.state == step.value) (this->*step.object).show();
            break;
        case Step::Op::ShowUnless:
            if (this->*step.state != step.value) (this->*step.object).show();
            break;
    }
}

}  // namespace wr
