#include "hints/ad_reward_management.h"

#include <cstdio>

#include "ads/ad_events.h"
#include "ads/ad_inter_management.h"
#include "engine/engine.h"

namespace wr {

std::string formatRewardAmount(double amount) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", amount);
    return buf;
}

void AdRewardManagement::start() {
    if (!services().system->networkReachable()) {
        log().info(ads::kNotConnected);
        waitForNetwork_ = true;  // no video in this scene until the network comes back
        return;
    }
    log().info(ads::kConnected);
    invoke("CreateAndLoadRewardedAd", 1.0);
}

void AdRewardManagement::update(float) {
    if (replaceClosed_) {
        replaceClosed_ = false;
        CreateAndLoadRewardedAd();
    }
    if (!waitForNetwork_ && !retryAt_) return;
    if (!services().system->networkReachable()) {
        waitForNetwork_ = true;
        return;
    }
    if (waitForNetwork_ || engine().time() + 1e-9 >= *retryAt_) loadAgain();
}

void AdRewardManagement::loadAgain() {
    waitForNetwork_ = false;
    retryAt_.reset();
    if (!loading_ && !ready()) CreateAndLoadRewardedAd();
}

void AdRewardManagement::CreateAndLoadRewardedAd() {
    if (!services().ads) return;
    waitForNetwork_ = false;
    retryAt_.reset();
    loading_ = true;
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
    if (ready()) {
        rewardedAd->show();
        // On a phone that covers the game at once the trip has begun (and cleared the flag);
        // the return that ends the video must not bring an interstitial.
        if (!rewardedAd->isLoaded()) AdInterManagement::_isRewarding = true;
        return;
    }
    log().info("Rewarded ad is not ready yet");
}

void AdRewardManagement::HandleRewardedAdLoaded() {
    loading_ = false;
    log().info("HandleRewardedAdLoaded event received");
}

void AdRewardManagement::HandleRewardedAdFailedToLoad(const std::string& message) {
    loading_ = false;
    retryAt_ = engine().time() + kRetrySeconds;
    log().info("HandleRewardedAdFailedToLoad event received with message: " + message);
}

// A video on screen takes the app to the background and back. Going to the background
// clears the interstitial's flag, so it is set again by the events of the video (phones
// send the opening before or after the pause): the return that ends the video then
// shows no interstitial to a player who has just watched one.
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
    // This handler runs inside the closed ad's own callback; it is replaced after the handler returns.
    replaceClosed_ = true;
}

}  // namespace wr
