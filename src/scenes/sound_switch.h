#pragma once
// The sound switch, on the title and in the in-game menu: every sound off or on. The
// choice goes into the player's settings, not the progress store, so that a restart
// or a wipe of the progress keeps it; the app applies it at every start.

#include "engine/registry.h"

namespace wr {

class SoundSwitch : public Component {
public:
    static void describe(Registry& registry);

    // At load, so that the first frame drawn already shows the switch as it is.
    void created() override;

    void Toggle();

    ImageRef objIcon;  // shows sprOn or sprOff
    Sprite sprOn, sprOff;
    TextRef txtLabel;  // optional: reads strOn or strOff
    std::string strOn, strOff;

    bool soundOn = true;  // working state: what the switch shows

private:
    void showState();
};

}  // namespace wr
