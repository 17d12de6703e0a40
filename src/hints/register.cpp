/*
 * Describes the two hint components to the registry by name, so that their fields and operations
 * can be reached through strings. The plain members are bound by member pointer, while the hint
 * texts sit in one array and are bound slot by slot through accessor functions.
 */
#include "hints/register.h"

#include "hints/ad_reward_management.h"
#include "hints/hint_action.h"

namespace wr {

namespace {
// strHint01 ... strHint32, each bound to its slot of the text table. The registry keeps
// the field names as given: they live as long as the program.
void hintTexts(TypeBuilder<HintAction>& b) {
    // Built on the first call and never changed afterwards, so the c_str() pointers handed out
    // below stay valid. Numbers are padded to two digits: i = 8 gives strHint09, i = 9 gives
    // strHint10.
    static const std::array<std::string, HintAction::kHints> names = [] {
        std::array<std::string, HintAction::kHints> n;
        for (int i = 0; i < HintAction::kHints; ++i) n[size_t(i)] = (i < 9 ? "strHint0" : "strHint") + std::to_string(i + 1);
        return n;
    }();
    // The accessor captures i by value, so each field keeps its own slot after the loop has moved
    // on.
    for (size_t i = 0; i < names.size(); ++i)
        b.fieldAt(names[i].c_str(), [i](HintAction& h) -> std::string& { return h.strHint[i]; }, "the text of a hint")
            .playerText();
}
}  // namespace

void registerHints(Registry& registry) {
    auto hints = registry.add<HintAction>("HintAction");
    hints.field("objPanelHint", &HintAction::objPanelHint, "the hint panel with the prompt")
        .field("objPanelHintStr", &HintAction::objPanelHintStr, "the panel that shows a hint's text")
        .field("objTextHint", &HintAction::objTextHint, "receives the chosen hint's text")
        .field("objTextMesse", &HintAction::objTextMesse, "the prompt message of the hint panel");
    hintTexts(hints);
    hints.op("HintOpen", &HintAction::HintOpen, "shows the hint panel")
        .op("HintClose", &HintAction::HintClose, "hides both panels and puts the prompt back")
        .op("HintPlay", &HintAction::HintPlay, "loads hint N+1's text and asks for the video")
        .op("RewardPlay", &HintAction::RewardPlay, "asks for the video")
        .op("HintSet", &HintAction::HintSet, "stores 1 under a hint key and saves");

    // The event handlers are not operations here: the ad calls them through the callbacks set in
    // CreateAndLoadRewardedAd.
    registry.add<AdRewardManagement>("AdRewardManagement")
        .field("strAndroidunitId", &AdRewardManagement::strAndroidunitId, "the rewarded ad unit")
        .field("objPanelHintStr", &AdRewardManagement::objPanelHintStr, "shown when the reward is earned")
        .op("CreateAndLoadRewardedAd", &AdRewardManagement::CreateAndLoadRewardedAd, "creates and loads a new ad")
        .op("ShowRewardedAd", &AdRewardManagement::ShowRewardedAd, "shows the ad if it is loaded");
}

}  // namespace wr
