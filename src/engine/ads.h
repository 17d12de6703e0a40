#pragma once
// The advertising SDK as the game's ad components use it. The platform's backend
// reports events from its own thread; they reach these handlers on the main thread
// only, through the engine's main-thread queue.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wr {

struct AdRequest {
    std::vector<std::string> testDevices;
};

struct Reward {
    std::string type;
    double amount = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    std::function<void()> onLoaded;
    std::function<void(const std::string&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void(const std::string&)> onFailedToShow;
    std::function<void(const Reward&)> onUserEarnedReward;
    std::function<void()> onClosed;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    std::function<void()> onLoaded;
    std::function<void(const std::string&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeftApplication;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

enum class BannerEdge { Top, Bottom };

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

class Ads {
public:
    virtual ~Ads() = default;
    virtual void initialize(const std::string& appId) = 0;
    // Releasing an ad is destroying the object the factory returned.
    virtual std::unique_ptr<RewardedAd> createRewarded(const std::string& unitId) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& unitId, int width, int height,
                                                     BannerEdge edge) = 0;
};

}  // namespace wr
