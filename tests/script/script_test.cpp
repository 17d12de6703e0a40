// The script runner over a scene built in code: exit statuses, FILE:LINE messages, taps
// through hit-testing, the log cursor, restart and the dump.

#include <gtest/gtest.h>

#include <sstream>

#include "../support/utf8_whole.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "qa/dump.h"
#include "qa/script.h"
#include "sim/memory_services.h"

namespace wr {

using testing::wholeUtf8;
namespace {

struct Counter : Component {
    int32_t taps = 0;
    std::string last;
    void Tap() {
        ++taps;
        log().info("tapped " + std::to_string(taps));
    }
    void Note(std::string s) { last = s; }
    void Pick(ObjectRef o) { last = o ? o.get()->path() : "nothing"; }
    // N numbered lines, counted on from the last call.
    void Flood(int n) {
        for (int i = 0; i < n; ++i) log().info("line " + std::to_string(++flooded));
    }
    int flooded = 0;
};

// Hears keys and long presses; takes Return only, so that other keys go on.
struct Listener : Component {
    int32_t keys = 0, longPresses = 0;
    bool keyPressed(std::string_view key) override {
        if (key != "Return") return false;
        ++keys;
        return true;
    }
    void longPressed(float, float) override { ++longPresses; }
};

// The app around the engine as the runner sees it: a restart keeps the store and the
// log, and builds a fresh engine and scene, as a new process on the same save would.
struct TestHost : ScriptHost {
    Registry registry;
    MemoryHost host;
    // Declared after the registry and the services it is built from, so it is destroyed before
    // them.
    std::unique_ptr<Engine> live;
    int restarts = 0;

    TestHost() {
        registerEngineComponents(registry);
        registry.add<Counter>("Counter")
            .state("taps", &Counter::taps, "taps so far")
            .state("last", &Counter::last, "last note")
            .op("Tap", &Counter::Tap, "counts a tap")
            .op("Note", &Counter::Note, "keeps a note")
            .op("Pick", &Counter::Pick, "keeps the path of an object")
            .op("Flood", &Counter::Flood, "writes numbered log lines");
        registry.add<Listener>("Listener")
            .state("keys", &Listener::keys, "Return presses")
            .state("longPresses", &Listener::longPresses, "long presses heard");
        boot();
    }
    void boot() {
        live = std::make_unique<Engine>(registry, host.services());
        auto scene = std::make_unique<Scene>("TitleScene");
        Object& counter = scene->create("Counter");
        counter.addComponent(registry.find("Counter")->instantiate());
        Object& button = scene->create("Big Button");
        button.rect().size = {300, 300};
        button.setTakesTaps(true);
        button.setText("押して\n下さい");
        button.button().emplace().bindings.push_back(Binding{"Counter", "Tap", "", "", {}});
        Object& cover = scene->create("Cover");
        cover.rect().size = {100, 100};
        cover.rect().position = {-400, 0, 0};  // beside the button, not over it
        cover.setTakesTaps(true);
        cover.image().emplace().tint = {0, 0, 0, 0.5f};
        scene->create("Listener").addComponent(registry.find("Listener")->instantiate());
        Object& shield = scene->create("Shield");  // a button that only stops taps
        shield.rect().size = {100, 100};
        shield.rect().position = {0, 400, 0};
        shield.setTakesTaps(true);
        shield.button().emplace();
        EXPECT_TRUE(scene->resolveBindings(registry).empty());
        live->setScene(std::move(scene));
    }
    Engine& engine() override { return *live; }
    void frame() override { live->frame(1.0 / 60.0); }
    void restart() override {
        ++restarts;
        boot();
    }
    bool screenshot(const std::string&, std::string& error) override {
        error = "no renderer in this test";
        return false;
    }
};

// Status 0 means that every line passed, 1 that an expectation did not hold, and 2 that a line was
// malformed or could not be carried out.
struct Run {
    int status;
    std::string err;
};

// Makes a new runner for each call but keeps the host, so a second script on the same host finds
// the game as the first one left it. "t.script" is the file name that the messages begin with.
Run run(TestHost& host, const std::string& script) {
    ScriptRunner runner(host);
    std::ostringstream err;
    int status = runner.runText(script, "t.script", err);
    return {status, err.str()};
}

TEST(ScriptRunner, PlaysTapsAndChecksTheState) {
    TestHost host;
    // One tap through hit-testing and one direct press make the count 2. The doubled backslash
    // reaches the script as a backslash and an n, which the runner must turn into a line break for
    // the button's text to match.
    auto r = run(host,
                 "# a comment line\n"
                 "tap \"Big Button\"   # through hit-testing\n"
                 "press \"Big Button\"\n"
                 "expect field Counter.taps 2\n"
                 "expect log \"tapped 1\"\n"
                 "expect log \"tapped 2\"\n"
                 "expect text \"Big Button\" \"押して\\n下さい\"\n"
                 "expect alpha Cover 0.5\n"
                 "expect anchors Cover 0.5 0.5 0.5 0.5\n"
                 "expect sprite Cover none\n"
                 "call Counter.Note \"two words\"\n"
                 "expect field Counter.last \"two words\"\n"
                 "store k 7\n"
                 "expect store k 7\n"
                 "wait 0.5\n"
                 "expect scene TitleScene\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The sum also shows that the store and expect lines run no frames of their own.
    EXPECT_EQ(host.live->frameCount(), 3 + 30);  // tap, press and call run a frame each
}

TEST(ScriptRunner, ReportsTheFirstFailedExpectationWithItsLine) {
    TestHost host;
    // The third line would hold, since one tap was made, but it cannot mend the failure on the
    // second. Comparing the whole error text shows that just one message is written.
    auto r = run(host, "tap \"Big Button\"\nexpect field Counter.taps 3\nexpect field Counter.taps 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "t.script:2: expected Counter.taps = 3, got 1\n");
}

TEST(ScriptRunner, TheLogCursorOnlyMovesForward) {
    TestHost host;
    // Both lines are in the log when the expectations begin. Finding "tapped 2" moves the cursor
    // past "tapped 1", so the fourth line looks for it in vain.
    auto r = run(host, "press \"Big Button\"\npress \"Big Button\"\nexpect log \"tapped 2\"\nexpect log \"tapped 1\"\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("t.script:4: expected log line \"tapped 1\""), std::string::npos) << r.err;
}

// The log keeps only its latest lines: a match found before it let its oldest go still
// counts, and the next expectation looks on from there.
TEST(ScriptRunner, TheLogCursorKeepsItsPlaceWhenTheLogDropsItsOldestLines) {
    TestHost host;
    // The two floods write 2 * half lines, 2000 more than twice kKeep, and the script still needs
    // line half + 1, the first of the second flood, to be there afterwards. A change to how many
    // lines the log drops at a time can therefore break this test.
    const int half = static_cast<int>(Recent::kKeep) + 1000;
    const std::string script = "call Counter.Flood " + std::to_string(half) + "\nexpect log \"line " +
                               std::to_string(half) + "\"\ncall Counter.Flood " + std::to_string(half) +
                               "\nexpect log \"line " + std::to_string(half + 1) + "\"\nexpect log \"line " +
                               std::to_string(2 * half) + "\"\nexpect log \"line " + std::to_string(half + 1) + "\"\n";
    auto r = run(host, script);
    // Without this the script could pass its first five lines on a log that had dropped nothing,
    // and the test would prove nothing about the cursor.
    EXPECT_GT(host.host.log.droppedLines(), 0u);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("t.script:6: expected log line"), std::string::npos) << r.err;
}

TEST(ScriptRunner, BadCommandsStopTheScriptBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The second case has a good "frames 1" ahead of its bad line. The frame count must still be
    // 0, so the whole script has to be checked before its first command runs.
    const Case cases[] = {
        {"jump\n", "t.script:1: unknown command \"jump\""},
        {"frames 1\nexpect colour x\n", "t.script:2: unknown expectation \"colour\""},
        {"tap\n", "t.script:1: tap takes 1 argument, got 0"},
        {"tap \"Big Button\n", "t.script:1: unterminated quote"},
        {"expect shown a b\n", "t.script:1: expect shown takes 1 argument, got 2"},
        {"hold \"Big Button\"\n", "t.script:1: hold takes 2 arguments, got 1"},
        {"key\n", "t.script:1: key takes 1 argument, got 0"},
    };
    for (const Case& c : cases) {
        TestHost host;
        auto r = run(host, c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave " << r.err;
        EXPECT_EQ(host.live->frameCount(), 0) << c.script;
    }
    TestHost host;
    auto r = run(host, "tap Nobody\n");  // well-formed, but the object is not there
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "t.script:1: \"Nobody\" is not shown\n");
}

TEST(ScriptRunner, HoldsHoversAndPressesKeys) {
    TestHost host;
    auto r = run(host,
                 "hold \"Big Button\" 0.45\n"
                 "expect field Counter.taps 1\n"  // a short hold taps as it lifts
                 "expect field Listener.longPresses 0\n"
                 "hold \"Big Button\" 0.5\n"
                 "expect field Counter.taps 1\n"  // a long press ends the touch: it taps nothing
                 "expect field Listener.longPresses 1\n"
                 "hover \"Big Button\"\n"
                 "expect cursor hand\n"
                 "hover Shield\n"
                 "expect cursor arrow\n"
                 "hover Cover\n"
                 "expect cursor arrow\n"
                 "tap \"Big Button\"\n"  // a tap leaves the pointer where it tapped
                 "expect cursor hand\n"
                 "key Return\n"
                 "key Escape\n"  // nobody takes it
                 "expect field Listener.keys 1\n"
                 "background\n"
                 "key Return\n"  // nothing reaches the game in the background
                 "foreground\n"
                 "expect field Listener.keys 1\n");
    EXPECT_EQ(r.status, 0) << r.err;

    struct Case {
        const char* script;
        const char* message;
    };
    const Case wrong[] = {
        {"key Escpae\n", "t.script:1: key takes an SDL key name"},
        {"hold \"Big Button\" -1\n", "t.script:1: hold takes seconds from 0 to 3600"},
        {"expect cursor pointer\n", "t.script:1: expect cursor takes hand or arrow"},
        {"expect cursor hand\n", ""},  // no pointer yet: the arrow
    };
    for (const Case& c : wrong) {
        TestHost fresh;
        auto got = run(fresh, c.script);
        EXPECT_EQ(got.status, *c.message ? 2 : 1) << c.script;
        EXPECT_NE(got.err.find(*c.message ? c.message : "expected cursor hand, got arrow"), std::string::npos)
            << c.script << " gave " << got.err;
    }
}

// Two locks with a dial of the same name each: a path ending names one of them.
TEST(ScriptRunner, APathEndingNamesOneOfSeveralObjectsOfTheSameName) {
    TestHost host;
    Scene& scene = *host.live->scene();
    for (const char* lock : {"LockA", "LockB"}) {
        Object& parent = scene.create(lock);
        Object& holder = scene.create("Dials", &parent);
        scene.create("ButtonUB (0)", &holder).setText(std::string(lock) + " dial");
    }
    // LockB was the last object created without a parent, so it is the root's last child. Creating
    // another such object after the loop would hide the wrong one.
    scene.root().children().back()->setShown(false);  // LockB hidden
    // The first two lines read the dials by path, the second under a hidden parent. The third path
    // fits both locks, and that is a status 2 and not a failed expectation, whatever the text.
    auto r = run(host,
                 "expect text \"LockA/Dials/ButtonUB (0)\" \"LockA dial\"\n"
                 "expect text \"LockB/Dials/ButtonUB (0)\" \"LockB dial\"\n"
                 "expect text \"Dials/ButtonUB (0)\" x\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "t.script:3: 2 objects named \"Dials/ButtonUB (0)\"\n");

    struct Case {
        const char* line;
        int status;
        const char* err;
    };
    // The cases share one host and run in order. A path must match the names next to each other at
    // the end of the object's own path, so leaving out "Dials" finds nothing. "expect shown" reads
    // the object's own flag and holds under the hidden LockB, while "tap" refuses the same dial.
    const Case cases[] = {
        {"expect shown \"LockA/ButtonUB (0)\"\n", 2, "no object named \"LockA/ButtonUB (0)\""},  // not its parent
        {"expect shown \"Dials/LockA/ButtonUB (0)\"\n", 2, "no object named"},
        {"expect hidden LockB\nexpect shown \"LockB/Dials/ButtonUB (0)\"\n", 0, ""},  // its own flag
        {"expect shown \"/ButtonUB (0)\"\n", 2, "no object named"},
        {"expect text \"ButtonUB (0)\" x\n", 2,
         "2 objects named \"ButtonUB (0)\"; name one with its parent, as in \"Dials/ButtonUB (0)\""},
        {"tap \"LockB/Dials/ButtonUB (0)\"\n", 2, "\"LockB/Dials/ButtonUB (0)\" is not shown"},
        {"press \"LockA/Dials/ButtonUB (0)\"\n", 0, ""},
        {"press \"Counter/Big Button\"\n", 2, "is not shown"},
    };
    for (const Case& c : cases) {
        auto got = run(host, c.line);
        EXPECT_EQ(got.status, c.status) << c.line << got.err;
        // An empty text is found in any string, so for the cases that succeed the status alone
        // decides.
        EXPECT_NE(got.err.find(c.err), std::string::npos) << c.line << " gave " << got.err;
    }
}

// Buttons apart from the others of the test scene, each noting its own path when tapped
// and showing it as its text: a dial of one name in two locks (the box's hidden), and a
// button in a bar.
void addLocks(TestHost& host) {
    Scene& scene = *host.live->scene();
    const auto button = [&](Object& o, Vec3 at) {
        o.rect().position = at;
        o.setTakesTaps(true);
        o.setText(o.path());
        o.button().emplace().bindings.push_back(Binding{"Counter", "Note", o.path(), "", {}});
    };
    Object& bar = scene.create("TopBar");
    bar.rect().position = {0, -500, 0};
    button(scene.create("BtnHintOpen", &bar), {});
    const std::pair<const char*, Vec3> locks[] = {{"objGK_door", {-250, -300, 0}}, {"objGK_box", {250, -300, 0}}};
    for (const auto& [name, at] : locks) {
        Object& lock = scene.create(name);
        lock.rect().position = at;
        button(scene.create("ButtonUB (0)", &scene.create("Dials", &lock)), {});
    }
    scene.all("ButtonUB (0)").back()->setShown(false);
    EXPECT_TRUE(scene.resolveBindings(host.registry).empty());
}

// Every command that names an object reads its path alike: those that act take the first
// object it names that is shown, the expectations and an operation's object the one it names.
TEST(ScriptRunner, EveryCommandThatNamesAnObjectReadsItsPathAlike) {
    struct PathCase {
        const char* path;
        const char* firstShown;  // what the acting commands reach, or null
        const char* one;         // what the expectations and call reach, or null
        const char* notOne;      // why there is no one
    };
    const PathCase paths[] = {
        {"BtnHintOpen", "TopBar/BtnHintOpen", "TopBar/BtnHintOpen", ""},
        {"TopBar/BtnHintOpen", "TopBar/BtnHintOpen", "TopBar/BtnHintOpen", ""},
        {"objGK_door/Dials/ButtonUB (0)", "objGK_door/Dials/ButtonUB (0)", "objGK_door/Dials/ButtonUB (0)", ""},
        {"ButtonUB (0)", "objGK_door/Dials/ButtonUB (0)", nullptr,
         "2 objects named \"ButtonUB (0)\"; name one with its parent, as in \"Dials/ButtonUB (0)\""},
        {"Dials/ButtonUB (0)", "objGK_door/Dials/ButtonUB (0)", nullptr, "2 objects named \"Dials/ButtonUB (0)\""},
        {"objGK_box/Dials/ButtonUB (0)", nullptr, "objGK_box/Dials/ButtonUB (0)", ""},
        {"objGK_door/ButtonUB (0)", nullptr, nullptr, "no object named \"objGK_door/ButtonUB (0)\""},
        {"TopBar/Nobody", nullptr, nullptr, "no object named \"TopBar/Nobody\""},
    };
    struct Command {
        const char* line;   // PATH stands for the path, quoted
        bool acts;          // takes the first shown, else exactly one
        const char* check;  // run after it when it succeeds; WHO stands for the object reached
    };
    const Command commands[] = {
        {"tap PATH", true, "expect field Counter.last WHO"},
        {"press PATH", true, "expect field Counter.last WHO"},
        {"hold PATH 0", true, "expect field Counter.last WHO"},
        {"hover PATH", true, "expect cursor hand"},
        {"expect shown PATH", false, ""},
        {"expect text PATH WHO", false, ""},
        {"expect sprite PATH none", false, ""},
        {"expect alpha PATH 1", false, ""},
        {"expect anchors PATH 0.5 0.5 0.5 0.5", false, ""},
        {"call Counter.Pick PATH", false, "expect field Counter.last WHO"},
    };
    const auto fill = [](std::string line, const std::string& path, const char* who) {
        for (auto [word, by] : {std::pair<std::string, std::string>{"PATH", path}, {"WHO", who ? who : ""}})
            if (const size_t at = line.find(word); at != std::string::npos) line.replace(at, word.size(), "\"" + by + "\"");
        return line;
    };
    for (const PathCase& p : paths) {
        for (const Command& c : commands) {
            const char* who = c.acts ? p.firstShown : p.one;
            std::string line = fill(c.line, p.path, who);
            // The box's dial is hidden by its own flag.
            if (who && std::string(who).starts_with("objGK_box") && line.starts_with("expect shown"))
                line.replace(7, 5, "hidden");
            SCOPED_TRACE(line);
            TestHost host;
            addLocks(host);
            const auto r = run(host, line + "\n" + fill(c.check, p.path, who) + "\n");
            if (who) {
                EXPECT_EQ(r.status, 0) << r.err;
                continue;
            }
            EXPECT_EQ(r.status, 2);
            const std::string why =
                c.acts ? "\"" + std::string(p.path) + "\" is not shown"
                       : (line.starts_with("call") ? "call Counter.Pick: " : "") + std::string(p.notOne);
            EXPECT_EQ(r.err, "t.script:1: " + why + "\n");
        }
    }
}

TEST(ScriptRunner, ScreenResizesWhatTheHostReportsAndRunsAFrame) {
    TestHost host;
    auto r = run(host, "screen 1080 2340\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(host.live->screen().width, 1080);
    EXPECT_EQ(host.live->screen().safeArea, (Rect{0, 0, 1080, 2340}));
    EXPECT_EQ(host.live->frameCount(), 1);
    r = run(host, "screen 1125 2436 0 102 1125 2202\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(host.live->screen().safeArea, (Rect{0, 102, 1125, 2202}));
    for (const char* bad : {"screen 0 800\n", "screen 800 8193\n", "screen 800 800 0 0\n", "screen wide 800\n",
                            "screen 800 800 0 0 -1 800\n", "screen 800 800 100 0 800 800\n"}) {
        r = run(host, bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("screen takes WIDTH HEIGHT (16 to 8192 pixels)"), std::string::npos) << bad << r.err;
        EXPECT_EQ(host.live->screen().width, 1125) << bad;
    }
    // Every number is read whole and checked without overflow: a safe area that the
    // sum of its numbers would wrap round onto the screen is still off it.
    struct Case {
        const char* line;
        const char* why;  // what follows the line that says what screen takes
    };
    const Case wrong[] = {
        {"screen 540 960 9223372036854775807 0 9223372036854775807 10",
         "the safe area's X + WIDTH, 9223372036854775807 + 9223372036854775807, is past the screen's width 540"},
        {"screen 540 960 9223372036854775807 0 1 10",
         "the safe area's X + WIDTH, 9223372036854775807 + 1, is past the screen's width 540"},
        {"screen 540 960 0 -9223372036854775808 10 9223372036854775807", "the safe area's Y -9223372036854775808 is below 0"},
        {"screen 540 960 10 20 530 941", "the safe area's Y + HEIGHT, 20 + 941, is past the screen's height 960"},
        {"screen 540 960 0 0 0 960", "the safe area's WIDTH 0 is less than 1"},
        {"screen 540 960 0 0 540 9223372036854775808", "the safe area's HEIGHT 9223372036854775808 is far past any screen"},
        {"screen 99999999999999999999 960", "WIDTH 99999999999999999999 is far past any screen"},
        {"screen 540 -960", "HEIGHT -960 is not from 16 to 8192"},
        {"screen 540 960 0 0 1e3 960", "the safe area's WIDTH 1e3 is not a whole number"},
        {"screen 540 960 0 0 540", "got 5 numbers"},
    };
    for (const Case& c : wrong) {
        r = run(host, std::string(c.line) + "\n");
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.err, "t.script:1: screen takes WIDTH HEIGHT (16 to 8192 pixels), then optionally a safe area X Y "
                         "WIDTH HEIGHT that fits the screen; " + std::string(c.why) + "\n");
        EXPECT_EQ(host.live->screen().width, 1125) << c.line;
    }
    r = run(host, "screen 540 960 10 20 530 940\n");  // to the last pixel
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(host.live->screen().safeArea, (Rect{10, 20, 530, 940}));
}

TEST(ScriptRunner, RestartKeepsTheSaveAndStartsAFreshScene) {
    TestHost host;
    // The press brings taps to 1, so reading 0 after the restart shows that the Counter is a new
    // one, while the store lives in the host and keeps its value.
    auto r = run(host, "press \"Big Button\"\nstore seen 1\nrestart\nexpect field Counter.taps 0\nexpect store seen 1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(host.restarts, 1);
}

TEST(ScriptRunner, InteractiveModeAnswersEveryLineAndGoesOn) {
    TestHost host;
    ScriptRunner runner(host);
    std::istringstream in("press \"Big Button\"\nexpect field Counter.taps 5\nbogus\ndump -\n");
    std::ostringstream out;
    // The unknown command comes after the failed expectation and does not raise the result to 2,
    // though the same kind of line ends a script run as text with 2.
    EXPECT_EQ(runner.runInteractive(in, out), 1);
    std::istringstream answers(out.str());
    std::string line;
    std::vector<std::string> got;
    while (std::getline(answers, line)) got.push_back(line);
    // Four commands give four lines, so the dump has to fit on a single line and takes the place
    // of an "ok". Stopping here on a mismatch keeps the indexing below within range.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "ok");
    EXPECT_EQ(got[1], "failed: expected Counter.taps = 5, got 1");
    EXPECT_EQ(got[2], "error: unknown command \"bogus\"");
    EXPECT_EQ(got[3].front(), '{');
    EXPECT_NE(got[3].find("\"taps\":1"), std::string::npos);
}

TEST(Dump, CarriesObjectsComponentsStoreAndLog) {
    TestHost host;
    host.frame();
    host.live->press(*host.live->findShown("Big Button"));
    host.host.store.writeInt("GK_door01", 1);
    const std::string d = dumpState(*host.live);
    // Each piece is matched as plain text, so the order of the keys inside it counts: taps comes
    // before last, as they were registered. A change to the dump's layout has to be made here too.
    for (const char* part :
         {"\"scene\":\"TitleScene\"", "\"name\":\"Big Button\",\"path\":\"Big Button\",\"shown\":true,\"shownInScene\":true",
          "\"text\":\"押して\\n下さい\"", "\"bindings\":[{\"type\":\"Counter\",\"operation\":\"Tap\",\"argument\":\"\"}]",
          "\"type\":\"Counter\",\"object\":\"Counter\",\"fields\":{\"taps\":1,\"last\":\"\"}", "\"store\":{\"GK_door01\":1}",
          "\"log\":[\"tapped 1\"]", "\"alpha\":0.5"})
        EXPECT_NE(d.find(part), std::string::npos) << part << "\nin " << d;
}

TEST(Dump, AnObjectsScreenRectangleIsWhereATapFindsIt) {
    TestHost host;
    host.frame();
    const std::string d = dumpState(*host.live);
    const std::string key = "\"path\":\"Big Button\"";
    const size_t object = d.find(key);
    ASSERT_NE(object, std::string::npos);
    // Searching on from the path finds this button's rectangle only while the dump writes
    // screenRect after path within an object.
    const size_t at = d.find("\"screenRect\":[", object);
    ASSERT_NE(at, std::string::npos) << d;
    std::istringstream numbers(d.substr(at + 14));
    // 14 is the length of the key with its quotes, colon and bracket, so reading begins at the
    // first number.
    float x = 0, y = 0, w = 0, h = 0;
    char comma = 0;
    ASSERT_TRUE(numbers >> x >> comma >> y >> comma >> w >> comma >> h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // Its middle takes the tap; just outside its corner does not.
    std::ostringstream script;
    // The first tap brings the count to 1 and the second must leave it there. This holds only if
    // tapat and the dump's rectangle use the same units and the same origin.
    script << "tapat " << x + w / 2 << " " << y + h / 2 << "\nexpect field Counter.taps 1\n"
           << "tapat " << x - 2 << " " << y - 2 << "\nexpect field Counter.taps 1\n";
    auto r = run(host, script.str());
    EXPECT_EQ(r.status, 0) << r.err;
}

// The log's lines in a dump and the count of those it let go before them.
struct DumpedLog {
    std::vector<std::string> lines;
    size_t dropped = 0;
};

DumpedLog dumpedLog(const std::string& dump) {
    DumpedLog out;
    const size_t start = dump.find("\"log\":[");
    const size_t end = dump.find(']', start);
    std::string list = dump.substr(start + 7, end - start - 7);  // the lines hold no quote or bracket
    for (size_t at = 0; (at = list.find('"', at)) != std::string::npos;) {
        const size_t close = list.find('"', at + 1);
        out.lines.push_back(list.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    const size_t dropped = dump.find("\"log_dropped\":");
    if (dropped != std::string::npos) out.dropped = std::stoul(dump.substr(dropped + 14));
    return out;
}

// A tool that reads the log through dumps, as `expect log` reads it, keeps its place
// however many lines the bounded log lets go between two dumps.
TEST(Dump, SaysHowManyLogLinesTheBoundedLogHasLetGo) {
    TestHost host;
    ScriptRunner runner(host);
    const auto dump = [&] { return dumpedLog(runner.execute({"dump", "-"}).output); };
    const auto flood = [&](size_t lines) { runner.execute({"call", "Counter.Flood", std::to_string(lines)}); };
    flood(10);
    DumpedLog first = dump();
    EXPECT_EQ(first.dropped, 0u);
    ASSERT_EQ(first.lines.size(), 10u);
    const size_t seen = first.dropped + first.lines.size();

    flood(2 * Recent::kKeep);  // the oldest half goes, the ten seen with it
    DumpedLog second = dump();
    EXPECT_EQ(second.dropped, host.host.log.droppedLines());
    ASSERT_GT(second.dropped, seen);
    EXPECT_EQ(second.lines.front(), "line " + std::to_string(second.dropped + 1)) << "a line's place is dropped + index";

    host.host.log.forgetLines();
    DumpedLog third = dump();
    EXPECT_TRUE(third.lines.empty());
    EXPECT_EQ(third.dropped, 10 + 2 * Recent::kKeep);
}

// A save may hold any key; the dump stays JSON, and the key itself stays as it was stored.
TEST(Dump, AKeyThatIsNoUtf8IsDumpedAsTheReplacementCharacterAndKeptAsItIs) {
    TestHost host;
    const std::string key = "GK_\xFF" "door\x80";
    host.host.store.writeInt(key, 3);
    const std::string d = dumpState(*host.live);
    EXPECT_TRUE(wholeUtf8(d));
    EXPECT_NE(d.find("\"store\":{\"GK_\xEF\xBF\xBD" "door\xEF\xBF\xBD\":3}"), std::string::npos) << d;
    EXPECT_EQ(host.host.store.readInt(key), 3);
    EXPECT_EQ(host.host.store.all().begin()->first, key);
}

}  // namespace
}  // namespace wr
