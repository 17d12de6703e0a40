#pragma once
// The rewarded video of the game scene: one ad loaded at a time, shown on request; the
// earned reward opens the hint's text, every close loads the next ad.

#include <memory>
#include <optional>
#include <string>

#include "engine/ads.h"
#include "engine/component.h"

namespace wr {

class AdRewardManagement : public Component {
public:
    // A failed load is tried again this long after (game time), if the network has not come back first.
    static constexpr double kRetrySeconds = 30;

    std::string strAndroidunitId;
    ObjectRef objPanelHintStr;

    void start() override;
    void update(float frameTime) override;
    void CreateAndLoadRewardedAd();
    void ShowRewardedAd();
    // Whether a video is loaded and would show now.
    bool ready() const { return rewardedAd && rewardedAd->isLoaded(); }

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(const Reward& reward);
    void HandleRewardedAdClosed();

private:
    // Loads again unless a load is under way or a video is ready: one load at a time.
    void loadAgain();

    std::unique_ptr<RewardedAd> rewardedAd;
    bool loading_ = false;
    // The close handler has run: the closed ad is replaced once the handler has returned.
    bool replaceClosed_ = false;
    // Without a video to show, the player's hint taps would do nothing: after a failed
    // load it loads again at retryAt_, or as soon as the network is back if it was seen away.
    std::optional<double> retryAt_;
    bool waitForNetwork_ = false;
};

// The amount as a plain decimal number: 1, not 1.0; 2.5 stays 2.5.
std::string formatRewardAmount(double amount);

}  // namespace wr
