#pragma once
// A small ad network of our own behind the advertising interface, for the desktop and
// for tests: no phone SDK exists here. It behaves as a real network does: loads take a
// while and may fail, and always fail while the device is offline; events come from a
// worker thread at the moment they fall due, in the middle of whatever the game is doing,
// and reach the game only through the main-thread queue; a full-screen ad covers the
// screen and sends the app to the background until it is closed. It is another app: its
// clock is the host's, which runs on while the game sleeps in the background. Its chance
// is a seeded generator's, so a headless run gives the same events in the same frames
// every time.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads.h"
#include "engine/services.h"

namespace wr {

struct SimAdSettings {
    double fill = 1.0;            // chance that a request fills
    double loadSeconds = 1.0;     // time from load to loaded (or failed)
    double rewardSeconds = 5.0;   // the rewarded video's countdown
    double skipAfter = 0.0;       // the rewarded video's close button appears after this
    double closeAfter = 1.0;      // an interstitial's close button appears after this
    bool failAll = false;         // every load fails
    bool rewardAfterClose = false;  // report an earned reward after the close, as some networks do
    std::string rewardType = "coin";
    double rewardAmount = 1;
    unsigned seed = 20261223;
};

// "fill=0.8,load=1.5,reward=5,skip=0,close=1,fail=all|none,order=reward-first|close-first,seed=N";
// false with ERROR naming the bad part.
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

    // CLOCK reads the host's time on the main thread; it goes on while the app is in the
    // background. The ads made here must be released before the network.
    SimAdNetwork(MainThreadQueue& mainThread, SimAdSettings settings, std::function<double()> clock);
    ~SimAdNetwork() override;
    SimAdNetwork(const SimAdNetwork&) = delete;
    SimAdNetwork& operator=(const SimAdNetwork&) = delete;

    // Whether the device is online; read on the main thread. Unset: always.
    std::function<bool()> reachable;

    void initialize(const std::string& appId) override;
    std::unique_ptr<RewardedAd> createRewarded(const std::string& unitId) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
    std::unique_ptr<BannerView> createBanner(const std::string& unitId, int width, int height,
                                             BannerEdge edge) override;

    // Main thread, at the start of every host frame, before the engine's frame: waits until
    // the worker has posted everything that fell due by the last tick, seals the main-
    // thread queue on it (the coming drain runs exactly that), then reads the clock and
    // lets the worker post what falls due by now, while the frame runs. So an event
    // caused in frame N, or falling due in it, reaches the game in frame N + 1.
    void tick();
    // Waits until the worker has posted everything due by the last tick (tests).
    void settle();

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
        long order;
        std::weak_ptr<AdState> ad;
        std::function<void(AdState&)> fire;  // runs on the main thread, through the queue
    };

    bool online() const { return !reachable || reachable(); }
    void startLoad(const std::shared_ptr<AdState>& ad);
    void finishLoad(AdState& ad, bool fills);
    void show(const std::shared_ptr<AdState>& ad);
    double shownFor() const { return now_ - coverSince_; }
    // Hands EVENT to the worker, to be posted to the main thread at network time DUE.
    long schedule(const std::shared_ptr<AdState>& ad, double due, std::function<void(AdState&)> event);
    void report(const std::shared_ptr<AdState>& ad, std::function<void(AdState&)> event) {
        schedule(ad, now_, std::move(event));
    }
    void cancel(long order);
    void loadBannersAgain();
    bool anyDue() const;  // with mutex_ held
    void workerLoop();
    void postDue();

    MainThreadQueue& mainThread_;
    SimAdSettings settings_;
    std::function<double()> clock_;
    std::mt19937 random_;
    std::string appId_;
    int requests_ = 0;
    std::vector<std::weak_ptr<AdState>> banners_;
    std::weak_ptr<AdState> showing_;
    Cover cover_ = Cover::None;
    double coverSince_ = 0;
    bool bannersWaitForNetwork_ = false;

    // Shared with the worker, under mutex_: the clock as of the last tick (written only by
    // the main thread, so the main thread reads it freely) and what is still to be posted.
    std::mutex mutex_;
    std::condition_variable wake_, settled_;
    double now_ = 0;
    std::vector<Timer> timers_;
    long nextOrder_ = 0;
    bool stopping_ = false;
    // The browser build has no threads: there the tick posts what fell due itself.
#ifdef __EMSCRIPTEN__
    static constexpr bool kWorkerThread = false;
#else
    static constexpr bool kWorkerThread = true;
#endif
    std::thread worker_;
};

}  // namespace wr
