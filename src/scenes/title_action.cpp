#include "scenes/title_action.h"

#include <string>

#include "scenes/scene_names.h"

namespace wr {

void TitleAction::describe(Registry& registry) {
    registry.add<TitleAction>("TitleAction")
        .field("objImgOP", &TitleAction::objImgOP, "cover image shown while the game scene is about to load")
        .state("audioSource", &TitleAction::audioSource, "the sound source of this object, found at scene start")
        .field("seStart", &TitleAction::seStart, "start sound")
        .op("TitleClick", &TitleAction::TitleClick, "start button: sound, cover, game scene one second later")
        .op("FadeOn", &TitleAction::FadeOn, "loads the game scene")
        .op("PrivacyClick", &TitleAction::PrivacyClick, "opens the privacy policy in the browser")
        .op("shopMe", &TitleAction::shopMe, "opens the publisher's page in the app store");
}

// The carousel's slide in the game scene is tuned for 60 frames per second, and the
// setting outlives this scene.
void TitleAction::created() { setTargetFrameRate(60); }

// Sent on every arrival at the title, also when coming back from the game or the ending.
void TitleAction::start() {
    audioSource = self();
    services().analytics->gameStart();
}

// Repeated taps are not filtered here: the cover image takes the taps once it is up, and
// whatever fades are still pending die with this scene when the first one loads.
void TitleAction::TitleClick() {
    audioSource.playOneShot(seStart);
    objImgOP.show();
    invoke("FadeOn", 1.0);
}

// Until the game's files are all there the cover stays up and the fade waits for them (the
// page shows its bar meanwhile); every later look is as cheap as the first.
void TitleAction::FadeOn() {
    if (services().system->assetsArriving()) {
        invoke("FadeOn", kArrivalPoll);
        return;
    }
    loadScene(scene_names::kGame);
}

void TitleAction::PrivacyClick() { services().system->openUrl(std::string(kPrivacyUrl)); }

void TitleAction::shopMe() { services().system->openUrl(std::string(kPublisherUrl)); }

}  // namespace wr
