/*
 * Shows and hides the menu and the restart confirmation, and leads back to the title scene. Each
 * panel method changes a single object, while HomeBack and ReStart load the same scene and differ
 * in whether the stored progress is wiped first.
 */
#include "scenes/menu_action.h"

#include "scenes/progress_reset.h"
#include "scenes/scene_names.h"

namespace wr {

void MenuAction::describe(Registry& registry) {
    registry.add<MenuAction>("MenuAction")
        .field("objPanelMenu", &MenuAction::objPanelMenu, "the menu panel")
        .field("objPanelResta", &MenuAction::objPanelResta, "the restart confirmation panel")
        .op("MenuOpen", &MenuAction::MenuOpen, "shows the menu panel")
        .op("MenuClose", &MenuAction::MenuClose, "hides the menu panel")
        .op("RestaOpen", &MenuAction::RestaOpen, "shows the restart confirmation over the menu")
        .op("RestaClose", &MenuAction::RestaClose, "hides the restart confirmation")
        .op("HomeBack", &MenuAction::HomeBack, "back to the title, keeping the progress")
        .op("ReStart", &MenuAction::ReStart, "wipes the progress and goes back to the title");
}

void MenuAction::MenuOpen() { objPanelMenu.show(); }
void MenuAction::MenuClose() { objPanelMenu.hide(); }
// The menu stays as it is beneath: cancelling the restart lands back in the menu.
void MenuAction::RestaOpen() { objPanelResta.show(); }
void MenuAction::RestaClose() { objPanelResta.hide(); }

void MenuAction::HomeBack() { loadScene(scene_names::kTitle); }

// Wipes at once without asking, so the confirmation has to come before this call. The wipe
// precedes the load so that the title is requested with the store already empty.
void MenuAction::ReStart() {
    wipeProgress(store(), log());
    loadScene(scene_names::kTitle);
}

}  // namespace wr
