#include "hints/ad_reward_management.h"

#include <cstdio>

#include "ads/ad_events.h"
#include "ads/ad_inter_management.h"
#include "platform/engine.h"

namespace wr {

std::string formatRewardAmount(double amount) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", amount);
    return buf;
}

void AdRewardManagement::start() {
    if (!services().system->networkReachable()) {
        log().info(ads::kNotConnected);
        return;
    }
    log().info(ads::kConnected);
    invoke("CreateAndLoadRewardedAd", 1.0);
}

void AdRewardManagement::CreateAndLoadRewardedAd() {
    if (!services().ads) return;
    rewardedAd = services().ads->createRewarded(strAndroidunitId);
    rewardedAd->onLoaded = ads::handlerOf(*this, &AdRewardManagement::HandleRewardedAdLoaded);
    rewardedAd->onFailedToLoad = ads::handlerOf(*this, &AdRewardManagement::HandleRewardedAdFailedToLoad);
    rewardedAd->onOpening = ads::handlerOf(*this, &AdRewardManagement::HandleRewardedAdOpening);
    rewardedAd->onFailedToShow = ads::handlerOf(*this, &AdRewardManagement::HandleRewardedAdFailedToShow);
    rewardedAd->onUserEarnedReward = ads::handlerOf(*this, &AdRewardManagement::HandleUserEarnedReward);
    rewardedAd->onClosed = ads::handlerOf(*this, &AdRewardManagement::HandleRewardedAdClosed);
    rewardedAd->load(AdRequest{});
}

void AdRewardManagement::ShowRewardedAd() {
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    log().info("Rewarded ad is not ready yet");
}

void AdRewardManagement::HandleRewardedAdLoaded() { log().info("HandleRewardedAdLoaded event received"); }

void AdRewardManagement::HandleRewardedAdFailedToLoad(const std::string& message) {
    log().info("HandleRewardedAdFailedToLoad event received with message: " + message);
}

// A video on screen takes the app to the background and back. Going to the background
// clears the interstitial's flag, so it is set again by the events that arrive while
// the video plays (phones send the opening before or after the pause): the return that
// ends the video then shows no interstitial to a player who has just watched one.
void AdRewardManagement::HandleRewardedAdOpening() {
    AdInterManagement::_isRewarding = true;
    log().info("HandleRewardedAdOpening event received");
}

void AdRewardManagement::HandleRewardedAdFailedToShow(const std::string& message) {
    AdInterManagement::_isRewarding = false;
    log().info("HandleRewardedAdFailedToShow event received with message: " + message);
}

void AdRewardManagement::HandleUserEarnedReward(const Reward& reward) {
    AdInterManagement::_isRewarding = true;
    objPanelHintStr.show();
    log().info("HandleRewardedAdRewarded event received for " + formatRewardAmount(reward.amount) + " " + reward.type);
}

void AdRewardManagement::HandleRewardedAdClosed() {
    log().info("HandleRewardedAdClosed event received");
    CreateAndLoadRewardedAd();
}

}  // namespace wr
