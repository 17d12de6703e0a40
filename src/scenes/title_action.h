#pragma once
// The title screen: start, privacy policy and the publisher's other apps. It never
// touches the saved progress; the game scene replays whatever the store holds.

#include <string_view>

#include "engine/registry.h"

namespace wr {

class TitleAction : public Component {
public:
    // Our own web pages. They are part of the build, not of the scene data, so that a
    // scene file cannot point players somewhere else.
    static constexpr std::string_view kPrivacyUrl = "https://thornbrook-games.example/privacy";
    static constexpr std::string_view kPublisherUrl = "https://play.google.com/store/apps/dev?id=7305519026134488120";

    // How often the fade looks again whether the game's files have come.
    static constexpr double kArrivalPoll = 0.1;

    static void describe(Registry& registry);

    void created() override;
    void start() override;

    void TitleClick();
    void FadeOn();
    void PrivacyClick();
    void shopMe();

    ObjectRef objImgOP;
    SoundClip seStart;

private:
    ObjectRef audioSource;
};

}  // namespace wr
