// The rings that show where a tap acts: exactly the spots a tap can reach in the view,
// each ring as large as its spot's tap area, fading in and out; and the long press.

#include <cmath>

#include "room_fixture.h"

namespace wr::testing {
namespace {

struct SpotRingsTest : RoomTest {
    Component* rings = nullptr;
    Object* layer = nullptr;
    Object* spot = nullptr;

    // A 600 x 600 view in the middle of the canvas (750 x 1333, 0.72 pixels a unit) and,
    // around and in it, one of each kind of object the rings must tell apart.
    SpotRingsTest() {
        auto scene = std::make_unique<Scene>("GameScene");
        attach(scene->create("UIActions"), "UiActions");
        Object& view = scene->create("View");
        view.rect().size = {600, 600};
        view.setClipsChildren(true);
        auto button = [&](const char* name, Vec3 pos, Object* parent, bool bound = true) -> Object& {
            Object& b = scene->create(name, parent);
            b.rect().position = pos;
            b.setTakesTaps(true);
            auto& part = b.button().emplace();
            if (bound) part.bindings.push_back(Binding{"UiActions", "HideSelf", "", "UIActions", {}});
            return b;
        };
        spot = &button("Spot", {-200, 0, 0}, &view);
        Object& decoration = scene->create("Decoration", &view);
        decoration.rect().position = {-200, 200, 0};
        decoration.setTakesTaps(true);
        button("Shield", {0, 200, 0}, &view, false);
        button("Hidden", {200, 200, 0}, &view).setShown(false);
        button("Under", {100, -200, 0}, &view);
        button("HalfUnder", {30, 0, 0}, &view);
        button("Beyond", {360, 0, 0}, &view);  // past the view's right edge, clipped away
        Object& panel = scene->create("Panel");
        panel.rect().position = {150, -150, 0};
        panel.rect().size = {300, 300};
        panel.setTakesTaps(true);
        button("Outside", {0, 500, 0}, nullptr);
        layer = &scene->create("Rings");
        layer->rect() = RectPart{{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}};
        rings = &attach(*layer, "SpotRings");
        set(*rings, "objView", ref(view));
        set(*rings, "sprRing", Sprite{"ring"});
        start(std::move(scene));
        frames(1);
    }

    std::string ringed() { return get<std::string>(*rings, "ringed"); }
    Object& ring(size_t i) { return *layer->children().at(i); }
};

TEST_F(SpotRingsTest, RingExactlyTheSpotsATapReachesInTheView) {
    call(*rings, "ShowSpots");
    frames(1);
    // Not the decoration, the shield without a binding, the hidden spot, the one under
    // the panel, the one clipped away, nor the button outside the view.
    EXPECT_EQ(ringed(), "Spot HalfUnder");
    // The ring takes its spot's tap area, and a margin for the glow.
    const Rect s = spot->layoutRect(), r = ring(0).layoutRect();
    const float margin = (r.w - s.w) / 2;
    EXPECT_GT(margin, 0);
    EXPECT_NEAR(r.h - s.h, 2 * margin, 1e-3);
    EXPECT_NEAR(r.x + margin, s.x, 1e-3);
    EXPECT_NEAR(r.y + margin, s.y, 1e-3);
}

TEST_F(SpotRingsTest, TheyFadeInAndOutOverOneAndAHalfSeconds) {
    call(*rings, "ShowSpots");
    frames(1);
    EXPECT_NEAR(ring(0).image()->tint.a, (1.0 / 60) / 0.25, 1e-3);
    frames(15);
    EXPECT_NEAR(ring(0).image()->tint.a, 1, 1e-6);
    frames(60);  // 1.267 s in, 0.233 s left of the half-second fade
    EXPECT_NEAR(ring(0).image()->tint.a, 0.2333 / 0.5, 1e-3);
    EXPECT_TRUE(ring(0).shownInScene());
    frames(15);  // the 90th frame ends the 1.5 s, give or take a float's rounding
    EXPECT_EQ(ringed(), "");
    EXPECT_FALSE(ring(0).shownInScene());
    EXPECT_FALSE(ring(1).shownInScene());
}

TEST_F(SpotRingsTest, TheyFollowTheViewWhileTheyShow) {
    call(*rings, "ShowSpots");
    frames(1);
    spot->setShown(false);  // a step hides the spot, or a close-up covers it
    frames(1);
    EXPECT_EQ(ringed(), "HalfUnder");
    EXPECT_FALSE(ring(1).shownInScene());
}

TEST_F(SpotRingsTest, AHalfSecondLongPressOnTheViewShowsThem) {
    // A blank point of the view, left of the spot, and one above the view.
    const float inView[2] = {100, 480}, aboveIt[2] = {270, 20};
    struct Case {
        const char* what;
        const float* at;
        double seconds;
        float drift;  // pixels the pointer moves while held
        bool shows;
    };
    const Case cases[] = {
        {"held long enough", inView, 0.5, 0, true},
        {"let go too soon", inView, 0.45, 0, false},
        {"a finger's tremble", inView, 0.5, 5, true},
        {"a drag", inView, 0.5, 30, false},
        {"above the view", aboveIt, 0.6, 0, false},
    };
    for (const Case& c : cases) {
        engine->pointerDown(c.at[0], c.at[1]);
        engine->pointerMoved(c.at[0] + c.drift, c.at[1]);
        frames(static_cast<int>(std::lround(c.seconds * 60)));
        engine->pointerUp(c.at[0] + c.drift, c.at[1]);
        frames(1);
        EXPECT_EQ(ringed() != "", c.shows) << c.what;
        frames(100);  // the rings go out before the next case
        ASSERT_EQ(ringed(), "") << c.what;
    }
}

}  // namespace
}  // namespace wr::testing
