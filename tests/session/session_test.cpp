// The session every host plays, over the in-memory services and a host that records what
// it is asked: the played frame's clock, the save and settings opened again at a restart,
// the script runner's ad commands across a restart, and the problems of a scene that
// cannot be loaded.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

// The tests write scenes into a temporary folder, boot a Session over them through start(), then
// drive it with play, step or restart while moving the host's wall clock by hand. The session
// calls back into the recording host for its store, settings and time, and the results are read
// from the host's counters, the session's clock and the lent in-memory services. Scenes have to be
// written before start(), which scans the folder.
constexpr const char* kTitleScene = R"(scene = "TitleScene"

[[object]]
name = "EventSystem"
[[object.component]]
type = "EventSystem"
)";

struct RecordingHost : SessionHost {
    MemoryHost memory;  // the services a host lends for the whole run
    // Set by start(); scriptFrame goes through it, so no script frame may run before then.
    Session* session = nullptr;
    double wallClock = 0;
    bool soundSetting = true;  // what the next settings opened say
    int storesOpened = 0, presented = 0;
    std::vector<std::string> restartErrors;

    // A new store at each call, so nothing saved carries over a restart; the count shows that the
    // store was opened again.
    std::unique_ptr<ProgressStore> openStore() override {
        ++storesOpened;
        return std::make_unique<MemoryStore>();
    }
    std::unique_ptr<Settings> openSettings() override {
        auto settings = std::make_unique<MemorySettings>();
        // Copied at opening: changing soundSetting later reaches only the settings opened after
        // that.
        settings->sound = soundSetting;
        return settings;
    }
    std::vector<std::string> deviceLocales() const override { return {}; }
    ScreenInfo screen() const override { return {}; }
    double now() const override { return wallClock; }
    void present(Engine&) override { ++presented; }
    void scriptFrame() override { session->step(Session::kScriptFrame); }
    bool screenshot(Engine&, const std::string&, std::string& error) override {
        error = "no renderer in this test";
        return false;
    }
    void restartFailed(const std::string& errors) override { restartErrors.push_back(errors); }
};

class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        std::string pattern = (fs::temp_directory_path() / "wr-session-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so the pattern must be a writable
        // string.
        if (mkdtemp(pattern.data())) folder_ = pattern;
        fs::create_directories(folder_ / "scenes");
        writeScene("TitleScene", kTitleScene);
        registerEngineComponents(registry_);
        registerAdOverlay(registry_);
    }
    ~SessionTest() override {
        // The session goes before the folder it was booted from; the error code keeps a failed
        // removal from throwing out of the destructor.
        session_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    void writeScene(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // scan or boot reads it.
        std::ofstream(folder_ / "scenes" / (name + ".toml")) << text;
    }

    Session& start(bool mute = false, SimAdSettings ads = {}) {
        catalog_ = AssetCatalog::scan(folder_);
        Session::Setup setup;
        setup.lent = host_.memory.services();
        setup.ads = ads;
        setup.mute = mute;
        session_ = std::make_unique<Session>(registry_, catalog_, host_, setup);
        host_.session = session_.get();
        std::string error;
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(session_->boot("TitleScene", error)) << error;
        return *session_;
    }

    fs::path folder_;
    Registry registry_;
    AssetCatalog catalog_;
    RecordingHost host_;
    std::unique_ptr<Session> session_;
};

TEST_F(SessionTest, APlayedFrameIsAsLongAsTheHostsClockSaysUpToTheLongestAndIsShown) {
    struct Case {
        const char* what;
        double gap, counted;
    };
    const Case cases[] = {
        {"a frame at 60 Hz", 1.0 / 60.0, 1.0 / 60.0},
        {"a window that stalled for a second", 1.0, Session::kLongestFrame},
        {"two frames in the same instant", 0.0, 0.0},
    };
    Session& session = start();
    for (const Case& c : cases) {
        const double before = session.clock();
        const int shown = host_.presented;
        host_.wallClock += c.gap;
        session.play();
        EXPECT_NEAR(session.clock() - before, c.counted, 1e-9) << c.what;
        // Measured from the session's earlier clock, so this also fails if the engine's time and
        // the session's clock have drifted apart.
        EXPECT_NEAR(session.engine().time() - before, c.counted, 1e-9) << c.what;
        EXPECT_EQ(host_.presented, shown + 1) << c.what;
    }
}

TEST_F(SessionTest, TheTimeABootOrAScriptTookIsNotPlayed) {
    host_.wallClock = 100;  // the host's clock ran while the save was opened and the scene built
    Session& session = start();
    host_.wallClock += 0.01;
    // Counted from zero, this frame would be 100.01 s long and cut to kLongestFrame; counted from
    // the end of the boot it is 0.01 s.
    session.play();
    EXPECT_NEAR(session.clock(), 0.01, 1e-9);

    host_.wallClock += 30;  // a script's frames, on their own clock
    session.step(Session::kScriptFrame);
    // Makes the present moment the start of the next frame. Without it the play below would see
    // 30.02 s and count kLongestFrame instead of 0.02.
    session.playFromNow();
    host_.wallClock += 0.02;
    session.play();
    EXPECT_NEAR(session.clock(), 0.01 + Session::kScriptFrame + 0.02, 1e-9);
}

TEST_F(SessionTest, ARestartOpensTheSaveAndSettingsAgainAndTheyMuteUnlessTheRunDoes) {
    struct Case {
        bool mute, soundAtStart, soundAtRestart;
        bool mutedAtStart, mutedAtRestart;
    };
    const Case cases[] = {
        {false, true, true, false, false},
        {false, true, false, false, true},  // the player switched the sound off before the kill
        {false, false, true, true, false},
        {true, true, true, true, true},     // --mute silences the run whatever the settings say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mute " << c.mute << ", sound " << c.soundAtStart << " then "
                                          << c.soundAtRestart);
        // The host outlives each row's session, so its count starts again here.
        host_.storesOpened = 0;
        host_.soundSetting = c.soundAtStart;
        Session& session = start(c.mute);
        EXPECT_EQ(host_.memory.audio.muted(), c.mutedAtStart);
        host_.soundSetting = c.soundAtRestart;
        session.restart();
        EXPECT_EQ(host_.memory.audio.muted(), c.mutedAtRestart);
        // One opening at the boot and one at the restart.
        EXPECT_EQ(host_.storesOpened, 2);
        EXPECT_TRUE(host_.restartErrors.empty());
    }
}

TEST_F(SessionTest, AScriptsAdCommandsReachTheNetworkTheRestartMade) {
    SimAdSettings ads;
    ads.closeAfter = 0;
    Session& session = start(false, ads);
    // Taken before the restart and used after it, whereas the network is asked for again through
    // session.ads().
    ScriptRunner& runner = session.scriptRunner();
    ASSERT_EQ(runner.execute({"restart"}).status, ScriptRunner::Status::Ok);

    std::unique_ptr<InterstitialAd> ad = session.ads().createInterstitial("unit");
    ad->load({});
    // The load moves on only as frames are stepped; the limit of 600 ends the loop if it never
    // finishes.
    for (int i = 0; i < 600 && !ad->isLoaded(); ++i) session.step(Session::kScriptFrame);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    const ScriptRunner::Result covered = runner.execute({"expect", "ad", "interstitial"});
    EXPECT_EQ(covered.status, ScriptRunner::Status::Ok) << covered.message;
    const ScriptRunner::Result closed = runner.execute({"ad-close"});
    EXPECT_EQ(closed.status, ScriptRunner::Status::Ok) << closed.message;
    // Asked of the session's present network: a runner still holding the earlier one would leave
    // this cover up.
    EXPECT_EQ(session.ads().cover(), SimAdNetwork::Cover::None);
}

TEST_F(SessionTest, AFailedBootNamesEveryProblemAndARestartTellsTheHost) {
    writeScene("Broken", "scene = \"Broken\"\nnonsense = 1\n");
    Session& session = start();
    std::string error;
    // start() has already booted TitleScene, so that run is ended before another boot.
    session.shutDown();
    EXPECT_FALSE(session.boot("Broken", error));
    EXPECT_NE(error.find("Broken.toml"), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("\n")) << error;

    fs::remove(folder_ / "scenes" / "TitleScene.toml");
    // The scene's file is gone, though the catalog was scanned while it existed. The restart asks
    // for TitleScene, not the Broken scene last tried, and its failure reaches the host once,
    // through restartFailed.
    session.restart();
    ASSERT_EQ(host_.restartErrors.size(), 1u);
    EXPECT_NE(host_.restartErrors[0].find("TitleScene"), std::string::npos) << host_.restartErrors[0];
}

}  // namespace
}  // namespace wr
