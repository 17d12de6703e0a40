// The ending: its start, the wipe on the way back to the title (shared with the menu's
// restart), the game scene's hidden way into it, and the share button.

#include "flow_fixture.h"
#include "scenes/progress_reset.h"

namespace wr::testing {
namespace {

// The two places that wipe the saved progress, each with a full and an empty store.
struct WipeCase {
    const char* label;
    const char* type;
    const char* op;
    int framesToTitle;  // frames after the tap until the title is loaded
    // When false the store is never filled, and the wipe must still save and log once.
    bool withProgress;
};

// Joins the fixture's engine and helpers with the case that GetParam() returns.
struct WipeTest : FlowTest, ::testing::WithParamInterface<WipeCase> {};

TEST_P(WipeTest, LeavesEveryKeyAtZeroOnDiskLogsOnceAndReturnsToTheTitle) {
    const WipeCase& c = GetParam();
    // This scene goes straight to the engine and not through the scene factory, so it never
    // appears in `loads`.
    auto scene = std::make_unique<Scene>("Here");
    Object& holder = scene->create("Holder");
    Component& action = attach(holder, c.type);
    Object& cover = scene->create("objImgED");
    cover.setShown(false);
    // The cover is a field of EndAction, so it is set for that type alone. The string_view makes
    // this compare text; two `const char*` would compare addresses.
    if (std::string_view(c.type) == "EndAction") set(action, "objImgED", ref(cover));
    start(std::move(scene));
    frames(1);
    if (c.withProgress) fillStore();
    // Read after fillStore(), which saves once itself and would otherwise be counted as the wipe's
    // save.
    const int saves = host.store.saves;

    call(action, c.op);
    EXPECT_TRUE(host.store.all().empty());
    EXPECT_TRUE(host.store.saved().empty()) << "the wipe must be on disk before the scene changes";
    EXPECT_EQ(host.store.saves, saves + 1);
    EXPECT_EQ(logged(kProgressResetLine), 1);
    // A wiped key is gone from the store, and a read of a missing key has to give 0. Before the
    // wipe these keys held 1, or -1 for "item_hoki01".
    for (const char* key : {"item_wand01", "item_hoki01", "GK_door01", "hint07", "item_book-it01"})
        EXPECT_EQ(host.store.readInt(key), 0) << key;

    // Pins the exact frame of the load. The ending runs 59 frames without one and loads on the
    // 60th; the menu runs none here, which checks that the call itself loads nothing, and loads on
    // the next frame.
    frames(c.framesToTitle - 1);
    EXPECT_TRUE(loads.empty());
    frames(1);
    EXPECT_EQ(loads, std::vector<std::string>{"TitleScene"});
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Flow, WipeTest,
                         ::testing::Values(WipeCase{"MenuRestart", "MenuAction", "ReStart", 1, true},
                                           WipeCase{"MenuRestartOnEmptyStore", "MenuAction", "ReStart", 1, false},
                                           WipeCase{"EndingBack", "EndAction", "TitleBack", kFramesPerSecond, true},
                                           WipeCase{"EndingBackOnEmptyStore", "EndAction", "TitleBack",
                                                    kFramesPerSecond, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The pointers lead into the scene that the engine owns after SetUp(), so use them only while that
// scene is the current one.
struct EndTest : FlowTest {
    Object* back = nullptr;
    Object* cover = nullptr;
    Object* shareButton = nullptr;
    Component* ending = nullptr;
    Component* social = nullptr;

    // Both components sit on EndManager, the object that the two buttons name as their target. All
    // objects have to exist before start(), which resolves those names. The store is filled here,
    // so each test begins with seven saved keys.
    void SetUp() override {
        host.system.folder = "/opt/witchroom/assets";
        auto scene = std::make_unique<Scene>("EndScene");
        Object& manager = scene->create("EndManager");
        manager.setSoundSource(true);
        ending = &attach(manager, "EndAction");
        social = &attach(manager, "SocialC");
        back = &button(*scene, "objBtnBack", "EndAction", "TitleBack", "EndManager");
        back->setShown(false);
        cover = &scene->create("objImgED");
        cover->setShown(false);
        set(*ending, "objImgED", ref(*cover));
        set(*ending, "objBtnBack", ref(*back));
        set(*ending, "seEnd", SoundClip{"se_end"});
        shareButton = &button(*scene, "btnShare", "SocialC", "OnShare", "EndManager");
        fillStore();
        // Differs from the 60 that the ending sets, so the test of the frame rate can't pass on a
        // value that was there before.
        engine->setTargetFrameRate(30);
        start(std::move(scene));
    }
};

TEST_F(EndTest, StartPlaysTheSoundReportsGameOverAndShowsBackAfterThreeSeconds) {
    // No frame has run yet: the rate is set while the scene starts, whereas the sound and the
    // event are looked for after the first frame.
    EXPECT_EQ(engine->targetFrameRate(), 60);
    const auto progress = host.store.all();
    frames(1);
    EXPECT_EQ(host.audio.played(), std::vector<std::string>{"se_end"});
    EXPECT_EQ(host.analytics.sent(), std::vector<std::string>{"game_over"});
    // With the frame above this makes 180, one short of showing the button. The delay counts from
    // the first frame, so it appears on the 181st.
    frames(3 * kFramesPerSecond - 1);
    EXPECT_FALSE(back->shown());
    frames(1);
    EXPECT_TRUE(back->shown());
    // One more second, to catch a sound or event that repeats.
    frames(kFramesPerSecond);
    EXPECT_EQ(host.audio.played().size(), 1u);
    EXPECT_EQ(host.analytics.sent().size(), 1u);
    EXPECT_EQ(host.store.all(), progress) << "an app ended on the ending keeps its progress";
    EXPECT_TRUE(loads.empty());
}

TEST_F(EndTest, BackTappedTwiceWipesTwiceButLoadsTheTitleOnce) {
    frames(3 * kFramesPerSecond + 1);
    ASSERT_TRUE(back->shown());
    engine->press(*back);
    EXPECT_TRUE(cover->shown());
    // The second tap falls inside the 60 frames between the first tap and its load. It wipes and
    // logs again, but its own load would be due 20 frames after the title has replaced this scene.
    frames(20);
    engine->press(*back);
    EXPECT_EQ(logged(kProgressResetLine), 2);
    // Runs past the moments at which both loads would be due, 40 and 60 frames from here.
    frames(3 * kFramesPerSecond);
    EXPECT_EQ(loads, std::vector<std::string>{"TitleScene"});
    EXPECT_TRUE(host.store.saved().empty());
}

// The game scene's ending panel calls EndMove on an EndAction of its own, kept on a
// hidden object so that the ending's sound, event and back button stay in the end scene.
TEST_F(FlowTest, TheGameScenesHiddenEndActionOnlyLeadsToTheEndScene) {
    auto scene = std::make_unique<Scene>("GameScene");
    Object& mover = scene->create("EndMover");
    // Hidden from the start and never shown here. It still has a sound source and a clip, so the
    // silence checked below can't come from a missing one.
    mover.setShown(false);
    mover.setSoundSource(true);
    Component& hidden = attach(mover, "EndAction");
    set(hidden, "seEnd", SoundClip{"se_end"});
    Object& panel = scene->create("objPanelEnd");
    Object& next = button(*scene, "btnEndNext", "EndAction", "EndMove", "EndMover", &panel);
    engine->setTargetFrameRate(30);
    start(std::move(scene));
    // Gives the hidden action time to start, if it were going to, before the tap.
    frames(10);
    engine->press(next);
    frames(1);
    EXPECT_EQ(loads, std::vector<std::string>{"EndScene"});
    // Longer than the three seconds that the back button takes in the end scene. The factory's
    // EndScene is empty, so a sound or event in this time could come from the hidden action alone.
    frames(5 * kFramesPerSecond);
    EXPECT_TRUE(host.audio.played().empty());
    EXPECT_TRUE(host.analytics.sent().empty());
    EXPECT_EQ(engine->targetFrameRate(), 30);
}

struct ShareCase {
    const char* text;
    const char* link;
    const char* sentText;
};

TEST_F(EndTest, ShareSendsTextTabAndLinkWithOurPictureForEveryMixOfEmptyFields) {
    // The tab belongs to the link: it is sent before a link even when the text is empty, and left
    // out when there is no link.
    const ShareCase cases[] = {
        {"魔女の部屋から脱出できた！", "https://store.example/witchroom",
         "魔女の部屋から脱出できた！\thttps://store.example/witchroom"},
        {"魔女の部屋から脱出できた！", "", "魔女の部屋から脱出できた！"},
        {"", "https://store.example/witchroom", "\thttps://store.example/witchroom"},
        {"", "", ""},
    };
    frames(1);
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\", link \"" + c.link + "\"");
        set(*social, "shareStr", std::string(c.text));
        set(*social, "iosStorePath", std::string(c.link));
        // The actions pile up over the loop, so each case is measured against the count before its
        // tap.
        const size_t before = host.share.actions.size();
        engine->press(*shareButton);  // the sheet opens in the frame of the tap
        ASSERT_EQ(host.share.actions.size(), before + 1);
        EXPECT_EQ(host.share.actions.back(),
                  (ShareAction{c.sentText, "/opt/witchroom/assets/thornbrook_award.jpg", "image/png"}));
        frames(2);
        EXPECT_EQ(host.share.actions.size(), before + 1) << "one sheet per tap";
    }
    // The seven keys of fillStore() are still all there is: sharing adds and removes none.
    EXPECT_EQ(host.store.all().size(), 7u);
}

TEST_F(EndTest, RepeatedShareTapsOpenOneSheetEach) {
    frames(1);
    // No frame runs between the taps, so this would fail if taps within one frame were merged into
    // one.
    for (int i = 0; i < 3; ++i) engine->press(*shareButton);
    frames(3);
    EXPECT_EQ(host.share.actions.size(), 3u);
}

// What every backend of the share sheet must send, also when there is no picture.
TEST(ShareActionTest, PlainTextWithoutAPictureAndNoTextWhenThereIsNone) {
    struct Row {
        const char* text;
        const char* link;
        const char* path;
        ShareAction sent;
    };
    // Calls the builder directly, without engine or host. An empty path makes the action plain
    // text, whatever the text and link are.
    const Row rows[] = {
        {"escaped!", "https://l", "", {"escaped!\thttps://l", "", "text/plain"}},
        {"", "", "", {"", "", "text/plain"}},
        {"", "https://l", "/a/p.jpg", {"\thttps://l", "/a/p.jpg", "image/png"}},
        {"", "", "/a/p.jpg", {"", "/a/p.jpg", "image/png"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(buildShareAction(r.text, r.link, r.path), r.sent) << r.text << " | " << r.link << " | " << r.path;
}

}  // namespace
}  // namespace wr::testing
