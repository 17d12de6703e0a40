// The simulated ad network: loads on the host's clock, events posted by the worker when
// they fall due and handled only on the main thread in the frame after, the rewarded
// countdown and its early close, the reward that always comes before the close, and loads
// that fail while the device is offline.

#include <gtest/gtest.h>

#include <thread>

#include "sim/sim_ads.h"

namespace wr {
namespace {

struct Net {
    MainThreadQueue queue;
    double now = 0;
    bool online = true;
    std::unique_ptr<SimAdNetwork> net;
    std::vector<std::string> events;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;

    explicit Net(SimAdSettings s = {}) {
        net = std::make_unique<SimAdNetwork>(queue, s, [this] { return now; });
        net->reachable = [this] { return online; };
    }
    // One frame of 1/60 s as the app runs it: the host's clock moves on, the network
    // ticks, then the engine's frame drains the queue.
    void frame() {
        now += 1.0 / 60.0;
        net->tick();
        queue.drain();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    int frameNumber() const { return static_cast<int>(now * 60 + 0.5); }
    void note(const std::string& e) {
        if (std::this_thread::get_id() != mainThread) offMainThread = true;
        events.push_back(e + "@" + std::to_string(frameNumber()));
    }
    std::unique_ptr<RewardedAd> rewarded() {
        auto ad = net->createRewarded("unit");
        ad->onLoaded = [this] { note("loaded"); };
        ad->onFailedToLoad = [this](const std::string& m) { note("failed " + m); };
        ad->onOpening = [this] { note("opening"); };
        ad->onFailedToShow = [this](const std::string& m) { note("not shown " + m); };
        ad->onUserEarnedReward = [this](const Reward& r) { note("reward " + r.type); };
        ad->onClosed = [this] { note("closed"); };
        return ad;
    }
    // A rewarded ad loaded and shown; the frame number at the show.
    int shown(std::unique_ptr<RewardedAd>& ad) {
        ad = rewarded();
        ad->load({});
        frames(61);
        EXPECT_TRUE(ad->isLoaded());
        ad->show();
        return frameNumber();
    }
};

TEST(SimAds, RewardedAdLoadsShowsCountsDownAndCloses) {
    Net n;
    int background = 0, foreground = 0;
    n.net->onCoverOpened = [&] { ++background; };
    n.net->onCoverClosed = [&] { ++foreground; };
    auto ad = n.rewarded();
    ad->load({});
    n.frames(60);  // due at frame 60: posted while it runs, handled in the next
    EXPECT_FALSE(ad->isLoaded());
    n.frame();
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_EQ(n.net->cover(), SimAdNetwork::Cover::Rewarded);
    EXPECT_EQ(background, 1);
    EXPECT_TRUE(n.net->closable());  // a skippable video's close button is there from the start
    EXPECT_DOUBLE_EQ(n.net->countdown(), 5);
    n.frames(301);
    EXPECT_DOUBLE_EQ(n.net->countdown(), 0);
    EXPECT_TRUE(n.net->closeCover());
    EXPECT_EQ(foreground, 1);
    n.frame();
    EXPECT_EQ(n.events, (std::vector<std::string>{"loaded@61", "opening@62", "reward coin@362", "closed@363"}));
    EXPECT_FALSE(n.offMainThread);
    EXPECT_FALSE(ad->isLoaded());  // one showing per ad
}

TEST(SimAds, AVideoClosedBeforeItsCountdownEndsEarnsNothing) {
    SimAdSettings s;
    s.skipAfter = 2;
    Net n(s);
    std::unique_ptr<RewardedAd> ad;
    const int at = n.shown(ad);
    n.frames(119);
    EXPECT_FALSE(n.net->closable());  // skip=2: no close button yet
    EXPECT_FALSE(n.net->closeCover());
    n.frame();
    ASSERT_TRUE(n.net->closeCover());
    n.frames(400);  // long past the end of the countdown
    EXPECT_EQ(n.events, (std::vector<std::string>{"loaded@61", "opening@" + std::to_string(at + 1),
                                                  "closed@" + std::to_string(at + 121)}));
}

// A network that reports the reward before the close, or after it (as some do): the game
// hears of the reward first either way, once, whichever frame the player closes on.
TEST(SimAds, AnEarnedRewardReachesTheGameOnceAndBeforeTheClose) {
    struct Case {
        const char* name;
        bool rewardAfterClose;
        int closeAfterFrames;  // frames after the show; the countdown ends after 300
    };
    const Case cases[] = {{"first closable frame", false, 300}, {"a frame later", false, 301},
                          {"long after", false, 420},           {"late reward, first frame", true, 300},
                          {"late reward, later", true, 420}};
    for (const Case& c : cases) {
        SimAdSettings s;
        s.rewardAfterClose = c.rewardAfterClose;
        Net n(s);
        std::unique_ptr<RewardedAd> ad;
        n.shown(ad);
        n.frames(c.closeAfterFrames);
        ASSERT_TRUE(n.net->closeCover()) << c.name;
        n.frames(30);
        std::vector<std::string> names;
        for (auto& e : n.events) names.push_back(e.substr(0, e.find('@')));
        EXPECT_EQ(names, (std::vector<std::string>{"loaded", "opening", "reward coin", "closed"})) << c.name;
    }
}

TEST(SimAds, FailuresAndReleasedAdsReportNothingTheyShouldNot) {
    SimAdSettings s;
    s.failAll = true;
    Net n(s);
    auto ad = n.rewarded();
    ad->load({});
    n.frames(62);
    EXPECT_EQ(n.events, (std::vector<std::string>{"failed No fill@61"}));

    Net m;
    auto gone = m.rewarded();
    gone->load({});
    gone.reset();  // released before its load ends
    m.frames(120);
    EXPECT_TRUE(m.events.empty());
}

// Offline every load fails, at once if it starts offline and at its end if the network
// goes on the way; banners that failed so load again when it comes back.
TEST(SimAds, OfflineLoadsFailAndBannersLoadAgainWhenTheNetworkIsBack) {
    Net n;
    n.online = false;
    auto early = n.rewarded();
    early->load({});
    n.frames(2);
    EXPECT_EQ(n.events, (std::vector<std::string>{"failed Network error@1"}));

    n.online = true;
    auto dropped = n.rewarded();
    dropped->load({});
    n.frames(30);
    n.online = false;
    n.frames(40);
    EXPECT_EQ(n.events.back(), "failed Network error@63");

    auto banner = n.net->createBanner("banner", 320, 50, BannerEdge::Top);
    banner->load({});
    n.frames(90);
    ASSERT_EQ(n.net->banners().size(), 1u);
    EXPECT_FALSE(n.net->banners()[0].loaded);
    const int requests = n.net->requests();
    n.online = true;
    n.frames(62);
    EXPECT_EQ(n.net->requests(), requests + 1);
    EXPECT_TRUE(n.net->banners()[0].loaded);
}

TEST(SimAds, TheSameSeedGivesTheSameFills) {
    SimAdSettings s;
    s.fill = 0.5;
    auto run = [&] {
        Net n(s);
        std::vector<std::unique_ptr<RewardedAd>> ads;
        for (int i = 0; i < 20; ++i) {
            ads.push_back(n.rewarded());
            ads.back()->load({});
        }
        n.frames(62);
        return n.events;
    };
    const auto first = run();
    EXPECT_EQ(first, run());
    EXPECT_GT(std::count(first.begin(), first.end(), "loaded@61"), 0);
    EXPECT_GT(std::count(first.begin(), first.end(), "failed No fill@61"), 0);
}

// The worker posts the moment an event falls due, while the frame is running; the frame
// that is draining does not take it, the next one does.
TEST(SimAds, AnEventPostedDuringAFrameIsHandledInTheNextOne) {
    Net n;
    auto ad = n.rewarded();
    ad->load({});
    n.frames(59);
    n.now += 1.0 / 60.0;
    n.net->tick();    // frame 60 starts: the load falls due
    n.net->settle();  // ... and the worker has posted it, mid-frame
    n.queue.drain();
    EXPECT_TRUE(n.events.empty());
    n.frame();
    EXPECT_EQ(n.events, (std::vector<std::string>{"loaded@61"}));
    EXPECT_FALSE(n.offMainThread);
}

// Many events falling due while frames run, the worker posting as the main thread drains:
// every one is handled exactly in the frame after the one it fell due in, on every run.
TEST(SimAds, EventsFallingDueWhileFramesRunAreEachHandledInTheFrameAfter) {
    SimAdSettings s;
    s.loadSeconds = 0.5;
    Net n(s);
    std::vector<std::unique_ptr<RewardedAd>> ads;
    std::vector<std::string> expected;
    for (int i = 0; i < 120; ++i) {
        ads.push_back(n.rewarded());
        ads.back()->load({});
        expected.push_back("loaded@" + std::to_string(n.frameNumber() + 31));
        n.frame();
    }
    n.frames(40);
    EXPECT_EQ(n.events, expected);
    EXPECT_FALSE(n.offMainThread);
}

// A close handler may release the ad it belongs to; what its callback holds lives on
// until the callback returns.
TEST(SimAds, AHandlerMayReleaseItsOwnAd) {
    Net n;
    std::unique_ptr<RewardedAd> ad;
    n.shown(ad);
    int closes = 0;
    ad->onClosed = [&ad, &closes, held = std::make_shared<int>(1)] {
        ad.reset();
        closes += *held;
    };
    ASSERT_TRUE(n.net->closeCover());
    n.frames(2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ad);
}

TEST(SimAds, SettingsParseAndBadOnesAreNamed) {
    SimAdSettings s;
    std::string err;
    ASSERT_TRUE(parseSimAdSettings("fill=0.8,load=1.5,reward=3,skip=2,order=close-first,fail=none", s, err)) << err;
    EXPECT_DOUBLE_EQ(s.fill, 0.8);
    EXPECT_DOUBLE_EQ(s.loadSeconds, 1.5);
    EXPECT_DOUBLE_EQ(s.rewardSeconds, 3);
    EXPECT_DOUBLE_EQ(s.skipAfter, 2);
    EXPECT_TRUE(s.rewardAfterClose);
    const std::pair<const char*, const char*> bad[] = {{"fill=2", "bad value for --ads: fill=2"},
                                                       {"speed=9", "bad value for --ads: unknown setting speed"},
                                                       {"skip=-1", "bad value for --ads: skip=-1"},
                                                       {"order=random", "bad value for --ads: order=random"}};
    for (auto [text, message] : bad) {
        EXPECT_FALSE(parseSimAdSettings(text, s, err)) << text;
        EXPECT_EQ(err, message);
    }
}

TEST(MainThreadQueue, WorkPostedFromAnotherThreadRunsOnTheDrainingThread) {
    MainThreadQueue q;
    std::thread::id ranOn;
    std::thread t([&] { q.post([&] { ranOn = std::this_thread::get_id(); }); });
    t.join();
    q.drain();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainThreadQueue, ADrainRunsOnlyWhatCameBeforeTheSeal) {
    MainThreadQueue q;
    std::vector<int> ran;
    q.post([&] { ran.push_back(1); });
    q.seal();
    q.post([&] { ran.push_back(2); });
    q.drain();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    q.seal();
    q.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace wr
