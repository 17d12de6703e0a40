// Banners that outlive scene loads, the interstitial on return, and the review link.

#include "ad_fixture.h"
#include "ads/ad_inter_management.h"
#include "ads/banner.h"
#include "ads/review_manager.h"
#include "hints/ad_reward_management.h"

namespace wr {
namespace {

using testing::AdWorld;

// A scene as the shipped ones carry them: both banners and the interstitial.
std::unique_ptr<Scene> adScene(AdWorld& w, const std::string& name, bool withRewarded = false) {
    auto scene = std::make_unique<Scene>(name);
    w.attach<AdManagement>(scene->create("AdBottom"), "AdManagement").strAndroidunitId = "bottom-unit";
    w.attach<AdManagement2>(scene->create("AdTop"), "AdManagement2").strAndroidunitId = "top-unit";
    Object& wait = scene->create("objPanelWait");
    wait.setShown(false);
    auto& inter = w.attach<AdInterManagement>(scene->create("AdInter"), "AdInterManagement");
    inter.strAndroidunitId = "inter-unit";
    inter.objPanelWait = wait.shared_from_this();
    inter.testDevices = {"0123456789ABCDEF0123456789ABCDEF", "FEDCBA9876543210FEDCBA9876543210",
                         "00112233445566778899AABBCCDDEEFF", "FFEEDDCCBBAA99887766554433221100"};
    if (withRewarded) {
        Object& text = scene->create("objPanelHintStr");
        text.setShown(false);
        auto& driver = w.attach<AdRewardManagement>(scene->create("AdReward"), "AdRewardManagement");
        driver.objPanelHintStr = text.shared_from_this();
    }
    return scene;
}

TEST(Banners, ASceneLoadedAgainKeepsOneBannerPerEdgeAndRequestsNoSecond) {
    AdWorld w;
    w.engine->setScene(adScene(w, "TitleScene"));
    w.frames(2);
    const int afterFirst = w.net->requests();
    EXPECT_EQ(w.net->banners().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        w.engine->setScene(adScene(w, i == 0 ? "GameScene" : "TitleScene"));
        w.frames(2);
    }
    ASSERT_EQ(w.net->banners().size(), 2u);
    EXPECT_EQ(w.net->banners()[0].edge, BannerEdge::Bottom);
    EXPECT_EQ(w.net->banners()[1].edge, BannerEdge::Top);
    EXPECT_EQ(w.net->requests() - afterFirst, 2);  // only the two interstitials of the new scenes
    EXPECT_EQ(w.engine->findAll("AdBottom").size(), 1u);
    EXPECT_EQ(w.engine->findAll("AdTop").size(), 1u);
}

TEST(Banners, ShowAndHideBeforeStartChangeNothing) {
    AdWorld w;
    auto scene = std::make_unique<Scene>("TitleScene");
    auto& banner = w.attach<AdManagement>(scene->create("AdBottom"), "AdManagement");
    w.engine->setScene(std::move(scene));
    banner.HideAdm();
    banner.ShowAdm();
    EXPECT_TRUE(w.net->banners().empty());
    w.frame();
    banner.HideAdm();
    ASSERT_EQ(w.net->banners().size(), 1u);
    EXPECT_FALSE(w.net->banners()[0].shown);
}

struct Return : ::testing::Test {
    AdWorld w;
    Object* wait = nullptr;
    void SetUp() override {
        w.engine->setScene(adScene(w, "GameScene"));
        wait = w.engine->findAll("objPanelWait").front();
    }
};

TEST_F(Return, WithALoadedAdTheWaitPanelShowsAtOnceAndTheAdASecondLater) {
    w.seconds(1.5);
    EXPECT_EQ(w.count("HandleInterstitialLoaded event received"), 1);
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    EXPECT_EQ(w.at("<color=red>バックグラウンド行った</color>") + 1, w.at("<color=red>復帰した</color>"));
    EXPECT_TRUE(wait->shown());
    w.frames(59);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None);
    w.frame();
    EXPECT_FALSE(wait->shown());
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::Interstitial);
    const int before = w.net->requests();
    w.seconds(1.1);
    ASSERT_TRUE(w.net->closeCover());
    w.frames(2);
    EXPECT_EQ(w.count("HandleInterstitialClosed event received"), 1);
    EXPECT_EQ(w.net->requests(), before + 1);  // exactly one new interstitial
    // Closing the ad returns the app too; that return brings no wait panel and no next ad.
    EXPECT_EQ(w.count("<color=red>復帰した</color>"), 2);
    EXPECT_FALSE(wait->shown());
    w.seconds(3);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None);
    EXPECT_EQ(w.count("Interstitial is not ready yet."), 0);
    EXPECT_EQ(w.net->requests(), before + 1);
}

TEST_F(Return, WithTheAdStillLoadingANewOneIsRequested) {
    w.frame();
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    const int before = w.net->requests();
    w.seconds(0.5);  // the first load is not done when ShowAdInter runs
    w.seconds(0.5);
    EXPECT_EQ(w.count("Interstitial is not ready yet."), 1);
    EXPECT_EQ(w.count("ネットワークに接続されているよ!"), 2);
    EXPECT_FALSE(wait->shown());
    EXPECT_EQ(w.net->requests(), before + 1);
}

TEST_F(Return, WithoutNetworkThePanelIsHiddenAndNothingIsScheduled) {
    w.frame();
    wait->setShown(true);
    w.host.system.reachable = false;
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    EXPECT_FALSE(wait->shown());
    EXPECT_EQ(w.count("ネットワークに未接続だっ! 通信環境をチェック!"), 1);
    w.seconds(2);
    EXPECT_EQ(w.count("Interstitial is not ready yet."), 0);
}

TEST(RewardedReturn, ARewardedVideoIsNotFollowedByAnInterstitial) {
    AdWorld w;
    w.engine->setScene(adScene(w, "GameScene", true));
    w.seconds(2.5);  // the interstitial and the rewarded ad have loaded
    auto* driver = w.engine->findAll("AdReward").front()->component<AdRewardManagement>();
    driver->ShowRewardedAd();
    EXPECT_TRUE(w.engine->inBackground());
    w.seconds(5.1);
    ASSERT_TRUE(w.net->closeCover());
    EXPECT_FALSE(w.engine->inBackground());
    w.seconds(1.5);
    EXPECT_EQ(w.count("<color=red>復帰した</color>"), 1);
    EXPECT_EQ(w.count("ネットワークに接続されているよ!"), 1);  // only the driver's own start line
    EXPECT_FALSE(w.engine->findAll("objPanelWait").front()->shown());
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None);

    // The next ordinary return behaves as always.
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    EXPECT_TRUE(w.engine->findAll("objPanelWait").front()->shown());
    w.seconds(1.1);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::Interstitial);
}

// The player leaves and comes back while our own interstitial is on screen, once or
// several times, with the next ad loading slowly or quickly: that is all part of the one
// interstitial, whose close brings no wait panel and no second show.
TEST(OwnInterstitial, ReturnsDuringItAreItsOwn) {
    for (double load : {1.0, 0.5}) {
        for (int trips : {1, 3}) {
            SimAdSettings settings;
            settings.loadSeconds = load;
            AdWorld w(settings);
            w.engine->setScene(adScene(w, "GameScene"));
            w.seconds(1.5);
            w.engine->goToBackground();
            w.engine->returnFromBackground();
            w.seconds(1.05);
            ASSERT_EQ(w.net->cover(), SimAdNetwork::Cover::Interstitial);
            for (int i = 0; i < trips; ++i) {
                w.engine->goToBackground();
                w.engine->returnFromBackground();
                w.frame();
            }
            w.seconds(1.0);
            ASSERT_TRUE(w.net->closeCover());
            w.seconds(3);
            Object* wait = w.engine->findAll("objPanelWait").front();
            EXPECT_FALSE(wait->shown()) << load << " " << trips;
            EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None) << load << " " << trips;
            EXPECT_EQ(w.count("HandleInterstitialOpened event received"), 1) << load << " " << trips;
            EXPECT_EQ(w.count("HandleInterstitialClosed event received"), 1) << load << " " << trips;
            EXPECT_EQ(w.count("ネットワークに接続されているよ!"), 1) << load << " " << trips;
        }
    }
}

// A show due while the player is away runs after the return, not to nobody.
TEST(OwnInterstitial, AShowDueWhileAwayRunsAfterTheReturn) {
    AdWorld w;
    w.engine->setScene(adScene(w, "GameScene"));
    w.seconds(1.5);
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    w.seconds(0.5);
    w.engine->goToBackground();  // away before the show falls due
    w.seconds(10);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None);
    EXPECT_EQ(w.count("HandleInterstitialOpened event received"), 0);
    w.engine->returnFromBackground();
    w.frames(29);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::None);
    w.frames(2);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::Interstitial);
}

// Where a full-screen ad does not pause the app, a second return within a second asks to
// show again while our interstitial is up: that asks nothing of the network, keeps the ad
// on screen, and its close is reported and handled once.
TEST(OwnInterstitial, AShowOverTheShowingAdDoesNothing) {
    AdWorld w({}, /*pauses=*/false);
    w.engine->setScene(adScene(w, "GameScene"));
    w.seconds(1.5);
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    w.seconds(0.5);
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    w.seconds(0.55);
    ASSERT_EQ(w.net->cover(), SimAdNetwork::Cover::Interstitial);
    const int requests = w.net->requests();
    w.seconds(0.5);  // the second show falls due
    EXPECT_EQ(w.count("Interstitial is not ready yet."), 1);
    EXPECT_EQ(w.count("ネットワークに接続されているよ!"), 2);  // the two returns' lines, no request's
    EXPECT_EQ(w.net->requests(), requests);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::Interstitial);
    w.seconds(0.5);
    ASSERT_TRUE(w.net->closeCover());
    w.seconds(1);
    EXPECT_EQ(w.count("HandleInterstitialClosed event received"), 1);
    EXPECT_EQ(w.net->requests(), requests + 1);
}

// Offline, loads fail as a real network's do, with the failure line; back online, the
// interstitial and the banners that failed load again without waiting for a return.
TEST(OfflineAds, LoadsFailOfflineAndLoadAgainWhenTheNetworkIsBack) {
    AdWorld w;
    w.host.system.reachable = false;
    w.engine->setScene(adScene(w, "GameScene"));
    w.seconds(2);
    EXPECT_EQ(w.count("HandleInterstitialFailedToLoad event received with message: Network error"), 1);
    for (auto& b : w.net->banners()) EXPECT_FALSE(b.loaded);
    const int requests = w.net->requests();
    w.seconds(5);
    EXPECT_EQ(w.net->requests(), requests);
    w.host.system.reachable = true;
    w.seconds(1.2);
    EXPECT_EQ(w.net->requests(), requests + 3);
    EXPECT_EQ(w.count("HandleInterstitialLoaded event received"), 1);
    for (auto& b : w.net->banners()) EXPECT_TRUE(b.loaded);
    w.engine->goToBackground();
    w.engine->returnFromBackground();
    w.seconds(1.1);
    EXPECT_EQ(w.net->cover(), SimAdNetwork::Cover::Interstitial);
}

TEST(Interstitial, RequestsNameTheSimulatorAndTheFourTestDevices) {
    AdInterManagement inter;
    inter.testDevices = {"A", "B", "C", "D"};
    EXPECT_EQ(inter.requestDevices(), (std::vector<std::string>{"SIMULATOR", "A", "B", "C", "D"}));
}

struct Counting : InitOnceComponent {
    int inits = 0;

protected:
    void Init() override { ++inits; }
};

TEST(InitOnce, InitRunsOnce) {
    Counting c;
    c.InitIfNeeded();
    c.InitIfNeeded();
    EXPECT_EQ(c.inits, 1);
}

TEST(Review, OneManagerIsSilentASecondIsReportedAndTheLinkOpensTheStore) {
    for (int managers : {1, 2}) {
        AdWorld w;
        auto scene = std::make_unique<Scene>("EndScene");
        for (int i = 0; i < managers; ++i)
            w.attach<ReviewManager>(scene->create("Review" + std::to_string(i)), "ReviewManager")._androidID =
                "com.thornbrook.witchroom";
        w.engine->setScene(std::move(scene));
        w.frame();
        EXPECT_EQ(w.count("ReviewManager is duplicated"), managers - 1);
        EXPECT_EQ(w.count("ReviewManager is nothing"), 0);
        auto first = ReviewManager::Instance(*w.engine);
        ASSERT_TRUE(first);
        EXPECT_EQ(&first->object(), w.engine->findAll("Review0").front());
        first->RequestReview();
        EXPECT_EQ(w.host.system.openedUrls().back(), "market://details?id=com.thornbrook.witchroom");
    }
    AdWorld empty;
    empty.engine->setScene(std::make_unique<Scene>("EndScene"));
    EXPECT_FALSE(ReviewManager::Instance(*empty.engine));
    EXPECT_EQ(empty.count("ReviewManager is nothing"), 1);
}

}  // namespace
}  // namespace wr
