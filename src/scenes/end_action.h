#pragma once
// The ending: the way into the end scene, the ending's own start, and the return to a
// fresh title. The game scene carries one too, on a hidden object, only so that its
// ending panel has something to call EndMove on; hidden, it never starts there.

#include "engine/registry.h"

namespace wr {

class EndAction : public Component {
public:
    static constexpr double kBackButtonDelay = 3.0;
    static constexpr double kFadeDelay = 1.0;

    static void describe(Registry& registry);

    void created() override;
    void start() override;

    void EndMove();
    void EndActive();
    void TitleBack();
    void FadeOn();

    ObjectRef objImgED;
    ObjectRef objBtnBack;
    SoundClip seEnd;

private:
    ObjectRef audioSource;
};

}  // namespace wr
