/*
 * Puts the code locks' component into the registry through its own describe.
 */
#include "puzzles/register.h"

#include "puzzles/gimmick_action.h"

namespace wr {

void registerPuzzles(Registry& registry) { GimmickAction::describe(registry); }

}  // namespace wr
