#pragma once
// The rewarded video of the game scene: one ad loaded at a time, shown on request; the
// earned reward opens the hint's text, every close loads the next ad.

#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/component.h"

namespace wr {

class AdRewardManagement : public Component {
public:
    std::string strAndroidunitId;
    ObjectRef objPanelHintStr;

    void start() override;
    void CreateAndLoadRewardedAd();
    void ShowRewardedAd();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(const Reward& reward);
    void HandleRewardedAdClosed();

private:
    std::unique_ptr<RewardedAd> rewardedAd;
};

// The amount as a plain decimal number: 1, not 1.0; 2.5 stays 2.5.
std::string formatRewardAmount(double amount);

}  // namespace wr
