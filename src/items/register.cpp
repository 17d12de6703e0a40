/*
 * Adds the item component types to the registry by calling each type's own describe function.
 */
#include "items/register.h"

#include "items/item_action.h"
#include "items/item_info_action.h"
#include "items/item_list.h"

namespace wr {

void registerItems(Registry& registry) {
    ItemList::describe(registry);
    ItemAction::describe(registry);
    ItemInfoAction::describe(registry);
}

}  // namespace wr
