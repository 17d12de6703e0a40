#include "items/item_list.h"

#include <string_view>

#include "base/numbers.h"
#include "items/item_info_action.h"

namespace wr {

namespace {
constexpr std::string_view kSlotPrefix = "ButtonItem (";
constexpr std::string_view kSlotSuffix = ")";
constexpr float kSelectedAlpha = 1.f;
constexpr float kHeldAlpha = 0.5f;
constexpr float kEmptyAlpha = 0.f;
}  // namespace

Sprite itemSprite(const Component& component, const std::string& itemKey) {
    const SpriteCatalog* sprites = component.services().sprites;
    return !sprites || sprites->hasSprite(itemKey) ? Sprite{itemKey} : Sprite{};
}

int slotNumberOf(const std::string& buttonName) {
    std::string_view name = buttonName;
    if (name.size() <= kSlotPrefix.size() + kSlotSuffix.size() || !name.starts_with(kSlotPrefix) ||
        !name.ends_with(kSlotSuffix))
        return -1;
    std::string_view digits = name.substr(kSlotPrefix.size(), name.size() - kSlotPrefix.size() - kSlotSuffix.size());
    const auto number = parseInteger<int>(digits);
    return number && *number >= 0 ? *number : -1;
}

void ItemList::describe(Registry& registry) {
    registry.add<ItemList>("ItemList")
        .state("btnList", &ItemList::btnList, "the slot buttons in slot order, found at scene start")
        .state("selectedItemId", &ItemList::selectedItemId, "selected slot, -1 for none")
        .field("emptySymbol", &ItemList::emptySymbol, "sprite name of an empty slot")
        .state("objScript", &ItemList::objScript, "the object carrying the detail view, found when it opens")
        .spriteOp("add", &ItemList::add, "puts an item into the first empty slot and selects it")
        .op("click", &ItemList::click, "selects the tapped slot, or opens its detail view if selected already")
        .op("removeSelectedItem", &ItemList::removeSelectedItem, "removes the selected item; later items move up")
        .op("removeSprItem", &ItemList::removeSprItem, "removes an item by key wherever it sits")
        .op("removeIdItem", &ItemList::removeIdItem, "does nothing");
}

// The bar is whatever run of numbered slot buttons is on screen: a hidden or missing
// number ends it, so a scene can offer fewer slots by hiding the last ones.
void ItemList::start() {
    btnList.clear();
    for (int n = 0;; ++n) {
        ObjectRef slot = find(std::string(kSlotPrefix) + std::to_string(n) + std::string(kSlotSuffix));
        if (!slot) break;
        btnList.push_back(slot);
    }
}

bool ItemList::isEmpty(size_t slot) const { return btnList[slot].spriteName() == emptySymbol; }

std::string ItemList::selectedItemKey() const {
    if (selectedItemId < 0 || static_cast<size_t>(selectedItemId) >= btnList.size()) return {};
    return btnList[static_cast<size_t>(selectedItemId)].spriteName();
}

void ItemList::add(std::string item_name) {
    for (size_t i = 0; i < btnList.size(); ++i) {
        if (isEmpty(i)) {
            log().info("アイテム追加");
            btnList[i].setSprite(itemSprite(*this, item_name));
            btnList[i].setAlpha(kSelectedAlpha);
            selectedItemId = static_cast<int32_t>(i);
            return;
        }
        btnList[i].setAlpha(kHeldAlpha);
    }
    // A full bar refuses the item; the caller still counts it as taken.
}

void ItemList::click(ObjectRef btnObject) {
    // Only the bar's own slots may change the selection: anything else would leave a
    // selection pointing past the bar.
    const int number = btnObject ? slotNumberOf(btnObject.name()) : -1;
    if (number < 0 || static_cast<size_t>(number) >= btnList.size()) return;

    log().info("アイテムクリック!");
    const std::string tappedSprite = btnObject.spriteName();
    log().info("ボタン番号: " + std::to_string(number));

    if (number == selectedItemId) {
        log().info("詳細表示");
        objScript = find("ScriptObject");
        auto found = objScript.lock();
        _itemInfoAction = found ? found->componentRef<ItemInfoAction>() : std::weak_ptr<ItemInfoAction>{};
        if (auto info = _itemInfoAction.lock()) info->OpenPanelItem(btnObject);
        ItemInfoAction::preItemNo = selectedItemId;
        return;
    }
    if (tappedSprite == emptySymbol) return;
    if (selectedItemId != -1) {
        log().info("選択中解除");
        if (static_cast<size_t>(selectedItemId) < btnList.size())
            btnList[static_cast<size_t>(selectedItemId)].setAlpha(kHeldAlpha);
        selectedItemId = -1;
    }
    log().info("新規選択: " + tappedSprite);
    btnObject.setAlpha(kSelectedAlpha);
    selectedItemId = number;
}

void ItemList::emptySlot(size_t slot) {
    btnList[slot].setSprite(Sprite{emptySymbol});
    btnList[slot].setAlpha(kEmptyAlpha);
}

// Shifts the items after FROM one slot towards the front. On a full bar no empty slot
// comes along to end the shift, so the last slot is emptied by hand: otherwise the last
// item would show twice, or a removed item would linger there and could be used again.
void ItemList::moveLaterItemsUp(size_t from) {
    for (size_t j = from; j + 1 < btnList.size(); ++j) {
        btnList[j].setSprite(Sprite{btnList[j + 1].spriteName()});
        if (isEmpty(j)) {
            log().info("空");
            btnList[j].setAlpha(kEmptyAlpha);
            return;
        }
    }
    log().info("空");
    emptySlot(btnList.size() - 1);
}

void ItemList::removeSelectedItem() {
    if (selectedItemId < 0 || static_cast<size_t>(selectedItemId) >= btnList.size()) return;
    const auto slot = static_cast<size_t>(selectedItemId);
    selectedItemId = -1;
    if (slot + 1 == btnList.size()) {
        emptySlot(slot);
        log().info("最後");
        return;
    }
    log().info("途中");
    btnList[slot].setAlpha(kHeldAlpha);
    moveLaterItemsUp(slot);
}

void ItemList::removeSprItem(std::string sprName) {
    for (size_t i = 0; i < btnList.size(); ++i) {
        log().info(std::to_string(i));
        if (btnList[i].spriteName() != sprName) continue;
        log().info("すぷらは:　" + std::to_string(i));
        if (i + 1 == btnList.size()) {
            emptySlot(i);
            selectedItemId = -1;
            log().info("最後");
        } else {
            log().info("途中");
            btnList[i].setAlpha(kHeldAlpha);
            moveLaterItemsUp(i);
        }
    }
}

void ItemList::removeIdItem(int preItemNo) { (void)preItemNo; }

}  // namespace wr
