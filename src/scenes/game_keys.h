#pragma once
// The game scene's keys. Back (Escape, a phone's back button, the browser's back
// gesture) closes whatever lies on top, one thing a press, the way its own close button
// would; on the bare wall view it opens the menu, so that only the menu's own button
// ever leaves the game. Left and right turn the walls, but only while their arrow
// buttons can be tapped.

#include <vector>

#include "engine/registry.h"

namespace wr {

class GameKeys : public Component {
public:
    static void describe(Registry& registry);

    bool keyPressed(std::string_view key) override;

    // The panels, each with the button that closes it; a panel without one is hidden
    // as it is. The ending panel has nothing beneath it to go back to and stays.
    ObjectRef objPanelItem, objBtnItemClose;
    ObjectRef objPanelHintStr;
    ObjectRef objPanelHint, objBtnHintClose;
    ObjectRef objPanelResta, objBtnRestaClose;
    ObjectRef objPanelMenu, objBtnMenuClose;
    ObjectRef objPanelEnd;
    ObjectRef objPanelWait;  // the wait for an ad on return: nothing to close either
    // Lock views lie inside their close-ups: back from one shows its close-up again.
    std::vector<ObjectRef> objLocks;
    // Every close-up is a child of this; its back button closes them all at once.
    ObjectRef objCloseUps, objBtnD;
    ObjectRef objBtnMenu;  // pressed only when a tap could reach it, too
    ObjectRef objBtnL, objBtnR;

private:
    void back();
    // Presses BUTTON when a tap on its centre would reach it.
    void pressIfReachable(const ObjectRef& button);
};

}  // namespace wr
