/*
 * Enters the alternate scenario's component types in the registry through their own describe
 * functions.
 */
#include "alternate/register.h"

#include "alternate/ani_change.h"
#include "alternate/load_action.h"

namespace wr {

void registerAlternate(Registry& registry) {
    LoadAction::describe(registry);
    AniChange::describe(registry);
}

}  // namespace wr
