#pragma once
// The language switch in the in-game menu: 日本語 / English, each written in its own
// language so that a player who cannot read the other finds theirs. The chosen one is
// lit, the other dimmed. The choice goes into the player's settings, apart from the
// progress, and the scene is built again in it.

#include "engine/registry.h"

namespace wr {

class LanguageSwitch : public Component {
public:
    static void describe(Registry& registry);

    // At load, so that the first frame drawn already shows the language spoken.
    void created() override;

    // "ja" or "en"; any other code does nothing.
    void Choose(std::string code);

    ObjectRef objJapanese, objEnglish;  // the two buttons

private:
    void showState(Language spoken);
};

}  // namespace wr
