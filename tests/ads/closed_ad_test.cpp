// A close handler runs inside the closed ad's own callback. The interstitial and the
// rewarded video replace that ad only after the handler has returned, in the same frame,
// so that an SDK may go on using its ad after the callback: here a network that calls
// the callback in place and notes whether the ad died while it ran.

#include <gtest/gtest.h>

#include "ads/ad_inter_management.h"
#include "ads/register.h"
#include "engine/engine.h"
#include "hints/ad_reward_management.h"
#include "hints/register.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

struct CarelessNetwork : Ads {
    int created = 0;
    bool inCallback = false;
    bool diedInCallback = false;
    RewardedAd* rewarded = nullptr;
    InterstitialAd* interstitial = nullptr;

    template <class Interface>
    struct Ad : Interface {
        CarelessNetwork& net;
        explicit Ad(CarelessNetwork& n) : net(n) { ++net.created; }
        ~Ad() override {
            if (net.inCallback) net.diedInCallback = true;
        }
        void load(const AdRequest&) override {}
        bool isLoaded() const override { return false; }
        void show() override {}
    };

    void initialize(const std::string&) override {}
    std::unique_ptr<RewardedAd> createRewarded(const std::string&) override {
        auto ad = std::make_unique<Ad<RewardedAd>>(*this);
        rewarded = ad.get();
        return ad;
    }
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        auto ad = std::make_unique<Ad<InterstitialAd>>(*this);
        interstitial = ad.get();
        return ad;
    }
    std::unique_ptr<BannerView> createBanner(const std::string&, int, int, BannerEdge) override { return nullptr; }

    // The ad's close callback, called in place rather than through a copy.
    template <class A>
    void close(A* ad) {
        inCallback = true;
        ad->onClosed();
        inCallback = false;
    }
};

TEST(ClosedAds, AreReplacedAfterTheirHandlerHasReturned) {
    MemoryHost host;
    Registry registry;
    registry.appStarted();
    registerEngineComponents(registry);
    registerAds(registry);
    registerHints(registry);
    CarelessNetwork net;
    Services services = host.services();
    services.ads = &net;
    Engine engine(registry, services);
    auto scene = std::make_unique<Scene>("GameScene");
    for (auto [name, type] : {std::pair{"AdInter", "AdInterManagement"}, std::pair{"AdReward", "AdRewardManagement"}})
        scene->create(name).addComponent(registry.find(type)->instantiate());
    engine.setScene(std::move(scene));
    engine.frame(1.0 / 60);
    engine.frame(1.0);  // the rewarded video is created a second after the start
    ASSERT_EQ(net.created, 2);

    // Both close in the frame's main-thread work, where a network's events arrive.
    host.mainThread.post([&] { net.close(net.interstitial); });
    host.mainThread.post([&] { net.close(net.rewarded); });
    engine.frame(1.0 / 60);
    EXPECT_FALSE(net.diedInCallback);
    EXPECT_EQ(net.created, 4);  // one new ad of each, in the close's own frame
}

}  // namespace
}  // namespace wr
