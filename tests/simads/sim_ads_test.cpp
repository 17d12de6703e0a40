// The simulated ad network: loads on the engine's clock, events only on the main
// thread, the rewarded countdown and the cover that sends the app to the background.

#include <gtest/gtest.h>

#include <thread>

#include "platform/sim_ads.h"

namespace wr {
namespace {

struct Net {
    MainThreadQueue queue;
    double now = 0;
    std::unique_ptr<SimAdNetwork> net;
    std::vector<std::string> events;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;

    explicit Net(SimAdSettings s = {}) {
        net = std::make_unique<SimAdNetwork>(queue, s, [this] { return now; });
    }
    // One frame of 1/60 s: the network reports, then the engine drains the queue.
    void frame() {
        now += 1.0 / 60.0;
        net->tick();
        queue.drain();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void note(const std::string& e) {
        if (std::this_thread::get_id() != mainThread) offMainThread = true;
        events.push_back(e + "@" + std::to_string(static_cast<int>(now * 60 + 0.5)));
    }
    std::unique_ptr<RewardedAd> rewarded() {
        auto ad = net->createRewarded("unit");
        ad->onLoaded = [this] { note("loaded"); };
        ad->onFailedToLoad = [this](const std::string& m) { note("failed " + m); };
        ad->onOpening = [this] { note("opening"); };
        ad->onUserEarnedReward = [this](const Reward& r) { note("reward " + r.type); };
        ad->onClosed = [this] { note("closed"); };
        return ad;
    }
};

TEST(SimAds, RewardedAdLoadsShowsCountsDownAndCloses) {
    Net n;
    int background = 0, foreground = 0;
    n.net->onCoverOpened = [&] { ++background; };
    n.net->onCoverClosed = [&] { ++foreground; };
    auto ad = n.rewarded();
    ad->load({});
    n.frames(59);
    EXPECT_FALSE(ad->isLoaded());
    n.frames(2);  // due at frame 60: handed over and drained in that frame
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_EQ(n.net->cover(), SimAdNetwork::Cover::Rewarded);
    EXPECT_EQ(background, 1);
    EXPECT_FALSE(n.net->closeCover());  // no close button during the countdown
    n.frames(301);
    EXPECT_TRUE(n.net->closable());
    EXPECT_TRUE(n.net->closeCover());
    EXPECT_EQ(foreground, 1);
    n.frame();
    EXPECT_EQ(n.events, (std::vector<std::string>{"loaded@60", "opening@62", "reward coin@361", "closed@363"}));
    EXPECT_FALSE(n.offMainThread);
    EXPECT_FALSE(ad->isLoaded());  // one showing per ad
}

TEST(SimAds, FailuresAndReleasedAdsReportNothingTheyShouldNot) {
    SimAdSettings s;
    s.failAll = true;
    Net n(s);
    auto ad = n.rewarded();
    ad->load({});
    n.frames(61);
    EXPECT_EQ(n.events, (std::vector<std::string>{"failed No fill@60"}));

    Net m;
    auto gone = m.rewarded();
    gone->load({});
    gone.reset();  // released before its load ends
    m.frames(120);
    EXPECT_TRUE(m.events.empty());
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
        n.frames(61);
        return n.events;
    };
    const auto first = run();
    EXPECT_EQ(first, run());
    EXPECT_GT(std::count(first.begin(), first.end(), "loaded@60"), 0);
    EXPECT_GT(std::count(first.begin(), first.end(), "failed No fill@60"), 0);
}

TEST(SimAds, SettingsParseAndBadOnesAreNamed) {
    SimAdSettings s;
    std::string err;
    ASSERT_TRUE(parseSimAdSettings("fill=0.8,load=1.5,reward=3,fail=none", s, err)) << err;
    EXPECT_DOUBLE_EQ(s.fill, 0.8);
    EXPECT_DOUBLE_EQ(s.loadSeconds, 1.5);
    EXPECT_DOUBLE_EQ(s.rewardSeconds, 3);
    EXPECT_FALSE(parseSimAdSettings("fill=2", s, err));
    EXPECT_EQ(err, "bad value for --ads: fill=2");
    EXPECT_FALSE(parseSimAdSettings("speed=9", s, err));
    EXPECT_EQ(err, "bad value for --ads: unknown setting speed");
}

TEST(MainThreadQueue, WorkPostedFromAnotherThreadRunsOnTheDrainingThread) {
    MainThreadQueue q;
    std::thread::id ranOn;
    std::thread t([&] { q.post([&] { ranOn = std::this_thread::get_id(); }); });
    t.join();
    q.drain();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace wr
