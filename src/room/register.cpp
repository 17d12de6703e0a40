#include "room/register.h"

#include "room/change_action.h"
#include "room/focus_action.h"
#include "room/gingerman.h"
#include "room/spot_rings.h"

namespace wr {

void registerRoom(Registry& registry) {
    // Scenes use either name for the carousel; both must behave the same, so one class
    // serves them.
    ChangeAction::describe(registry, "ChangeAction");
    ChangeAction::describe(registry, "ChangeActionF");
    FocusAction::describe(registry);
    Gingerman::describe(registry);
    SpotRings::describe(registry);
}

}  // namespace wr
