/*
 * Runs the hint panels: a chosen hint's text is written first, while the video's reward handler in
 * AdRewardManagement later shows the panel that holds it. The ad component is looked up once in
 * start and held weakly.
 */
#include "hints/hint_action.h"

#include "hints/ad_reward_management.h"
#include "progress/progress.h"

namespace wr {

void HintAction::start() {
    adRewardManagement = findComponent<AdRewardManagement>("AdReward");
    if (adRewardManagement.expired())
        log().error("HintAction: no shown object \"AdReward\" with an AdRewardManagement; hint videos cannot play");
}

void HintAction::HintOpen() { objPanelHint.show(); }

void HintAction::HintClose() {
    objPanelHint.hide();
    objPanelHintStr.hide();
    objTextMesse.setText(tr(kPrompt));
}

void HintAction::HintPlay(int hintNo) {
    // Counts from 0: 0 picks strHint[0] and 31 the last; -1 or 32 keeps the earlier text, yet the
    // video is still asked for.
    if (hintNo >= 0 && hintNo < kHints) objTextHint.setText(strHint[static_cast<size_t>(hintNo)]);
    playVideo();
    services().analytics->custom("RewardPlay");
}

void HintAction::RewardPlay() { playVideo(); }

void HintAction::playVideo() {
    auto driver = adRewardManagement.lock();
    if (!driver || !driver->ready()) objTextMesse.setText(tr(kVideoNotReady));
    if (driver) driver->ShowRewardedAd();
}

void HintAction::HintSet(std::string hintName) {
    progress::record(store(), {{hintName.c_str(), 1}});
}

}  // namespace wr
