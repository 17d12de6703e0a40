/*
 * Opens and closes close-up views by name and switches the wall view between two rooms. One table
 * ties each close-up's name to its object, room and wall; opening looks a name up in it, closing
 * walks all of it, and the preview list filters it. No mode is stored: a shown back button means a
 * close-up is open, and the second room's first background tells which room is on. The methods
 * that change views therefore also have to leave the buttons and backgrounds in a matching state.
 * Sounds play through the component's own object, which start has to set first.
 */
#include "room/focus_action.h"

#include <array>

#include "items/hint_marker.h"
#include "room/change_action.h"

namespace wr {

namespace {

using F = FocusAction;

// Names are matched exactly: the scene data spells each one once, on its spot's button.
constexpr std::array<F::CloseUp, 27> kCloseUps = {{
    {.upName = "baket", .view = &F::objUp0_1, .room = 0, .wall = 0},
    {.upName = "mirror01", .view = &F::objUp0_2, .room = 0, .wall = 0},
    {.upName = "door01", .view = &F::objUp0_3, .room = 0, .wall = 0},
    {.upName = "mirror05", .view = &F::objUp1_1, .room = 0, .wall = 1},
    {.upName = "rose", .view = &F::objUp1_2, .room = 0, .wall = 1},
    {.upName = "freez", .view = &F::objUp1_3, .room = 0, .wall = 1},
    {.upName = "bone", .view = &F::objUp2_1, .room = 0, .wall = 2},
    {.upName = "mirror04", .view = &F::objUp2_2, .room = 0, .wall = 2},
    {.upName = "pump", .view = &F::objUp2_3, .room = 0, .wall = 2},
    {.upName = "fire", .view = &F::objUp2_4, .room = 0, .wall = 2},
    {.upName = "mirror02", .view = &F::objUp3_1, .room = 0, .wall = 3},
    {.upName = "mirror03", .view = &F::objUp3_2, .room = 0, .wall = 3},
    {.upName = "flask", .view = &F::objUp3_3, .room = 0, .wall = 3},
    {.upName = "broom", .view = &F::objUp3_4, .room = 0, .wall = 3},
    {.upName = "nabe", .view = &F::objUp3_5, .room = 0, .wall = 3},
    {.upName = "wand", .view = &F::objUp2_0_1, .room = 1, .wall = 0},
    {.upName = "circle", .view = &F::objUp2_0_2, .room = 1, .wall = 0},
    {.upName = "plant", .view = &F::objUp2_1_1, .room = 1, .wall = 1},
    {.upName = "exit", .view = &F::objUp2_1_2, .room = 1, .wall = 1},
    {.upName = "brash", .view = &F::objUp2_2_1, .room = 1, .wall = 2},
    {.upName = "sissor", .view = &F::objUp2_3_1, .room = 1, .wall = 3},
    {.upName = "snake", .view = &F::objUp2_3_2, .room = 1, .wall = 3},
    {.upName = "cat", .view = &F::objUp2_0_3, .room = 1, .wall = 0},
    {.upName = "nob", .view = &F::objUp2_1_3, .room = 1, .wall = 1},
    {.upName = "doorGK", .view = &F::objGK_door},
    {.upName = "roseGK", .view = &F::objGK_rose},
    {.upName = "freezGK", .view = &F::objGK_freez},
}};

// Indexed by wall number and held as member pointers, so one table serves every instance. The four
// are switched together, which lets viewsAhead read the room from the first one alone.
constexpr std::array<ObjectRef F::*, 4> kSecondRoomBackgrounds = {&F::objBG2_0, &F::objBG2_1, &F::objBG2_2,
                                                                   &F::objBG2_3};

// These numbers serve both as the argument of RoomChange and as the room column of the table
// above, so the two must stay in step.
constexpr int kFirstRoom = 0;
constexpr int kSecondRoom = 1;

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const FocusAction::CloseUp> FocusAction::closeUps() { return kCloseUps; }

void FocusAction::describe(Registry& registry) {
    // A new close-up needs three matching entries: a member in the class, a row in kCloseUps and a
    // field here. audioSource is listed as state instead of a field because start assigns it.
    registry.add<FocusAction>("FocusAction")
        .field("objUp0_1", &F::objUp0_1, "close-up \"baket\"")
        .field("objUp0_2", &F::objUp0_2, "close-up \"mirror01\"")
        .field("objUp0_3", &F::objUp0_3, "close-up \"door01\"")
        .field("objUp1_1", &F::objUp1_1, "close-up \"mirror05\"")
        .field("objUp1_2", &F::objUp1_2, "close-up \"rose\"")
        .field("objUp1_3", &F::objUp1_3, "close-up \"freez\"")
        .field("objUp2_1", &F::objUp2_1, "close-up \"bone\"")
        .field("objUp2_2", &F::objUp2_2, "close-up \"mirror04\"")
        .field("objUp2_3", &F::objUp2_3, "close-up \"pump\"")
        .field("objUp2_4", &F::objUp2_4, "close-up \"fire\"")
        .field("objUp3_1", &F::objUp3_1, "close-up \"mirror02\"")
        .field("objUp3_2", &F::objUp3_2, "close-up \"mirror03\"")
        .field("objUp3_3", &F::objUp3_3, "close-up \"flask\"")
        .field("objUp3_4", &F::objUp3_4, "close-up \"broom\"")
        .field("objUp3_5", &F::objUp3_5, "close-up \"nabe\"")
        .field("objGK_door", &F::objGK_door, "the door lock's close-up \"doorGK\"")
        .field("objBG2_0", &F::objBG2_0, "second room's background of wall 0")
        .field("objBG2_1", &F::objBG2_1, "second room's background of wall 1")
        .field("objBG2_2", &F::objBG2_2, "second room's background of wall 2")
        .field("objBG2_3", &F::objBG2_3, "second room's background of wall 3")
        .field("objUp2_0_1", &F::objUp2_0_1, "close-up \"wand\"")
        .field("objUp2_0_2", &F::objUp2_0_2, "close-up \"circle\"")
        .field("objUp2_1_1", &F::objUp2_1_1, "close-up \"plant\"")
        .field("objUp2_1_2", &F::objUp2_1_2, "close-up \"exit\"")
        .field("objUp2_2_1", &F::objUp2_2_1, "close-up \"brash\"")
        .field("objUp2_3_1", &F::objUp2_3_1, "close-up \"sissor\"")
        .field("objUp2_3_2", &F::objUp2_3_2, "close-up \"snake\"")
        .field("objGK_rose", &F::objGK_rose, "the rose lock's close-up \"roseGK\"")
        .field("objGK_freez", &F::objGK_freez, "the freezer lock's close-up \"freezGK\"")
        .field("objUp2_0_3", &F::objUp2_0_3, "close-up \"cat\"")
        .field("objUp2_1_3", &F::objUp2_1_3, "close-up \"nob\"")
        .field("objImg_Fade", &F::objImg_Fade, "fade overlay shown on a room switch")
        .field("objHintUpdate", &F::objHintUpdate, "the new-hint marker")
        .field("objBtnL", &F::objBtnL, "the wall view's left button")
        .field("objBtnR", &F::objBtnR, "the wall view's right button")
        .field("objBtnD", &F::objBtnD, "the back button that closes the close-ups")
        .state("audioSource", &F::audioSource, "the sound source of this object, found at start")
        .field("seBillbreak", &F::seBillbreak, "first sound of Billbreak")
        .field("seBillpocket", &F::seBillpocket, "second sound of Billbreak")
        .op("FocusDown", &F::FocusDown, "closes every close-up")
        .op("FocusChange", &F::FocusChange, "opens the close-up of that name")
        .op("RoomChange", &F::RoomChange, "1: to the second room, 0: to the first room")
        .op("HintUpdate2", &F::HintUpdate2, "shows the new-hint marker")
        .op("Billbreak", &F::Billbreak, "plays the break sound, the pocket sound 0.25 s later")
        .op("Billpocket", &F::Billpocket, "plays the pocket sound");
}

void FocusAction::start() { audioSource = self(); }

// Appends to the list and leaves what is already there. Null references are skipped, so a scene
// that leaves some close-ups unset still works.
void FocusAction::viewsAhead(std::vector<const Object*>& views) const {
    if (objBtnD.shown()) return;  // in a close-up: its spots lead to the ones inside it
    // The carousel is looked up on this component's own object; without one there is no wall
    // number to go by, and nothing is added.
    const auto carousel = object().componentRef<ChangeAction>().lock();
    if (!carousel) return;
    // Adding kWalls - 1 steps one wall back without going negative: from wall 3 the steps 0, 1 and
    // 3 give walls 3, 0 and 2. The wall opposite, two turns away, is left out. Close-ups opened
    // from inside another carry wall -1, which no result from 0 to 3 matches.
    const int room = objBG2_0.shown() ? kSecondRoom : kFirstRoom;
    // The wall in view's first (a tap away), then those of the walls beside (a turn and a tap).
    for (int step : {0, 1, ChangeAction::kWalls - 1})
        for (const CloseUp& closeUp : kCloseUps)
            if (closeUp.room == room && closeUp.wall == (carousel->pageNo + step) % ChangeAction::kWalls)
                if (const Object* view = (this->*closeUp.view).get()) views.push_back(view);
}

// Hides every view in the table, open or not, since nothing records which ones are open and
// several may lie over each other.
void FocusAction::FocusDown() {
    for (const CloseUp& closeUp : kCloseUps) (this->*closeUp.view).hide();
    showWallButtons();
}

// A close-up opened from inside another lies over it; the back button closes both. An
// unknown name still switches to the close-up buttons, so the player is never left
// without a way back.
void FocusAction::FocusChange(const std::string& upName) {
    // Views that are already open are not hidden here, so a name such as "roseGK" adds its view to
    // whatever is showing.
    for (const CloseUp& closeUp : kCloseUps) {
        if (upName == closeUp.upName) {
            (this->*closeUp.view).show();
            break;
        }
    }
    // Runs whether or not the loop found a name. Showing the back button is also what makes
    // viewsAhead treat the player as being in a close-up.
    objBtnD.show();
    objBtnL.hide();
    objBtnR.hide();
}

// The player keeps facing the same wall number in the other room. The way into the second
// room is inside the door's close-up, so that one closes on the way through.
void FocusAction::RoomChange(int noRoom) {
    // Any number other than the two room constants changes nothing, not even the fade overlay.
    if (noRoom == kSecondRoom) {
        objUp0_3.hide();  // "door01"
        objImg_Fade.show();
        showSecondRoom(true);
        // The door's close-up was hidden directly and not through FocusDown, so the turn buttons
        // have to be brought back here.
        showWallButtons();
    } else if (noRoom == kFirstRoom) {
        objImg_Fade.show();
        showSecondRoom(false);
    }
}

void FocusAction::HintUpdate2() { hint_marker::show(objHintUpdate); }

void FocusAction::Billbreak() {
    // The first sound starts at once and the second follows by a delayed call. That call names its
    // method as text, so the compiler will not catch a rename of Billpocket; the string has to be
    // changed along with it.
    audioSource.playOneShot(seBillbreak);
    invoke("Billpocket", kBillpocketDelay);
}

// Also registered as an operation of its own, so the scene can play this sound without the break
// sound before it.
void FocusAction::Billpocket() { audioSource.playOneShot(seBillpocket); }

// The exact reverse of the button changes at the end of FocusChange. The back button and the two
// turn buttons are never meant to show together, so a change to one set belongs in both places.
void FocusAction::showWallButtons() {
    objBtnD.hide();
    objBtnL.show();
    objBtnR.show();
}

void FocusAction::showSecondRoom(bool shown) {
    // The first room has no backgrounds to switch: the second room's lie over its walls, so hiding
    // them uncovers it.
    for (auto background : kSecondRoomBackgrounds) (this->*background).setShown(shown);
}

}  // namespace wr
