// The app in the background sleeps as a phone pauses it: no frames, delayed calls,
// routines, animations or taps, and a clock that stands still; on the return all of it
// goes on from where it was. Overlapping reasons to be away make one trip.

#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/engine.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Sleeper : Component {
    int updates = 0, pings = 0, steps = 0, taps = 0, trips = 0, returns = 0;
    void update(float) override { ++updates; }
    void background() override { ++trips; }
    void foreground() override { ++returns; }
    void Ping() { ++pings; }
    void Tap() { ++taps; }
    Routine Count() {
        while (true) {
            ++steps;
            co_await nextFrame();
        }
    }
};

struct Background : ::testing::Test {
    MemoryHost host;
    Registry registry;
    std::unique_ptr<Engine> engine;
    Sleeper* sleeper = nullptr;
    Object* fade = nullptr;

    void SetUp() override {
        registerEngineComponents(registry);
        registry.add<Sleeper>("Sleeper")
            .op("Ping", &Sleeper::Ping, "counts pings")
            .op("Tap", &Sleeper::Tap, "counts taps")
            .routine("Count", &Sleeper::Count, "counts frames");
        engine = std::make_unique<Engine>(registry, host.services());
        auto scene = std::make_unique<Scene>("T");
        Object& o = scene->create("Sleeper");
        o.rect().size = {300, 300};
        o.setTakesTaps(true);
        o.button().emplace().bindings.push_back(Binding{"Sleeper", "Tap", "", "", {}});
        auto c = registry.find("Sleeper")->instantiate();
        o.addComponent(c);
        sleeper = static_cast<Sleeper*>(c.get());
        EXPECT_TRUE(scene->resolveBindings(registry).empty());
        fade = &scene->create("Fade");
        fade->image().emplace();
        auto anim = std::make_unique<Animator>();
        AnimState s;
        s.name = "fade";
        s.clip.duration = 1;
        s.clip.alpha = {{0.f, 1.f}, {1.f, 0.f}};
        anim->states.push_back(s);
        anim->defaultState = "fade";
        fade->setAnimator(std::move(anim));
        engine->setScene(std::move(scene));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
    void tapSleeper() {
        const Rect r = sleeper->object().layoutRect();
        const Scene& s = *sleeper->object().scene();
        engine->queueTap((r.x + r.w / 2) * s.scale(), float(s.screenHeight()) - (r.y + r.h / 2) * s.scale());
    }
};

TEST_F(Background, NothingRunsWhileAwayAndEverythingGoesOnFromWhereItWas) {
    frames(1);
    sleeper->invoke("Ping", 0.5);
    sleeper->startRoutine("Count");
    frames(15);
    const double time = engine->time();
    const long frameCount = engine->frameCount();
    const int updates = sleeper->updates, steps = sleeper->steps;
    const float alpha = fade->image()->tint.a;

    engine->goToBackground();
    tapSleeper();  // a touch on a sleeping app goes nowhere, now or later
    frames(600);
    EXPECT_EQ(engine->time(), time);
    EXPECT_EQ(engine->frameCount(), frameCount);
    EXPECT_EQ(sleeper->updates, updates);
    EXPECT_EQ(sleeper->steps, steps);
    EXPECT_EQ(sleeper->pings, 0);
    EXPECT_EQ(fade->image()->tint.a, alpha);

    engine->returnFromBackground();
    frames(1);
    EXPECT_EQ(sleeper->taps, 0);
    EXPECT_EQ(sleeper->updates, updates + 1);
    EXPECT_EQ(sleeper->steps, steps + 1);
    EXPECT_NEAR(fade->image()->tint.a, alpha - 1.f / 60.f, 0.002f);
    frames(13);
    EXPECT_EQ(sleeper->pings, 0);  // due half a second of game time after it was asked for
    frames(1);
    EXPECT_EQ(sleeper->pings, 1);
    tapSleeper();
    frames(1);
    EXPECT_EQ(sleeper->taps, 1);
}

TEST_F(Background, OverlappingReasonsToBeAwayMakeOneTrip) {
    frames(1);
    using Away = Engine::Away;
    engine->goToBackground(Away::FullScreenAd);
    engine->goToBackground(Away::Player);  // the player leaves while an ad covers the game
    engine->returnFromBackground(Away::Player);
    EXPECT_TRUE(engine->inBackground());
    engine->returnFromBackground(Away::Player);  // not away for that reason any more: nothing
    EXPECT_EQ(sleeper->returns, 0);
    engine->returnFromBackground(Away::FullScreenAd);
    EXPECT_FALSE(engine->inBackground());
    EXPECT_EQ(sleeper->trips, 1);
    EXPECT_EQ(sleeper->returns, 1);
    engine->returnFromBackground();  // a return without a trip tells nobody
    EXPECT_EQ(sleeper->returns, 1);
}

}  // namespace
}  // namespace wr
