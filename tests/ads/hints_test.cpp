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
    w.seconds(5.1);
    EXPECT_TRUE(s.textPanel->shown());
    EXPECT_EQ(s.text->text()->value, "hint 5");
    EXPECT_GE(w.at("HandleRewardedAdRewarded event received for 1 coin"), 0);
    EXPECT_LT(w.at("HandleRewardedAdOpening event received"), w.at("HandleRewardedAdRewarded event received for 1 coin"));
    ASSERT_TRUE(w.net->closeCover());
    w.frames(2);
    EXPECT_EQ(w.count("HandleRewardedAdClosed event received"), 1);
    EXPECT_EQ(w.net->requests(), 2);  // exactly one new ad after the close
    w.seconds(3);
    EXPECT_EQ(w.net->requests(), 2);
}

TEST(RewardedAd, WithoutNetworkAtStartNoAdIsEverRequested) {
    AdWorld w;
    w.host.system.reachable = false;
    HintScene s(w);
    w.frame();
    EXPECT_EQ(w.count("ネットワークに未接続だっ! 通信環境をチェック!"), 1);
    w.host.system.reachable = true;  // the network comes back: still nothing in this scene
    w.seconds(3);
    s.hints->HintPlay(0);
    EXPECT_EQ(w.net->requests(), 0);
    EXPECT_EQ(w.count("Rewarded ad is not ready yet"), 1);
}

TEST(RewardedAd, AFailedLoadIsLoggedAndNotRetried) {
    SimAdSettings settings;
    settings.failAll = true;
    AdWorld w(settings);
    HintScene s(w);
    w.seconds(2.5);
    EXPECT_EQ(w.count("HandleRewardedAdFailedToLoad event received with message: No fill"), 1);
    w.seconds(5);
    EXPECT_EQ(w.net->requests(), 1);
}

TEST(RewardedAd, TheAmountIsAPlainNumber) {
    EXPECT_EQ(formatRewardAmount(1), "1");
    EXPECT_EQ(formatRewardAmount(2.5), "2.5");
    EXPECT_EQ(formatRewardAmount(10), "10");
}

}  // namespace
}  // namespace wr
