/*
 * Turns a key press into at most one button press or one hidden view. Back gathers the listed
 * panels, lock views and close-ups that are showing, then walks the scene's objects from last to
 * first and acts on the first one it gathered; if that finds nothing, it tries the menu button.
 * The arrow keys and the menu button share one test, which presses a button only when the engine's
 * hit test at its centre returns that same button.
 */
#include "scenes/game_keys.h"

#include <map>

#include "engine/engine.h"
#include "engine/scene.h"

namespace wr {

namespace {

// What back does to an open thing: press its close button, hide it, or nothing.
enum class Undo { Press, Hide, Stay };

struct Panel {
    ObjectRef GameKeys::*view;
    ObjectRef GameKeys::*closer;  // null: hidden as it is
    Undo undo;
};

// The order of the rows carries no meaning, since back() lets the scene's order decide. A Press
// row needs a closer: without one the key is used up and nothing closes. A panel missing here is
// passed over, and back acts on what it finds beneath.
const Panel kPanels[] = {
    {&GameKeys::objPanelItem, &GameKeys::objBtnItemClose, Undo::Press},
    {&GameKeys::objPanelHintStr, nullptr, Undo::Hide},
    {&GameKeys::objPanelHint, &GameKeys::objBtnHintClose, Undo::Press},
    {&GameKeys::objPanelResta, &GameKeys::objBtnRestaClose, Undo::Press},
    {&GameKeys::objPanelMenu, &GameKeys::objBtnMenuClose, Undo::Press},
    {&GameKeys::objPanelEnd, nullptr, Undo::Stay},
    {&GameKeys::objPanelWait, nullptr, Undo::Stay},
};

bool isBack(std::string_view key) { return key == "Escape" || key == "AC Back"; }

}  // namespace

void GameKeys::describe(Registry& registry) {
    registry.add<GameKeys>("GameKeys")
        .field("objPanelItem", &GameKeys::objPanelItem, "the item's detail view")
        .field("objBtnItemClose", &GameKeys::objBtnItemClose, "its close button")
        .field("objPanelHintStr", &GameKeys::objPanelHintStr, "the panel with a hint's text")
        .field("objPanelHint", &GameKeys::objPanelHint, "the hint panel")
        .field("objBtnHintClose", &GameKeys::objBtnHintClose, "its close button")
        .field("objPanelResta", &GameKeys::objPanelResta, "the restart confirmation")
        .field("objBtnRestaClose", &GameKeys::objBtnRestaClose, "its cancel button")
        .field("objPanelMenu", &GameKeys::objPanelMenu, "the menu panel")
        .field("objBtnMenuClose", &GameKeys::objBtnMenuClose, "its close button")
        .field("objPanelEnd", &GameKeys::objPanelEnd, "the ending panel, which back leaves up")
        .field("objPanelWait", &GameKeys::objPanelWait, "the wait for an ad, which back leaves up")
        .field("objLocks", &GameKeys::objLocks, "the lock views, each inside its close-up")
        .field("objCloseUps", &GameKeys::objCloseUps, "the parent of every close-up")
        .field("objBtnD", &GameKeys::objBtnD, "the back button that closes the close-ups")
        .field("objBtnMenu", &GameKeys::objBtnMenu, "the menu button, which back presses on the bare wall view")
        .field("objBtnL", &GameKeys::objBtnL, "the left arrow")
        .field("objBtnR", &GameKeys::objBtnR, "the right arrow");
}

bool GameKeys::keyPressed(std::string_view key) {
    if (isBack(key)) {
        back();
        return true;
    }
    if (key == "Left" || key == "Right") {
        pressIfReachable(key == "Left" ? objBtnL : objBtnR);
        // The key counts as handled even when the arrow could not be reached, and back above does
        // the same.
        return true;
    }
    return false;
}

void GameKeys::back() {
    // Everything open, with what back would do to it; the one drawn on top goes first.
    std::map<Object*, std::pair<Undo, ObjectRef>> open;
    for (const Panel& p : kPanels) {
        Object* view = (this->*p.view).get();
        if (view && view->shownInScene()) open[view] = {p.undo, p.closer ? this->*p.closer : ObjectRef{}};
    }
    for (const ObjectRef& lock : objLocks)
        if (Object* view = lock.get(); view && view->shownInScene()) open[view] = {Undo::Hide, {}};
    // The parent is tested first, so each child needs only its own flag. All the close-ups share
    // one closer.
    if (const Object* closeUps = objCloseUps.get(); closeUps && closeUps->shownInScene())
        for (const auto& closeUp : closeUps->children())
            if (closeUp->shown()) open[closeUp.get()] = {Undo::Press, objBtnD};

    const Scene* scene = object().scene();
    if (!open.empty() && scene) {
        const auto all = scene->objects();
        // With a lock open inside its close-up, both are in the map. If the lock comes later in
        // objects(), this walk meets it first and hides it alone; the close-up waits for the next
        // back.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            auto found = open.find(*it);
            if (found == open.end()) continue;
            const auto& [undo, closer] = found->second;
            if (undo == Undo::Hide) found->first->setShown(false);
            if (undo == Undo::Press)
                if (Object* button = closer.get()) engine().press(*button);
            // Stay ends here without acting, and so does a Press whose button is gone: the topmost
            // view uses up the key.
            return;
        }
    }
    pressIfReachable(objBtnMenu);
}

void GameKeys::pressIfReachable(const ObjectRef& button) {
    Object* b = button.get();
    if (!b || !b->shownInScene() || !b->scene()) return;
    const Scene& scene = *b->scene();
    const Vec2 at = scene.screenCentre(b->layoutRect());
    // A panel over the centre makes the hit test return another object, and the key then does
    // nothing, as a tap would.
    if (engine().hitTest(at.x, at.y) == b) engine().press(*b);
}

}  // namespace wr
