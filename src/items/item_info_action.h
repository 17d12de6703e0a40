#pragma once
// The detail view: a large picture of the item tapped twice in the bar, with a use
// button that combines the item selected in the bar (the tool) with the one pictured
// (the target). The picture's sprite name is the target's item key.

#include <memory>

#include "engine/registry.h"

namespace wr {

class ItemList;

class ItemInfoAction : public Component {
public:
    static void describe(Registry& registry);

    void start() override;

    void OpenPanelItem(ObjectRef btnObject);
    void ClosePanelItem();
    void UseItem();
    void EndOpen();

    Sprite sprItem_boo;
    Sprite sprItem_deckbrash;
    ObjectRef objHintUpdate;
    TextRef txtHintNo;
    ObjectRef objBtnHint14;
    ObjectRef objBtnHint16;
    ObjectRef objPanelEnd;
    ObjectRef objPanelItem;
    ImageRef imgItem;
    std::weak_ptr<ItemList> itemList;
    // The slot whose detail view the bar opened last; lives for the whole app run.
    static inline int32_t preItemNo = 0;
    ObjectRef audioSource;
    SoundClip seItemGet;
};

}  // namespace wr
