#include "scenes/end_action.h"

#include "scenes/progress_reset.h"
#include "scenes/scene_names.h"

namespace wr {

void EndAction::describe(Registry& registry) {
    registry.add<EndAction>("EndAction")
        .field("objImgED", &EndAction::objImgED, "cover image shown when leaving the ending for the title")
        .field("objBtnBack", &EndAction::objBtnBack, "back-to-title button, hidden until EndActive")
        .state("audioSource", &EndAction::audioSource, "the sound source of this object, found at start")
        .field("seEnd", &EndAction::seEnd, "ending sound")
        .op("EndMove", &EndAction::EndMove, "loads the end scene")
        .op("EndActive", &EndAction::EndActive, "shows the back button")
        .op("TitleBack", &EndAction::TitleBack, "wipes the progress, covers the screen, title one second later")
        .op("FadeOn", &EndAction::FadeOn, "loads the title scene");
}

void EndAction::created() { setTargetFrameRate(60); }

// The back button comes late so that the player takes in the ending before leaving it;
// sharing is open from the start.
void EndAction::start() {
    audioSource = self();
    audioSource.playOneShot(seEnd);
    invoke("EndActive", kBackButtonDelay);
    services().analytics->gameOver();
}

void EndAction::EndMove() { loadScene(scene_names::kEnd); }

void EndAction::EndActive() { objBtnBack.show(); }

// Finishing the game starts the next one from scratch: the wipe happens here, before the
// fade, so that a player who quits during the fade still finds a new game.
void EndAction::TitleBack() {
    wipeProgress(store(), log());
    objImgED.show();
    invoke("FadeOn", kFadeDelay);
}

void EndAction::FadeOn() { loadScene(scene_names::kTitle); }

}  // namespace wr
