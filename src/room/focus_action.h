#pragma once
// Close-up views over the wall view, the switch between the first and the second room,
// and two small scene events (the new-hint marker, the two-part bill sound). Whether the
// player is in a close-up or in a room is read off the scene objects, never stored.

#include <span>

#include "engine/registry.h"

namespace wr {

class FocusAction : public Component {
public:
    static constexpr double kBillpocketDelay = 0.25;

    static void describe(Registry& registry);

    void start() override;

    void FocusDown();
    void FocusChange(const std::string& upName);
    void RoomChange(int noRoom);
    void HintUpdate2();
    void Billbreak();
    void Billpocket();

    // The close-ups of the wall in view, which its spots open.
    void viewsAhead(std::vector<const Object*>& views) const override;

    // One close-up: the name a spot's button opens it by, its view, and the room (0: the
    // first) and wall whose spot opens it (no wall: opened from inside another close-up).
    struct CloseUp {
        static constexpr int kInsideAnother = -1;
        const char* upName;
        ObjectRef FocusAction::*view;
        int room = 0;
        int wall = kInsideAnother;
    };
    // Every close-up, in the order the back button closes them.
    static std::span<const CloseUp> closeUps();

    // First room.
    ObjectRef objUp0_1, objUp0_2, objUp0_3;
    ObjectRef objUp1_1, objUp1_2, objUp1_3;
    ObjectRef objUp2_1, objUp2_2, objUp2_3, objUp2_4;
    ObjectRef objUp3_1, objUp3_2, objUp3_3, objUp3_4, objUp3_5;
    ObjectRef objGK_door;
    // Second room: its backgrounds over the four walls, then its close-ups.
    ObjectRef objBG2_0, objBG2_1, objBG2_2, objBG2_3;
    ObjectRef objUp2_0_1, objUp2_0_2;
    ObjectRef objUp2_1_1, objUp2_1_2;
    ObjectRef objUp2_2_1;
    ObjectRef objUp2_3_1, objUp2_3_2;
    ObjectRef objGK_rose;
    ObjectRef objGK_freez;
    ObjectRef objUp2_0_3;
    ObjectRef objUp2_1_3;

    ObjectRef objImg_Fade;
    ObjectRef objHintUpdate;
    ObjectRef objBtnL;
    ObjectRef objBtnR;
    ObjectRef objBtnD;
    SoundClip seBillbreak;
    SoundClip seBillpocket;

private:
    void showWallButtons();
    void showSecondRoom(bool shown);

    ObjectRef audioSource;
};

}  // namespace wr
