/*
 * Hides the object that carries the component when the operation fadeEnd2 is called. describe()
 * gives the registry the names of the fields and of that operation, and start() looks up the
 * inventory bar.
 */
#include "alternate/ani_change.h"

#include "items/item_list.h"

namespace wr {

void AniChange::describe(Registry& registry) {
    using A = AniChange;
    registry.add<A>("AniChange")
        .field("objFuture", &A::objFuture, "the future part of the room")
        .field("objFooterF", &A::objFooterF, "the future part's footer")
        .field("objImgUP_switchF03", &A::objImgUP_switchF03, "the future part's switch close-up")
        .field("itemSt_diamond01", &A::itemSt_diamond01, "held for the scene data; nothing reads it")
        .field("itemSt_driver01", &A::itemSt_driver01, "held for the scene data; nothing reads it")
        .field("itemSt_switch01", &A::itemSt_switch01, "held for the scene data; nothing reads it")
        .field("itemSt_diamondf01", &A::itemSt_diamondf01, "held for the scene data; nothing reads it")
        .field("itemSt_driverf01", &A::itemSt_driverf01, "held for the scene data; nothing reads it")
        .field("chkFuture", &A::chkFuture, "held for the scene data; nothing reads it")
        .op("fadeEnd2", &A::fadeEnd2, "hides the object that carries this component");
}

// The bar is held through a weak pointer, so this component does not keep it alive; lock it and
// test for null before use.
void AniChange::start() { itemList = findComponent<ItemList>("ItemClass"); }

// Acts on the component's own object, not on objFuture or the footer.
void AniChange::fadeEnd2() { self().hide(); }

}  // namespace wr
