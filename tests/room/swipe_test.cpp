// A swipe on the wall view turns the walls as the arrow on that side would, and only where
// a tap on that arrow would: on a 750 x 1334 screen (a pixel a layout unit) with the room's
// frame in small: a clipping view of four walls, a spot on wall 0, the two arrows below
// the view, and a panel that can cover it all.

#include <functional>

#include "room_fixture.h"

namespace wr::testing {
namespace {

struct SwipeTest : RoomTest {
    Component* carousel = nullptr;
    Object* arrowL = nullptr;
    Object* arrowR = nullptr;
    Object* cover = nullptr;

    // The view spans screen y 142 to 992; the arrows sit at y 1027 to 1107, the left one
    // from x 15 to 135 and the right one from 615 to 735; the spot covers x 275 to 475,
    // y 467 to 667 of wall 0.
    void build() {
        engine = std::make_unique<Engine>(registry, host.services());
        engine->setScreen(ScreenInfo{750, 1334, Rect{0, 0, 750, 1334}});
        auto scene = std::make_unique<Scene>("GameScene");
        attach(scene->create("UIActions"), "UiActions");
        Object& view = scene->create("View");
        view.rect().position = {0, 100, 0};
        view.rect().size = {750, 850};
        view.setClipsChildren(true);
        Object& strip = scene->create("Strip", &view);
        strip.rect() = RectPart{{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}};
        carousel = &attach(scene->create("GameManager"), "ChangeAction");
        for (int wall = 0; wall < 4; ++wall) {
            const std::string name = "objPanel" + std::to_string(wall);
            Object& panel = scene->create(name, &strip);
            panel.rect().size = {750, 850};
            panel.setLayoutPosition(Vec3{wall == 0 ? 0.f : wall == 1 ? -750.f : wall == 3 ? 750.f : 1500.f, 0, 0});
            set(*carousel, name.c_str(), ref(panel));
        }
        auto button = [&](const char* name, Object* parent, Vec3 pos, Vec2 size, Binding binding) -> Object& {
            Object& b = scene->create(name, parent);
            b.rect().position = pos;
            b.rect().size = size;
            b.setTakesTaps(true);
            b.button().emplace().bindings.push_back(std::move(binding));
            return b;
        };
        button("Spot", scene->all("objPanel0").front(), {0, 0, 0}, {200, 200},
               Binding{"UiActions", "Log", "spot tapped", "UIActions", {}});
        arrowL = &button("objBtnL", nullptr, {-300, -400, 0}, {120, 80}, Binding{"ChangeAction", "LeftChange", "", "", {}});
        arrowR = &button("objBtnR", nullptr, {300, -400, 0}, {120, 80}, Binding{"ChangeAction", "RightChange", "", "", {}});
        cover = &scene->create("Cover");
        cover->rect() = RectPart{{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}};
        cover->setTakesTaps(true);
        cover->setShown(false);
        start(std::move(scene));
        frames(1);
    }

    // A finger from FROM to TO over FRAMES frames (none: down and up between two frames),
    // then the frame that hears it.
    void swipe(Vec2 from, Vec2 to, int frameCount) {
        engine->pointerDown(from.x, from.y, 5);
        for (int i = 1; i <= frameCount; ++i) {
            const float t = float(i) / float(frameCount);
            engine->pointerMoved(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, 5);
            frames(1);
        }
        engine->pointerUp(to.x, to.y, 5);
        frames(1);
    }
    int pageNo() { return get<int32_t>(*carousel, "pageNo"); }
    float timeCounter() { return get<float>(*carousel, "timeCounter"); }
};

TEST_F(SwipeTest, TurnsAsTheArrowOnItsSideWouldWhereThatArrowCanBeTapped) {
    struct Case {
        const char* what;
        Vec2 from, to;
        int frames;
        int wall;  // shown once any slide is over
        std::function<void(SwipeTest&)> before = nullptr;
    };
    const Case cases[] = {
        {"to the left across a fifth of the view, from the spot: the wall on the right", {420, 567}, {260, 567}, 18, 3},
        {"to the right: the wall on the left", {250, 567}, {410, 567}, 18, 1},
        {"a slight slant still turns", {500, 400}, {300, 460}, 12, 3},
        {"short and slow: nothing", {500, 567}, {400, 567}, 30, 0},
        {"short and flung: a turn", {500, 567}, {440, 567}, 2, 3},
        {"short and flung between two frames: a turn", {300, 567}, {360, 567}, 0, 1},
        {"short and not quick enough for a fling: nothing", {500, 567}, {440, 567}, 6, 0},
        {"more up than across: nothing", {500, 300}, {300, 420}, 12, 0},
        {"from the arrows' row below the view: nothing", {700, 1067}, {400, 1067}, 12, 0},
        {"in a close-up, the arrows hidden: nothing", {500, 567}, {250, 567}, 12, 0,
         [](SwipeTest& t) {
             t.arrowL->setShown(false);
             t.arrowR->setShown(false);
         }},
        {"the right arrow hidden: no swipe brings the wall on the right", {500, 567}, {250, 567}, 12, 0,
         [](SwipeTest& t) { t.arrowR->setShown(false); }},
        {"the right arrow hidden: the left one still turns", {250, 567}, {500, 567}, 12, 1,
         [](SwipeTest& t) { t.arrowR->setShown(false); }},
        {"a panel over the room and its arrows: nothing", {500, 567}, {250, 567}, 12, 0,
         [](SwipeTest& t) { t.cover->setShown(true); }},
    };
    for (const Case& c : cases) {
        build();
        if (c.before) c.before(*this);
        frames(1);
        swipe(c.from, c.to, c.frames);
        frames(12);
        EXPECT_EQ(pageNo(), c.wall) << c.what;
        EXPECT_EQ(timeCounter(), 0.f) << c.what;
        EXPECT_EQ(logged("spot tapped"), 0) << c.what;
        host.log.forgetLines();
    }
    // While a tap on the spot is still a tap.
    build();
    swipe({380, 567}, {380, 567}, 0);
    EXPECT_EQ(logged("spot tapped"), 1);
}

// The carousel's own rule holds for a swipe as for a press: a turn during a slide starts
// the slide again from the wall still counted as shown.
TEST_F(SwipeTest, ASwipeDuringASlideStartsItAgainFromTheWallShownBefore) {
    build();
    swipe({500, 567}, {250, 567}, 6);
    frames(4);
    ASSERT_GT(timeCounter(), 0.f);
    ASSERT_EQ(pageNo(), 0);
    swipe({500, 567}, {420, 567}, 2);
    EXPECT_NEAR(timeCounter(), 0.16 - 1.0 / 60, 1e-4);  // started again in the frame that heard it
    EXPECT_EQ(pageNo(), 0);
    frames(12);
    EXPECT_EQ(pageNo(), 3);
    EXPECT_EQ(timeCounter(), 0.f);
}

}  // namespace
}  // namespace wr::testing
