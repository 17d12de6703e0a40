// The hint panel and the rewarded video that unlocks a hint's text.

#include "ad_fixture.h"
#include "hints/ad_reward_management.h"
#include "hints/hint_action.h"

namespace wr {
namespace {

using testing::AdWorld;

struct HintScene {
    AdWorld& w;
    HintAction* hints = nullptr;
    AdRewardManagement* driver = nullptr;
    Object* panel = nullptr;
    Object* textPanel = nullptr;
    Object* text = nullptr;
    Object* prompt = nullptr;

    explicit HintScene(AdWorld& world) : w(world) {
        auto scene = std::make_unique<Scene>("GameScene");
        panel = &scene->create("objPanelHint");
        panel->setShown(false);
        prompt = &scene->create("objTextMesse", panel);
        prompt->setText("something else");
        textPanel = &scene->create("objPanelHintStr");
        textPanel->setShown(false);
        text = &scene->create("objTextHint", textPanel);
        text->setText("");
        hints = &w.attach<HintAction>(scene->create("HintManager"), "HintAction");
        hints->objPanelHint = panel->shared_from_this();
        hints->objPanelHintStr = textPanel->shared_from_this();
        hints->objTextHint = TextRef(text->shared_from_this());
        hints->objTextMesse = TextRef(prompt->shared_from_this());
        for (int i = 0; i < HintAction::kHints; ++i) hints->strHint[size_t(i)] = "hint " + std::to_string(i + 1);
        driver = &w.attach<AdRewardManagement>(scene->create("AdReward"), "AdRewardManagement");
        driver->strAndroidunitId = "rewarded-unit";
        driver->objPanelHintStr = textPanel->shared_from_this();
        w.engine->setScene(std::move(scene));
    }
};

TEST(HintPanel, HintPlayWritesTheTextOfItsNumberAndAlwaysAsksForTheVideo) {
    AdWorld w;
    HintScene s(w);
    w.frame();
    const std::pair<int, const char*> cases[] = {{0, "hint 1"}, {31, "hint 32"}, {32, "hint 32"}, {-1, "hint 32"}};
    int asked = 0;
    for (auto [number, text] : cases) {
        s.hints->HintPlay(number);
        ++asked;
        EXPECT_EQ(s.text->text()->value, text) << number;
        EXPECT_EQ(w.count("Rewarded ad is not ready yet"), asked) << number;  // the ad is not loaded yet
        EXPECT_EQ(std::count(w.host.analytics.sent().begin(), w.host.analytics.sent().end(), "RewardPlay"), asked);
    }
    s.hints->RewardPlay();
    EXPECT_EQ(w.count("Rewarded ad is not ready yet"), 5);
    EXPECT_EQ(std::count(w.host.analytics.sent().begin(), w.host.analytics.sent().end(), "RewardPlay"), 4);
}

TEST(HintPanel, CloseHidesBothPanelsAndPutsThePromptBack) {
    AdWorld w;
    HintScene s(w);
    w.frame();
    s.hints->HintOpen();
    EXPECT_TRUE(s.panel->shown());
    s.textPanel->setShown(true);
    s.hints->HintClose();
    EXPECT_FALSE(s.panel->shown());
    EXPECT_FALSE(s.textPanel->shown());
    EXPECT_EQ(s.prompt->text()->value, "動画を視聴して\nヒントを見ますか？");
    s.hints->HintSet("hint_07");
    EXPECT_EQ(w.host.store.saved().at("hint_07"), 1);
}

TEST(RewardedAd, LoadsASecondAfterStartShowsTheTextOnRewardAndReloadsOnClose) {
    AdWorld w;
    HintScene s(w);
    w.frame();
    EXPECT_EQ(w.count("ネットワークに接続されているよ!"), 1);
    EXPECT_EQ(w.net->requests(), 0);
    w.seconds(1.0);
    EXPECT_EQ(w.net->requests(), 1);  // created and loading
    s.hints->HintPlay(4);             // still loading: not shown, and not queued for later
    EXPECT_EQ(w.count("Rewarded ad is not ready yet"), 1);
    w.seconds(1.1);
    EXPECT_EQ(w.count("HandleRewardedAdLoaded event received"), 1);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None);

    s.hints->HintPlay(4);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::Rewarded);
    EXPECT_TRUE(w.engine->inBackground());
    w.seconds(5.1);  // the game sleeps under the video; what the network says waits for the return
    EXPECT_FALSE(s.textPanel->shown());
    ASSERT_TRUE(w.net->closeCover());
    w.frame();
    EXPECT_TRUE(s.textPanel->shown());
    EXPECT_EQ(s.text->text()->value, "hint 5");
    const int opening = w.at("HandleRewardedAdOpening event received");
    const int reward = w.at("HandleRewardedAdRewarded event received for 1 coin");
    const int closed = w.at("HandleRewardedAdClosed event received");
    EXPECT_GE(opening, 0);
    EXPECT_LT(opening, reward);
    EXPECT_LT(reward, closed);
    EXPECT_EQ(w.net->requests(), 2);  // exactly one new ad after the close, in the close's frame
    w.seconds(3);
    EXPECT_EQ(w.net->requests(), 2);
    EXPECT_EQ(w.count("HandleRewardedAdClosed event received"), 1);
}

// Closed on the first frame the reward is earned, a frame later, or by a network that
// reports the reward after the close: the reward reaches the game once, before the close
// that releases the ad, and the hint opens. Closed before the countdown ends: nothing.
TEST(RewardedAd, AnEarnedRewardArrivesOnceBeforeTheCloseWhateverTheTiming) {
    struct Case {
        const char* name;
        bool rewardAfterClose;
        int framesShown;  // the countdown ends after 300
        bool earned;
    };
    const Case cases[] = {{"first closable frame", false, 300, true},
                          {"the frame after", false, 301, true},
                          {"reward after the close", true, 300, true},
                          {"reward after a later close", true, 360, true},
                          {"a frame too early", false, 299, false},
                          {"skipped at once", false, 0, false}};
    for (const Case& c : cases) {
        SimAdSettings settings;
        settings.rewardAfterClose = c.rewardAfterClose;
        AdWorld w(settings);
        HintScene s(w);
        w.seconds(2.5);
        s.hints->HintPlay(6);
        ASSERT_EQ(w.net->cover(), SimAdNetwork::Cover::Rewarded) << c.name;
        w.frames(c.framesShown);
        ASSERT_TRUE(w.net->closeCover()) << c.name;
        w.seconds(1);
        const std::string rewardLine = "HandleRewardedAdRewarded event received for 1 coin";
        EXPECT_EQ(s.textPanel->shown(), c.earned) << c.name;
        EXPECT_EQ(w.count(rewardLine), c.earned ? 1 : 0) << c.name;
        EXPECT_EQ(w.count("HandleRewardedAdClosed event received"), 1) << c.name;
        if (c.earned) {
            EXPECT_LT(w.at(rewardLine), w.at("HandleRewardedAdClosed event received")) << c.name;
        }
        EXPECT_EQ(w.net->requests(), 2) << c.name;  // the closed ad is released and the next one loads
        w.seconds(1.1);
        EXPECT_TRUE(s.driver->ready()) << c.name;
    }
}

// No video to show: the player reads so in the hint panel instead of a tap that does
// nothing, and the prompt comes back when the panel closes.
TEST(HintPanel, AHintWithoutAVideoReadyTellsThePlayer) {
    struct Case {
        const char* name;
        bool online;
        bool failAll;
        double after;  // seconds after the scene starts
    };
    const Case cases[] = {{"before the first load", true, false, 0.5},
                          {"after a failed load", true, true, 2.5},
                          {"a scene started offline", false, false, 2.5}};
    for (const Case& c : cases) {
        SimAdSettings settings;
        settings.failAll = c.failAll;
        AdWorld w(settings);
        w.host.system.reachable = c.online;
        HintScene s(w);
        w.seconds(c.after);
        s.hints->HintOpen();
        s.hints->HintPlay(0);
        EXPECT_EQ(s.prompt->text()->value, "動画の準備中です。しばらくしてからもう一度お試しください。") << c.name;
        EXPECT_EQ(w.count("Rewarded ad is not ready yet"), 1) << c.name;
        EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None) << c.name;
        s.hints->HintClose();
        EXPECT_EQ(s.prompt->text()->value, "動画を視聴して\nヒントを見ますか？") << c.name;
    }
    AdWorld w;
    HintScene s(w);
    w.seconds(2.5);
    s.prompt->setText(HintAction::kPrompt);
    s.hints->RewardPlay();  // ready: the video plays and the prompt stays
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::Rewarded);
    EXPECT_EQ(s.prompt->text()->value, "動画を視聴して\nヒントを見ますか？");
}

TEST(RewardedAd, AFailedLoadLoadsAgainThirtySecondsLaterOneLoadAtATime) {
    SimAdSettings settings;
    settings.fill = 0;
    AdWorld w(settings);
    HintScene s(w);
    w.seconds(2.5);
    EXPECT_EQ(w.count("HandleRewardedAdFailedToLoad event received with message: No fill"), 1);
    EXPECT_EQ(w.net->requests(), 1);
    w.seconds(29);
    EXPECT_EQ(w.net->requests(), 1);
    w.seconds(1.5);
    EXPECT_EQ(w.net->requests(), 2);
    w.seconds(1.1);
    EXPECT_EQ(w.count("HandleRewardedAdFailedToLoad event received with message: No fill"), 2);
    // A third failure retries again; nothing piles up in between.
    w.seconds(25);
    EXPECT_EQ(w.net->requests(), 2);
    w.seconds(6);
    EXPECT_EQ(w.net->requests(), 3);
}

// Past the rule that an offline start means no video for the whole scene: once the
// network is back the video loads at once, and the retry that was due finds it loading.
TEST(RewardedAd, TheVideoLoadsAsSoonAsTheNetworkIsBack) {
    for (bool offlineStart : {true, false}) {
        AdWorld w;
        HintScene s(w);
        if (offlineStart) w.host.system.reachable = false;
        w.frame();
        w.seconds(2.5);
        if (!offlineStart) {
            EXPECT_TRUE(s.driver->ready());
            s.hints->HintPlay(0);
            w.host.system.reachable = false;  // the next video's load fails for want of the network
            ASSERT_TRUE(w.net->closeCover());
            w.seconds(0.5);
            EXPECT_EQ(w.count("HandleRewardedAdFailedToLoad event received with message: Network error"), 1);
        }
        const int before = w.net->requests();
        w.seconds(5);
        EXPECT_EQ(w.net->requests(), before) << offlineStart;
        w.host.system.reachable = true;
        w.frame();
        EXPECT_EQ(w.net->requests(), before + 1) << offlineStart;
        w.seconds(1.1);
        EXPECT_TRUE(s.driver->ready()) << offlineStart;
        w.seconds(30);
        EXPECT_EQ(w.net->requests(), before + 1) << offlineStart;  // one load at a time
    }
}

TEST(RewardedAd, TheAmountIsAPlainNumber) {
    EXPECT_EQ(formatRewardAmount(1), "1");
    EXPECT_EQ(formatRewardAmount(2.5), "2.5");
    EXPECT_EQ(formatRewardAmount(10), "10");
}

}  // namespace
}  // namespace wr
