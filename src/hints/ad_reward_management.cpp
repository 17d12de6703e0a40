#include "hints/ad_reward_management.h"

#include <cstdio>

#include "ads/ad_inter_management.h"
#include "platform/engine.h"

namespace wr {

namespace {
constexpr const char* kConnected = "ネットワークに接続されているよ!";
constexpr const char* kNotConnected = "ネットワークに未接続だっ! 通信環境をチェック!";
}  // namespace

std::string formatRewardAmount(double amount) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", amount);
    return buf;
}

void AdRewardManagement::start() {
    if (!services().system->networkReachable()) {
        log().info(kNotConnected);
        return;
    }
    log().info(kConnected);
    invoke("CreateAndLoadRewardedAd", 1.0);
}

void AdRewardManagement::CreateAndLoadRewardedAd() {
    if (!services().ads) return;
    rewardedAd = services().ads->createRewarded(strAndroidunitId);
    // The handlers reach this component through a handle: an event that arrives after
    // the scene is gone finds nothing.
    std::weak_ptr<AdRewardManagement> self = std::static_pointer_cast<AdRewardManagement>(shared_from_this());
    auto with = [self](auto handler) {
        return [self, handler](auto&&... args) {
            if (auto me = self.lock()) ((*me).*handler)(args...);
        };
    };
    rewardedAd->onLoaded = with(&AdRewardManagement::HandleRewardedAdLoaded);
    rewardedAd->onFailedToLoad = with(&AdRewardManagement::HandleRewardedAdFailedToLoad);
    rewardedAd->onOpening = with(&AdRewardManagement::HandleRewardedAdOpening);
    rewardedAd->onFailedToShow = with(&AdRewardManagement::HandleRewardedAdFailedToShow);
    rewardedAd->onUserEarnedReward = with(&AdRewardManagement::HandleUserEarnedReward);
    rewardedAd->onClosed = with(&AdRewardManagement::HandleRewardedAdClosed);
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
