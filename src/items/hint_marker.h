#pragma once
// The new-hint marker, which tells the player that a hint button has been revealed. A
// pickup or a combination shows it at once; a placement, a tap or an opened lock shows
// it when its fade is over, through a delayed call of the revealing component's own
// marker operation, so that the call dies with that component. Those operations keep
// their names (ItemAction.HintUpdate, GimmickAction.HintUpdate, FocusAction.HintUpdate2),
// since scene data and delayed calls name them; what they do is written here once.

#include <string_view>

#include "engine/component.h"

namespace wr::hint_marker {

// How long after its step a placement, a tap or an opened lock shows the marker.
inline constexpr double kDelay = 1.5;

// The whole of every marker operation.
inline void show(const ObjectRef& marker) { marker.show(); }

// Shows the marker kDelay from now, through REVEALER's marker operation OPERATION.
inline void showAfterTheFade(Component& revealer, std::string_view operation) { revealer.invoke(operation, kDelay); }

}  // namespace wr::hint_marker
