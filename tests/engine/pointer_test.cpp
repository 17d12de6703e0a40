// The pointers as a phone's buttons take them: a tap is a release over what the finger
// went down on, a finger that moves further drags and taps nothing, a long press ends the
// touch, and a second finger cancels it, on a scene of two buttons side by side.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/engine.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

// Time in these tests is counted in frames of this length, so 6 frames make the 0.100 s that the
// swipes expect, and 40 frames make about 0.667 s, long enough for a press to count as long.
constexpr double kFrame = 1.0 / 60.0;

// Writes down every tap, long press and swipe it hears.
struct Recorder : Component {
    // Borrowed, not owned: it is null until buttons() points it at the fixture's journal, and the
    // methods below use it without a check.
    std::vector<std::string>* journal = nullptr;
    // Reached by name through the buttons' bindings; the argument is the name of the tapped
    // button, which gives "tap A" or "tap B".
    void Tap(std::string what) { journal->push_back("tap " + what); }
    // Rounded to whole pixels so that the expected lines can be compared as exact text.
    void longPressed(float px, float py) override {
        journal->push_back("long press at " + std::to_string(std::lround(px)) + "," + std::to_string(std::lround(py)));
    }
    void swiped(const Swipe& s) override {
        // The + flag prints a sign even for zero, so a finger that comes back to where it began
        // reads "+0,+0". lround returns a long, hence the l in the format.
        char line[96];
        std::snprintf(line, sizeof line, "swipe %+ld,%+ld in %.3f s", std::lround(s.to.x - s.from.x),
                      std::lround(s.to.y - s.from.y), s.seconds);
        journal->push_back(line);
    }
};

// The host and the registry stand before the engine because it is built from them: members are
// destroyed in reverse order, so both outlive it.
struct Pointers : ::testing::Test {
    MemoryHost host;
    Registry registry;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> journal;

    Pointers() {
        // Registration has to come before build(), since buttons() finds the Recorder in the
        // registry and resolves its bindings against it.
        registerEngineComponents(registry);
        registry.add<Recorder>("Recorder").op("Tap", &Recorder::Tap, "writes the tap down");
        build(540, 960);
    }

    // Buttons A and B, 200 units square, touching at the middle of the screen: at 540 x 960
    // (0.72 pixels a unit) A spans x 126 to 270 and B 270 to 414, y 408 to 552.
    std::unique_ptr<Scene> buttons() {
        auto scene = std::make_unique<Scene>("T");
        auto recorder = registry.find("Recorder")->instantiate();
        // The cast is unchecked and relies on "Recorder" being registered with the type Recorder.
        static_cast<Recorder&>(*recorder).journal = &journal;
        scene->create("Recorder").addComponent(recorder);
        for (const char* name : {"A", "B"}) {
            Object& b = scene->create(name);
            // Centres 200 units apart with sides of 200 make the two edges meet at 0. For A that
            // is a centre at 270 - 72 = 198 pixels, reaching 72 pixels to either side.
            b.rect().position = {name[0] == 'A' ? -100.f : 100.f, 0, 0};
            b.rect().size = {200, 200};
            b.setTakesTaps(true);
            b.button().emplace().bindings.push_back(Binding{"Recorder", "Tap", name, "Recorder", {}});
        }
        // An unresolved binding would leave a button silent, and the cases that expect nothing
        // would then pass for the wrong reason.
        EXPECT_TRUE(scene->resolveBindings(registry).empty());
        return scene;
    }
    // A new engine and an empty journal, so that no finger still down and no line heard carries
    // over from an earlier case. One frame runs before the first touch.
    void build(int width, int height) {
        journal.clear();
        engine = std::make_unique<Engine>(registry, host.services());
        engine->setScreen(ScreenInfo{width, height, Rect{0, 0, float(width), float(height)}});
        engine->setScene(buttons());
        frames(1);
    }
    // Pointer calls with no frames between them happen at the same moment on the engine's clock.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
};

constexpr float kA = 200, kB = 340, kY = 480;  // points on A and on B, at 540 x 960
constexpr Engine::PointerId kOne = 1, kTwo = 2;

struct Case {
    const char* what;
    // The lambdas capture nothing, so the fixture's frames() is handed to them as an argument.
    std::function<void(Engine&, const std::function<void(int)>&)> play;  // the engine, and frames(n)
    // Compared whole and in order: one line too many fails as surely as one missing, and an empty
    // list means that nothing at all was heard.
    std::vector<std::string> heard;
};

TEST_F(Pointers, PlayLikeAPhonesButtons) {
    const Case cases[] = {
        {"a tap acts when the finger lifts, not when it lands",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             frames(3);
             e.pointerUp(kA, kY, kOne);
             frames(1);
         },
         {"tap A"}},
        {"a finger's tremble within the slop still taps",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             // 8 across and 6 up is 10 pixels in a straight line, still within the slop at this
             // size.
             e.pointerMoved(kA + 8, kY - 6, kOne);
             frames(2);
             e.pointerUp(kA + 8, kY - 6, kOne);
             frames(1);
         },
         {"tap A"}},
        {"lifted over the next button, never past the slop: nothing",
         [](Engine& e, auto frames) {
             // The edge between the buttons is at 270, so these 10 pixels lead from A to B while
             // staying within the slop.
             e.pointerDown(265, kY, kOne);
             e.pointerUp(275, kY, kOne);
             frames(1);
         },
         {}},
        {"past the slop and back: a drag, which taps nothing",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             // The swipe's time runs from the landing, not from the first move: these 6 frames are
             // its whole 0.100 s.
             frames(6);
             e.pointerMoved(kA + 30, kY, kOne);
             e.pointerMoved(kA, kY, kOne);
             e.pointerUp(kA, kY, kOne);
             frames(1);
         },
         {"swipe +0,+0 in 0.100 s"}},
        {"a drag from A onto B taps neither",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             frames(3);
             e.pointerMoved(kB, kY + 10, kOne);
             frames(3);
             e.pointerUp(kB, kY + 10, kOne);
             frames(1);
         },
         {"swipe +140,+10 in 0.100 s"}},
        {"a long press is heard where the finger went down, and its release taps nothing",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             // Within the slop, so the press still counts, and it is reported at 200, where the
             // finger landed, not at 205.
             e.pointerMoved(kA + 5, kY, kOne);
             frames(40);
             e.pointerUp(kA + 5, kY, kOne);
             frames(1);
         },
         {"long press at 200,480"}},
        {"a finger that moved is no long press, however long it stays",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             // Out past the slop and back before a frame has run: having moved once is enough to
             // rule out the long press. The finger is not lifted, so no swipe is heard either.
             e.pointerMoved(kA, kY + 30, kOne);
             e.pointerMoved(kA, kY, kOne);
             frames(40);
         },
         {}},
        {"a second finger cancels the first: neither button taps",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             e.pointerDown(kB, kY, kTwo);
             frames(1);
             e.pointerUp(kA, kY, kOne);
             frames(1);
             e.pointerUp(kB, kY, kTwo);
             frames(1);
         },
         {}},
        {"while one finger stays down, another's tap does nothing",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             frames(1);
             e.pointerDown(kB, kY, kTwo);
             e.pointerUp(kB, kY, kTwo);
             frames(1);
             // The first finger is still down, so this second try does nothing either, although
             // the other finger had left the screen in between.
             e.pointerDown(kB, kY, kTwo);
             e.pointerUp(kB, kY, kTwo);
             frames(1);
             e.pointerUp(kA, kY, kOne);
             frames(1);
             // Every finger up: the next touch is a touch again.
             e.pointerDown(kB, kY, kTwo);
             e.pointerUp(kB, kY, kTwo);
             frames(1);
         },
         {"tap B"}},
        {"a pinch taps, drags and long-presses nothing",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             e.pointerDown(kA + 20, kY, kTwo);
             // Each finger travels 40 pixels in 40 frames, past the slop and past the time of a
             // long press, and ends at 160 or 260, still on A. Distance, time and place would each
             // allow something to be heard; the second finger is what rules it out.
             for (int step = 1; step <= 40; ++step) {
                 e.pointerMoved(kA - float(step), kY, kOne);
                 e.pointerMoved(kA + 20 + float(step), kY, kTwo);
                 frames(1);
             }
             e.pointerUp(kA - 40, kY, kOne);
             e.pointerUp(kA + 60, kY, kTwo);
             frames(1);
         },
         {}},
        {"the mouse is one more pointer: a finger down cancels its click",
         [](Engine& e, auto frames) {
             // With no id given, the call stands for the mouse, a pointer distinct from kOne.
             e.pointerDown(kA, kY);
             e.pointerDown(kB, kY, kOne);
             e.pointerUp(kA, kY);
             e.pointerUp(kB, kY, kOne);
             frames(1);
         },
         {}},
        {"another finger's moves and release leave the touch alone",
         [](Engine& e, auto frames) {
             // kTwo moves and lifts here without ever going down, so it does not count as a second
             // finger.
             e.pointerMoved(kB, kY, kTwo);
             e.pointerDown(kA, kY, kOne);
             e.pointerMoved(kB + 50, kY, kTwo);
             e.pointerUp(kB + 50, kY, kTwo);
             e.pointerUp(kA, kY, kOne);
             frames(1);
         },
         {"tap A"}},
        {"a release that never came: the same pointer down again starts over",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY);
             frames(1);
             // The same pointer again replaces its old touch instead of cancelling as a second
             // finger would, so the tap goes to B, where it landed last.
             e.pointerDown(kB, kY);
             e.pointerUp(kB, kY);
             frames(1);
         },
         {"tap B"}},
        {"a trip to the background cancels the finger that is down",
         [](Engine& e, auto frames) {
             e.pointerDown(kA, kY, kOne);
             frames(1);
             e.goToBackground();
             e.returnFromBackground();
             e.pointerUp(kA, kY, kOne);
             frames(1);
             e.pointerDown(kB, kY, kTwo);  // and forgets it: the next finger is a touch
             e.pointerUp(kB, kY, kTwo);
             frames(1);
         },
         {"tap B"}},
        {"nothing lands while the app is away",
         [](Engine& e, auto frames) {
             e.goToBackground();
             // This landing is dropped, which leaves the release after the return with no touch to
             // end.
             e.pointerDown(kA, kY, kOne);
             e.returnFromBackground();
             e.pointerUp(kA, kY, kOne);
             frames(1);
         },
         {}},
    };
    for (const Case& c : cases) {
        build(540, 960);
        c.play(*engine, [this](int n) { frames(n); });
        EXPECT_EQ(journal, c.heard) << c.what;
    }
}

// The slop is a share of the layout, not a count of pixels: a phone's screen of three
// times the pixels takes three times the pixels' tremble as a tap.
TEST_F(Pointers, TheSlopGrowsWithTheScreen) {
    struct Size {
        int width, height;
        const char* heard;
    };
    // The same 20 pixels on both screens: at three times the width they amount to 20 / 3, about
    // 6.7 pixels of the small one, which is within the slop.
    for (const Size& s : {Size{540, 960, "swipe +20,+0 in 0.000 s"}, Size{1620, 2880, "tap A"}}) {
        build(s.width, s.height);
        // k is 1 or 3, which keeps the landing point on the same spot of A: 200,480 or 600,1440.
        const float k = float(s.width) / 540, x = kA * k, y = kY * k;
        engine->pointerDown(x, y, kOne);
        engine->pointerMoved(x + 20, y, kOne);
        engine->pointerUp(x + 20, y, kOne);
        frames(1);
        EXPECT_EQ(journal, std::vector<std::string>{s.heard}) << s.width << "x" << s.height;
    }
}

// A finger held down through a scene change is no long press in the new scene.
TEST_F(Pointers, ASceneChangeForgetsTheFingerThatIsDown) {
    engine->pointerDown(kA, kY, kOne);
    frames(1);
    // The new scene has the same buttons in the same places and writes to the same journal, so a
    // touch that survived the change would be heard as a long press during the 40 frames, or as a
    // tap on the release.
    engine->setScene(buttons());
    frames(40);
    engine->pointerUp(kA, kY, kOne);
    frames(1);
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace wr
