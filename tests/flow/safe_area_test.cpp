// Fitting UI rectangles into the safe area: clamped anchors, once, at creation.

#include "flow_fixture.h"

namespace wr::testing {
namespace {

struct FitCase {
    const char* label;
    ScreenInfo screen;
    Vec2 anchorMin, anchorMax;
    Vec2 fittedMin, fittedMax;
};

const FitCase kFits[] = {
    {"StretchedBecomesTheSafeArea", {1125, 2436, {0, 102, 1125, 2202}}, {0, 0}, {1, 1}, {0, 102.f / 2436.f},
     {1, 2304.f / 2436.f}},
    {"WholeScreenSafeAreaMovesNothing", {1080, 1920, {0, 0, 1080, 1920}}, {0.25f, 0}, {0.75f, 1}, {0.25f, 0},
     {0.75f, 1}},
    {"HundredPixelTopInsetOnTwoThousand", {1000, 2000, {0, 0, 1000, 1900}}, {0, 0}, {1, 1}, {0, 0}, {1, 0.95f}},
    {"TopBarMovesBelowTheNotchOnly", {1125, 2436, {0, 102, 1125, 2202}}, {0, 1}, {1, 1}, {0, 2304.f / 2436.f},
     {1, 2304.f / 2436.f}},
    {"AnchorsInsideStayPut", {1125, 2436, {0, 102, 1125, 2202}}, {0.2f, 0.3f}, {0.8f, 0.7f}, {0.2f, 0.3f},
     {0.8f, 0.7f}},
    {"SideInsets", {1200, 2000, {132, 63, 936, 1874}}, {0, 0.5f}, {1, 0.5f}, {132.f / 1200.f, 0.5f},
     {1068.f / 1200.f, 0.5f}},
    // A landscape screen is laid out in a centred portrait frame (843 of 2436 pixels from
    // x = 796): the notch's inset at the side lies beside it, the bottom one under it.
    {"SideInsetsInLandscapeLieBesideTheFrame", {2436, 1125, {132, 63, 2172, 1062}}, {0, 0}, {1, 1},
     {0, 63.f / 1125.f}, {1, 1}},
    // A square-ish screen's frame (900 of 1000 pixels from x = 50) cut by its safe area.
    {"SideInsetsCutIntoTheFrame", {1000, 1200, {100, 0, 800, 1200}}, {0, 0}, {1, 1}, {50.f / 900.f, 0},
     {850.f / 900.f, 1}},
};

struct SafeAreaTest : FlowTest, ::testing::WithParamInterface<FitCase> {};

TEST_P(SafeAreaTest, ClampsTheAnchorsOnceWhenCreated) {
    const FitCase& c = GetParam();
    engine->setScreen(c.screen);
    auto scene = std::make_unique<Scene>("T");
    Object& bar = scene->create("UITop");
    bar.rect().anchorMin = c.anchorMin;
    bar.rect().anchorMax = c.anchorMax;
    bar.rect().size = {0, 190};
    attach(bar, "SafeAreaBounds");
    start(std::move(scene));

    auto expectAnchors = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FLOAT_EQ(bar.rect().anchorMin.x, c.fittedMin.x);
        EXPECT_FLOAT_EQ(bar.rect().anchorMin.y, c.fittedMin.y);
        EXPECT_FLOAT_EQ(bar.rect().anchorMax.x, c.fittedMax.x);
        EXPECT_FLOAT_EQ(bar.rect().anchorMax.y, c.fittedMax.y);
    };
    expectAnchors("at creation");
    engine->setScreen(ScreenInfo{600, 800, {50, 50, 500, 700}});  // a rotation or resize later on
    frames(3);
    expectAnchors("after the screen changed");
    EXPECT_EQ(bar.rect().size, (Vec2{0, 190})) << "offsets are not the fit's business";
}

INSTANTIATE_TEST_SUITE_P(Flow, SafeAreaTest, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.label); });

// A bar hidden at load fits when it is first shown, with the screen of that moment.
TEST_F(FlowTest, AHiddenBarFitsWhenFirstShown) {
    engine->setScreen(ScreenInfo{1000, 2000, {0, 0, 1000, 2000}});
    auto scene = std::make_unique<Scene>("T");
    Object& bar = scene->create("UIBottom");
    bar.setShown(false);
    bar.rect().anchorMin = {0, 0};
    bar.rect().anchorMax = {1, 0};
    attach(bar, "SafeAreaBounds");
    start(std::move(scene));
    engine->setScreen(ScreenInfo{1000, 2000, {0, 80, 1000, 1900}});
    bar.setShown(true);
    frames(1);
    EXPECT_FLOAT_EQ(bar.rect().anchorMin.y, 0.04f);
    EXPECT_FLOAT_EQ(bar.rect().anchorMax.y, 0.04f);
}

}  // namespace
}  // namespace wr::testing
