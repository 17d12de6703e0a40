#pragma once
// A companion of the alternate scenario: knows the inventory bar and the future part's
// objects, and hides its own object when the scene data asks (the end of a fade, say).

#include <cstdint>
#include <memory>

#include "engine/registry.h"

namespace wr {

class ItemList;

class AniChange : public Component {
public:
    static void describe(Registry& registry);

    void start() override;
    void fadeEnd2();

    ObjectRef objFuture, objFooterF, objImgUP_switchF03;
    int32_t itemSt_diamond01 = 0, itemSt_driver01 = 0, itemSt_switch01 = 0, itemSt_diamondf01 = 0,
            itemSt_driverf01 = 0;
    std::weak_ptr<ItemList> itemList;
    int32_t chkFuture = 0;
};

}  // namespace wr
