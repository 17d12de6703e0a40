#pragma once
// The inventory bar. The slot pictures are the model: a slot holds the item whose key
// is the name of the sprite it shows, or nothing when it shows the empty-slot symbol.
// The selection is a slot number and its tint (alpha 1 selected, 0.5 held, 0 empty).
// Nothing here is saved; the restores fill the bar again at every scene start.

#include <memory>
#include <string>
#include <vector>

#include "engine/registry.h"

namespace wr {

class ItemInfoAction;

class ItemList : public Component {
public:
    static void describe(Registry& registry);

    void start() override;

    void add(std::string item_name);
    void click(ObjectRef btnObject);
    void removeSelectedItem();
    void removeSprItem(std::string sprName);
    void removeIdItem(int preItemNo);

    // The item key shown by the selected slot; empty when nothing is selected.
    std::string selectedItemKey() const;

    std::vector<ObjectRef> btnList;
    int32_t selectedItemId = -1;
    std::string emptySymbol = "item_box";
    ObjectRef objScript;
    std::weak_ptr<ItemInfoAction> _itemInfoAction;

private:
    bool isEmpty(size_t slot) const;
    void emptySlot(size_t slot);
    void moveLaterItemsUp(size_t from);
};

// The sprite resource of an item key, or no sprite when the game has none of that name.
Sprite itemSprite(const Component& component, const std::string& itemKey);

// The slot number that a slot button's name carries ("ButtonItem (12)" is 12), or -1
// for a name that is not of that form.
int slotNumberOf(const std::string& buttonName);

}  // namespace wr
