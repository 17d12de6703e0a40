// The title screen and the in-game menu: the way into the game, the two ways out of it,
// and what each of them does to the saved progress.

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "flow_fixture.h"
#include "scenes/progress_reset.h"
#include "scenes/title_action.h"

namespace wr::testing {
namespace {

// The three pointers do not own anything. The objects belong to the scene that SetUp hands to the
// engine, so they must not be used once another scene has taken its place.
struct TitleTest : FlowTest {
    Object* cover = nullptr;
    Object* startButton = nullptr;
    Component* title = nullptr;

    void SetUp() override {
        auto scene = std::make_unique<Scene>("TitleScene");
        Object& manager = scene->create("TitleManager");
        manager.setSoundSource(true);
        title = &attach(manager, "TitleAction");
        cover = &scene->create("objImgOP");
        cover->setShown(false);
        set(*title, "objImgOP", ref(*cover));
        set(*title, "seStart", SoundClip{"se_start"});
        // The target is given by name and looked up when start() resolves the bindings, so
        // TitleManager has to be in the scene by then.
        startButton = &button(*scene, "btnStart", "TitleAction", "TitleClick", "TitleManager");
        // Deliberately not 60, so that the 60 seen by the first test can only have been set when
        // the title arrived.
        engine->setTargetFrameRate(30);
        start(std::move(scene));
    }
};

TEST_F(TitleTest, ArrivingSetsTheFrameRateAndReportsTheStartOfPlay) {
    EXPECT_EQ(engine->targetFrameRate(), 60);
    frames(1);
    EXPECT_EQ(host.analytics.sent(), std::vector<std::string>{"game_start"});
    EXPECT_FALSE(cover->shown());
}

TEST_F(TitleTest, StartTappedTwiceLoadsTheGameSceneOnceAfterOneSecond) {
    frames(1);
    engine->press(*startButton);
    EXPECT_TRUE(cover->shown());
    // The frames add up to the moment of the load: 30 before the second tap and 29 after it make
    // 59, still short of one second; the next one is the 60th. The second tap's own second would
    // end at frame 90, well inside the 180 frames that follow.
    frames(30);
    engine->press(*startButton);
    frames(29);
    EXPECT_TRUE(loads.empty());
    frames(1);  // one second after the first tap
    EXPECT_EQ(loads, std::vector<std::string>{"GameScene"});
    frames(3 * kFramesPerSecond);  // the second fade died with the title
    EXPECT_EQ(loads, std::vector<std::string>{"GameScene"});
    // Both taps play the sound, although only one of them leads to a load.
    EXPECT_EQ(host.audio.played(), (std::vector<std::string>{"se_start", "se_start"}));
}

TEST_F(TitleTest, StartWaitsBehindTheCoverWhileTheGamesFilesAreArriving) {
    host.system.arriving = true;
    frames(1);
    engine->press(*startButton);
    // Three seconds, well past the one second that a start normally takes, so only the missing
    // files can be holding the load back.
    frames(3 * kFramesPerSecond);
    EXPECT_TRUE(loads.empty()) << "no game scene before its files";
    EXPECT_TRUE(cover->shown());
    host.system.arriving = false;
    // One whole polling interval in frames, and one more because the conversion to int rounds
    // down.
    frames(int(TitleAction::kArrivalPoll * kFramesPerSecond) + 1);
    EXPECT_EQ(loads, std::vector<std::string>{"GameScene"});
}

// Path and query of an https address, or empty strings when it is not one.
std::pair<std::string, std::string> pathAndQuery(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme)) return {};
    url.remove_prefix(scheme.size());
    const auto slash = url.find('/');
    // An address without a slash after the host, or with no host before it, counts as no address
    // at all.
    if (slash == std::string_view::npos || slash == 0) return {};
    url.remove_prefix(slash);
    const auto mark = url.find('?');
    if (mark == std::string_view::npos) return {std::string(url), ""};
    return {std::string(url.substr(0, mark)), std::string(url.substr(mark + 1))};
}

TEST_F(TitleTest, PrivacyAndMoreAppsOpenOurPagesAndChangeNothingElse) {
    fillStore();
    // Taken after fillStore, which writes and saves by itself and would otherwise be counted
    // against the two clicks.
    const auto before = host.store.all();
    const int saves = host.store.saves;
    frames(1);
    call(*title, "PrivacyClick");
    call(*title, "shopMe");
    frames(2 * kFramesPerSecond);

    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(host.system.openedUrls().size(), 2u);
    auto [privacyPath, privacyQuery] = pathAndQuery(host.system.openedUrls()[0]);
    EXPECT_EQ(privacyPath, "/privacy") << host.system.openedUrls()[0];
    auto [storePath, storeQuery] = pathAndQuery(host.system.openedUrls()[1]);
    EXPECT_EQ(storePath, "/store/apps/dev") << host.system.openedUrls()[1];
    // "id=" is three characters long, so a longer query means the id is not empty.
    EXPECT_TRUE(storeQuery.starts_with("id=") && storeQuery.size() > 3) << storeQuery;

    EXPECT_TRUE(loads.empty());
    EXPECT_FALSE(cover->shown());
    EXPECT_EQ(host.store.all(), before);
    EXPECT_EQ(host.store.saves, saves);
}

struct MenuTest : FlowTest {
    Object* menu = nullptr;
    Object* confirm = nullptr;
    Component* action = nullptr;

    void SetUp() override {
        auto scene = std::make_unique<Scene>("GameScene");
        action = &attach(scene->create("MenuManager"), "MenuAction");
        menu = &scene->create("objPanelMenu");
        confirm = &scene->create("objPanelResta");
        menu->setShown(false);
        confirm->setShown(false);
        set(*action, "objPanelMenu", ref(*menu));
        set(*action, "objPanelResta", ref(*confirm));
        start(std::move(scene));
        frames(1);
    }
};

// Every sequence of four panel operations, against what a player expects to see: each
// panel shows what its own last open or close said, whatever happened to the other.
TEST_F(MenuTest, PanelOperationsInAnyOrderOnlyTouchTheirOwnPanel) {
    constexpr std::array<const char*, 4> ops = {"MenuOpen", "MenuClose", "RestaOpen", "RestaClose"};
    // The code is read as four base-4 digits, lowest first, giving all 256 sequences. Code 6 is 2
    // + 1*4 and plays RestaOpen, MenuClose, MenuOpen, MenuOpen.
    for (int code = 0; code < 4 * 4 * 4 * 4; ++code) {
        menu->setShown(false);
        confirm->setShown(false);
        bool menuShown = false, confirmShown = false;
        std::string sequence;
        for (int step = 0, c = code; step < 4; ++step, c /= 4) {
            const std::string op = ops[c % 4];
            sequence += op + " ";
            call(*action, op.c_str());
            // The expected state is worked out from the operation's name, its start giving the
            // panel and its end the state, so a new entry in ops has to follow the same pattern.
            if (op.starts_with("Menu")) menuShown = op.ends_with("Open");
            else confirmShown = op.ends_with("Open");
            ASSERT_EQ(menu->shown(), menuShown) << sequence;
            ASSERT_EQ(confirm->shown(), confirmShown) << sequence;
        }
    }
    frames(2);
    EXPECT_TRUE(loads.empty());
}

TEST_F(MenuTest, HomeKeepsEveryKeyAndGoesToTheTitleAtOnce) {
    fillStore();
    const auto before = host.store.all();
    const int writes = host.store.writes, saves = host.store.saves;
    call(*action, "MenuOpen");
    call(*action, "HomeBack");
    frames(1);
    EXPECT_EQ(loads, std::vector<std::string>{"TitleScene"});
    EXPECT_EQ(host.store.all(), before);
    // all() and saved() are compared separately, so neither the current values nor the last saved
    // ones may have changed.
    EXPECT_EQ(host.store.saved(), before);
    // The counters also catch a write or save that puts back the same values, which the
    // comparisons above would miss.
    EXPECT_EQ(host.store.writes, writes);
    EXPECT_EQ(host.store.saves, saves);
    EXPECT_EQ(logged(kProgressResetLine), 0);
}

}  // namespace
}  // namespace wr::testing
