// The wall carousel: measuring the panel at scene start, the slide frame by frame, the
// ring of four walls under both of the carousel's type names, and presses mid-slide.

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "room_fixture.h"

namespace wr::testing {
namespace {

constexpr float kPx = 0.01f;  // positions go through layout units and back

struct CarouselTest : RoomTest {
    Component* carousel = nullptr;
    std::array<Object*, 4> panels{};
    float centre = 0;

    void build(const char* type = "ChangeAction", int width = 750, int height = 1334) {
        engine->setScreen(ScreenInfo{width, height, Rect{0, 0, float(width), float(height)}});
        engine->setTargetFrameRate(30);
        centre = float(width) / 2;
        auto scene = std::make_unique<Scene>("GameScene");
        Object& strip = scene->create("Walls");
        strip.rect().anchorMin = {0, 0};
        strip.rect().anchorMax = {1, 1};
        strip.rect().size = {0, 0};
        carousel = &attach(scene->create("GameManager"), type);
        for (int wall = 0; wall < 4; ++wall) {
            const std::string name = "objPanel" + std::to_string(wall);
            Object& panel = scene->create(name, &strip);
            panel.rect().size = {750, 1334};
            panel.setLayoutPosition(Vec3{wall == 0 ? 0.f : 2000.f, 0, 0});  // wall 0 in view
            panels[wall] = &panel;
            set(*carousel, name.c_str(), ref(panel));
        }
        start(std::move(scene));
        frames(1);
    }

    float worldX(int wall) const { return panels[wall]->worldPosition().x; }
    float layoutX(int wall) const { return panels[wall]->layoutPosition().x; }
    int pageNo() { return get<int32_t>(*carousel, "pageNo"); }
    float panelSize() { return get<float>(*carousel, "panelSize"); }
    float timeCounter() { return get<float>(*carousel, "timeCounter"); }
    void turn(char direction) { call(*carousel, direction == 'L' ? "LeftChange" : "RightChange"); }

    // Shown wall centred and at rest, the one it replaced just out of view on its side.
    void expectAtRest(int shown, int previous, char direction) {
        EXPECT_EQ(pageNo(), shown);
        EXPECT_EQ(panels[shown]->layoutPosition(), (Vec3{0, 0, 0}));
        EXPECT_EQ(panels[previous]->layoutPosition(), (Vec3{direction == 'L' ? 750.f : -750.f, 0, 0}));
        EXPECT_NEAR(worldX(shown), centre, kPx);
        EXPECT_EQ(timeCounter(), 0.f);
    }
};

struct ScreenCase {
    int width, height;
    float panelSize;
    std::vector<std::string> log;
};

// What a painter draws ahead first: the two walls an arrow slides in, wherever their
// panels were left (a wall two turns away still waits far off the strip).
TEST_F(CarouselTest, TheViewsAheadAreTheWallsBesideTheOneInView) {
    struct Case {
        const char* turns;
        int shown;
        std::set<int> beside;
    };
    for (const Case& c : {Case{"", 0, {1, 3}}, Case{"R", 3, {0, 2}}, Case{"RR", 2, {1, 3}}, Case{"L", 1, {0, 2}},
                          Case{"LLR", 1, {0, 2}}}) {
        SCOPED_TRACE(std::string("turns: ") + c.turns);
        build();
        for (const char* direction = c.turns; *direction; ++direction) {
            turn(*direction);
            frames(20);
        }
        ASSERT_EQ(pageNo(), c.shown);
        std::vector<const Object*> found;
        carousel->viewsAhead(found);
        std::set<int> beside;
        for (const Object* view : found)
            beside.insert(static_cast<int>(std::find(panels.begin(), panels.end(), view) - panels.begin()));
        EXPECT_EQ(beside, c.beside);
        EXPECT_EQ(found.size(), 2u);
    }
}

TEST_F(CarouselTest, PanelSizeFollowsTheCanvasAndTheSlideEndsWhereTheSnapPutsIt) {
    const ScreenCase cases[] = {
        {750, 1334, 750, {"画面横サイズ: 750", "アスペクト数値: 0.5622189", "iPhone&X系", "パネル画面横サイズ: 750"}},
        {1536, 2048, 1152, {"画面横サイズ: 1536", "アスペクト数値: 0.75", "iPad\b系", "パネル画面横サイズ: 1152"}},
        {700, 1000, 525, {"画面横サイズ: 700", "アスペクト数値: 0.7", "iPad\b系", "パネル画面横サイズ: 525"}},
        {699, 1000, 699, {"画面横サイズ: 699", "アスペクト数値: 0.699", "iPhone&X系", "パネル画面横サイズ: 699"}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto before = host.log.lines().size();
        build("ChangeAction", c.width, c.height);
        EXPECT_EQ(std::vector<std::string>(host.log.lines().begin() + long(before), host.log.lines().end()), c.log);
        EXPECT_FLOAT_EQ(panelSize(), c.panelSize);

        // Ten frames of a tenth of a panel each, both walls together, and pageNo moves on
        // the tenth only.
        turn('L');
        EXPECT_NEAR(worldX(1), centre - c.panelSize, kPx);
        const float step = c.panelSize / 10;
        for (int frame = 1; frame < 10; ++frame) {
            frames(1);
            EXPECT_EQ(pageNo(), 0) << "frame " << frame;
            EXPECT_NEAR(worldX(0), centre + frame * step, kPx) << "frame " << frame;
            EXPECT_NEAR(worldX(0) - worldX(1), c.panelSize, kPx) << "frame " << frame;
        }
        frames(1);
        expectAtRest(1, 0, 'L');
    }
}

// A window that grows from 540 x 960 to 1080 x 1920 (a rotation or a browser resize), at
// rest or part-way through a slide: the wall shown stays where it is, and every step that
// follows is a tenth of the new panel, so the last one ends where the snap puts the walls.
TEST_F(CarouselTest, AResizeMeasuresThePanelAgainAndTheSlideStillEndsOnTheSnap) {
    for (const int framesBefore : {0, 4}) {
        SCOPED_TRACE(framesBefore);
        build("ChangeAction", 540, 960);
        if (framesBefore > 0) {
            turn('L');
            frames(framesBefore);
        }
        engine->setScreen(ScreenInfo{1080, 1920, Rect{0, 0, 1080, 1920}});
        frames(1);
        EXPECT_FLOAT_EQ(panelSize(), 1080.f);
        if (framesBefore == 0) {
            EXPECT_EQ(layoutX(0), 0.f);
            EXPECT_NEAR(worldX(0), 540.f, kPx);
            turn('L');
            frames(1);
        }
        const int done = framesBefore + 1;
        for (int frame = done; frame < 10; ++frame) {
            EXPECT_NEAR(layoutX(0), frame * 75.f, kPx) << "frame " << frame;
            EXPECT_NEAR(layoutX(1), frame * 75.f - 750, kPx) << "frame " << frame;
            frames(1);
        }
        EXPECT_EQ(pageNo(), 1);
        EXPECT_EQ(layoutX(1), 0.f);
        EXPECT_EQ(layoutX(0), 750.f);
        EXPECT_NEAR(worldX(1), 540.f, kPx);
    }
}

TEST_F(CarouselTest, TheStepIsPerFrameSoSlowFramesLeaveTheSnapToFinish) {
    struct Rate {
        double frameTime;
        int framesToSnap;
    };
    for (const Rate rate : {Rate{1.0 / 60, 10}, Rate{1.0 / 30, 5}}) {
        SCOPED_TRACE(rate.framesToSnap);
        build();
        turn('R');
        frames(rate.framesToSnap - 1, rate.frameTime);
        EXPECT_EQ(pageNo(), 0);
        EXPECT_GT(timeCounter(), 0.f);
        EXPECT_NEAR(worldX(0), centre - (rate.framesToSnap - 1) * 75.f, kPx);
        EXPECT_NEAR(worldX(3), centre + 750 - (rate.framesToSnap - 1) * 75.f, kPx);
        frames(1, rate.frameTime);
        expectAtRest(3, 0, 'R');
    }
}

struct CarouselNames : CarouselTest, ::testing::WithParamInterface<const char*> {};

TEST_P(CarouselNames, TurnsGoRoundTheRingOfFourWalls) {
    struct Tour {
        const char* turns;
        std::vector<int> walls;
    };
    const Tour tours[] = {
        {"LLLL", {1, 2, 3, 0}},
        {"RRRR", {3, 2, 1, 0}},
        {"LR", {1, 0}},
        {"RL", {3, 0}},
    };
    for (const Tour& tour : tours) {
        SCOPED_TRACE(tour.turns);
        build(GetParam());
        EXPECT_EQ(engine->targetFrameRate(), 60);
        int previous = 0;
        for (size_t i = 0; tour.turns[i]; ++i) {
            turn(tour.turns[i]);
            frames(10);
            expectAtRest(tour.walls[i], previous, tour.turns[i]);
            previous = tour.walls[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothTypeNames, CarouselNames, ::testing::Values("ChangeAction", "ChangeActionF"));

TEST_F(CarouselTest, ATurnAgainstARunningSlideRestartsFromTheWallStillShown) {
    build();
    turn('L');
    frames(4);
    turn('R');
    EXPECT_EQ(pageNo(), 0);
    EXPECT_FLOAT_EQ(timeCounter(), 0.16f);
    EXPECT_EQ(get<int32_t>(*carousel, "checkLR"), 0);
    EXPECT_EQ(layoutX(0), 0.f);
    EXPECT_EQ(layoutX(3), 750.f);
    EXPECT_NEAR(layoutX(1), -750.f + 4 * 75.f, kPx);  // stays where the first slide left it

    frames(9);
    EXPECT_EQ(pageNo(), 0);
    frames(1);
    expectAtRest(3, 0, 'R');
    // The snap puts the panel the interrupted slide left part-way in back out of view, so
    // that it cannot cover the next wall (turning left from wall 3 to wall 0, say).
    EXPECT_NEAR(layoutX(1), -750.f, kPx);
    turn('L');
    frames(10);
    expectAtRest(0, 3, 'L');
    EXPECT_NEAR(layoutX(1), -750.f, kPx);
}

TEST_F(CarouselTest, ATurnRepeatedDuringItsSlideStartsTheSlideOver) {
    build();
    turn('L');
    frames(6);
    turn('L');
    EXPECT_EQ(layoutX(0), 0.f);
    EXPECT_EQ(layoutX(1), -750.f);
    frames(9);
    EXPECT_EQ(pageNo(), 0);
    frames(1);
    expectAtRest(1, 0, 'L');
}

}  // namespace
}  // namespace wr::testing
