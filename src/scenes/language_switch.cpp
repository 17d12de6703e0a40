/*
 * Lights one of two buttons through their alpha and passes a choice on to the language service.
 * The light follows the service's current language at creation and the parsed code on a choice.
 */
#include "scenes/language_switch.h"

namespace wr {

namespace {
constexpr float kDimmed = 0.45f;  // the language not spoken: still readable, plainly not chosen
}  // namespace

void LanguageSwitch::describe(Registry& registry) {
    registry.add<LanguageSwitch>("LanguageSwitch")
        .field("objJapanese", &LanguageSwitch::objJapanese, "the button that chooses Japanese")
        .field("objEnglish", &LanguageSwitch::objEnglish, "the button that chooses English")
        .op("Choose", &LanguageSwitch::Choose, "speaks the language of the code (ja, en) from now on");
}

void LanguageSwitch::created() {
    const Languages* languages = services().languages;
    // Without a language service the Japanese button is lit.
    showState(languages ? languages->current().language() : Language::Japanese);
}

void LanguageSwitch::Choose(std::string code) {
    const auto language = languageFromCode(code);
    Languages* languages = services().languages;
    if (!language || !languages) return;
    // The buttons change first and choose() comes last, so nothing here touches this component
    // after the language has changed.
    showState(*language);
    languages->choose(*language);
}

void LanguageSwitch::showState(Language spoken) {
    objJapanese.setAlpha(spoken == Language::Japanese ? 1.f : kDimmed);
    objEnglish.setAlpha(spoken == Language::English ? 1.f : kDimmed);
}

}  // namespace wr
