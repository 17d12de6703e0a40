#pragma once
// A small ad network of our own behind the advertising interface, for the desktop and
// for tests: no phone SDK exists here. It behaves as a real network does: loads take a
// while and may fail, events arrive from a worker thread (and reach the game only
// through the main-thread queue), a full-screen ad covers the screen and sends the app
// to the background until it is closed. Its clock is the engine's, its chance a seeded
// generator's, so a headless run gives the same events in the same frames every time.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads.h"
#include "platform/services.h"

namespace wr {

struct SimAdSettings {
    double fill = 1.0;            // chance that a request fills
    double loadSeconds = 1.0;     // time from load to loaded (or failed)
    double rewardSeconds = 5.0;   // the rewarded video's countdown
    double closeAfter = 1.0;      // an interstitial's close button appears after this
    bool failAll = false;         // every load fails
    std::string rewardType = "coin";
    double rewardAmount = 1;
    unsigned seed = 20261223;
};

// "fill=0.8,load=1.5,reward=5,close=1,fail=all|none,seed=N"; false with ERROR naming the bad part.
bool parseSimAdSettings(const std::string& text, SimAdSettings& settings, std::string& error);

class SimAdNetwork : public Ads {
public:
    enum class Cover { None, Rewarded, Interstitial };
    struct BannerState {
        BannerEdge edge;
        std::string unitId;
        bool loaded = false;
        bool shown = true;
    };

    // CLOCK reads the engine's time on the main thread.
    SimAdNetwork(MainThreadQueue& mainThread, SimAdSettings settings, std::function<double()> clock);
    ~SimAdNetwork() override;
    SimAdNetwork(const SimAdNetwork&) = delete;
    SimAdNetwork& operator=(const SimAdNetwork&) = delete;

    void initialize(const std::string& appId) override;
    std::unique_ptr<RewardedAd> createRewarded(const std::string& unitId) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
    std::unique_ptr<BannerView> createBanner(const std::string& unitId, int width, int height,
                                             BannerEdge edge) override;

    // Main thread, once per frame before the engine's frame: lets due loads and
    // countdowns report, and sends every report since the last tick through the worker.
    // Returns once the worker has handed all of it to the main-thread queue, so that an
    // event caused in frame N always reaches the game in frame N + 1.
    void tick();

    // What covers the screen, for drawing and for scripts.
    Cover cover() const { return cover_; }
    double countdown() const;  // seconds left of the rewarded countdown; 0 when none
    bool closable() const;
    // The player's tap on the close button; false when there is nothing to close yet.
    bool closeCover();
    std::vector<BannerState> banners() const;
    const std::string& appId() const { return appId_; }
    int requests() const { return requests_; }

    // The app going to the background and returning, as a full-screen ad makes it.
    std::function<void()> onCoverOpened;
    std::function<void()> onCoverClosed;

    // What the network knows of one ad (opaque outside the network).
    struct AdState;

private:
    template <class Interface, Interface* AdState::*Slot>
    class FullScreen;
    class Banner;
    struct Timer {
        double due;
        std::weak_ptr<AdState> ad;
        std::function<void(AdState&)> fire;  // runs on the main thread, through the queue
    };

    void startLoad(const std::shared_ptr<AdState>& ad);
    void show(const std::shared_ptr<AdState>& ad);
    void report(std::weak_ptr<AdState> ad, std::function<void(AdState&)> event);
    void workerLoop();

    MainThreadQueue& mainThread_;
    SimAdSettings settings_;
    std::function<double()> clock_;
    std::mt19937 random_;
    std::string appId_;
    int requests_ = 0;
    std::vector<Timer> timers_;
    std::vector<std::weak_ptr<AdState>> banners_;
    std::weak_ptr<AdState> showing_;
    Cover cover_ = Cover::None;
    double coverSince_ = 0;

    // The worker: reports travel through it, as they do from a phone SDK's thread. The
    // browser build has no threads: there the tick hands the reports to the queue itself.
#ifdef __EMSCRIPTEN__
    static constexpr bool kWorkerThread = false;
#else
    static constexpr bool kWorkerThread = true;
#endif
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::function<void()>> outbox_;  // main thread only: reports waiting for the next tick
    bool busy_ = false;
    bool stopping_ = false;
};

}  // namespace wr
