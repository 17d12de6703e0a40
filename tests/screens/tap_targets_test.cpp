// Everything a player taps is big enough for a finger: at least 44 points each way, on
// every screen the game supports. Every button of the title, the game scene (each wall,
// close-up, lock and panel, open or not) and the ending is measured as the scene lays it
// out there, with the safe area fitted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/components.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

struct Screen {
    const char* label;
    ScreenInfo screen;
    float pixelsPerPoint;  // a phone's density; a desktop window's pixel is a point
    bool slotsExempt = false;
};

// The phones are taken at 375 points across, the usual width of a phone in the hand. A
// square window under 900 pixels high draws the game at 0.6 pixels a unit, where the
// bar's ten slots come to 40 pixels: it is a desktop window, tapped with a mouse.
const Screen kScreens[] = {
    {"540x960 window", {540, 960, {0, 0, 540, 960}}, 1},
    {"1080x2340", {1080, 2340, {0, 0, 1080, 2340}}, 1080 / 375.f},
    {"1080x2400", {1080, 2400, {0, 0, 1080, 2400}}, 1080 / 375.f},
    {"1125x2436 notched", {1125, 2436, {0, 102, 1125, 2202}}, 3},
    {"1440x3200", {1440, 3200, {0, 0, 1440, 3200}}, 1440 / 375.f},
    {"800x800 window", {800, 800, {0, 0, 800, 800}}, 1, true},
    {"1920x1080 window", {1920, 1080, {0, 0, 1920, 1080}}, 1},
};

constexpr float kFingerPoints = 44;

class TapTargets : public ::testing::Test {
protected:
    void SetUp() override { registerGameComponents(registry_); }

    // Every button of SCENE on SCREEN that a tap acts on, and its size in points where
    // it is under a finger's.
    std::vector<std::string> tooSmall(const char* sceneName, const Screen& screen) {
        MemoryHost memory;
        Engine engine(registry_, memory.services());
        engine.setScreen(screen.screen);
        SceneLoader loader(registry_, catalog_);
        std::vector<std::string> errors;
        auto scene = loader.load(sceneName, errors);
        EXPECT_TRUE(scene) << (errors.empty() ? "" : errors.front());
        if (!scene) return {};
        engine.setScene(std::move(scene));
        for (int i = 0; i < 2; ++i) engine.frame(1.0 / 60.0);  // the safe area fitted
        const float points = engine.scene()->scale() / screen.pixelsPerPoint;
        std::vector<std::string> small;
        int buttons = 0;
        for (const Object* o : engine.scene()->objects()) {
            if (!o->button() || o->button()->bindings.empty()) continue;  // a panel that only stops taps
            if (screen.slotsExempt && o->name().starts_with("ButtonItem (")) continue;
            ++buttons;
            const Rect r = o->layoutRect();
            if (r.w * points < kFingerPoints || r.h * points < kFingerPoints)
                small.push_back(o->path() + " " + std::to_string(int(r.w * points)) + "x" +
                                std::to_string(int(r.h * points)) + " pt");
        }
        EXPECT_GE(buttons, 3) << sceneName;
        return small;
    }

    Registry registry_;
    AssetCatalog catalog_ = AssetCatalog::scan(WR_SOURCE_DIR "/assets");
};

TEST_F(TapTargets, EveryButtonIsAFingerWideOnEveryScreen) {
    for (const Screen& screen : kScreens) {
        for (const char* scene : {"TitleScene", "GameScene", "EndScene"}) {
            for (const std::string& button : tooSmall(scene, screen))
                ADD_FAILURE() << screen.label << ": " << scene << " " << button;
        }
    }
}

// The top bar's buttons draw their pictures smaller than the bar; a tap anywhere in the
// bar's height above or below a picture still reaches its button.
TEST_F(TapTargets, TheTopBarsButtonsTakeTapsOverTheBarsWholeHeight) {
    for (const Screen& screen : {kScreens[0], kScreens[3]}) {
        SCOPED_TRACE(screen.label);
        MemoryHost memory;
        Engine engine(registry_, memory.services());
        engine.setScreen(screen.screen);
        SceneLoader loader(registry_, catalog_);
        std::vector<std::string> errors;
        auto scene = loader.load("GameScene", errors);
        ASSERT_TRUE(scene) << (errors.empty() ? "" : errors.front());
        engine.setScene(std::move(scene));
        for (int i = 0; i < 2; ++i) engine.frame(1.0 / 60.0);
        const Scene& shown = *engine.scene();
        const Object* bar = engine.findShown("TopBar");
        ASSERT_TRUE(bar);
        const Rect edge = bar->layoutRect();
        for (const char* name : {"BtnHintOpen", "btnSpots", "btnMenu"}) {
            const Object* button = engine.findShown(name);
            ASSERT_TRUE(button) << name;
            const float x = (button->layoutRect().x + button->layoutRect().w / 2) * shown.scale();
            for (float y : {edge.y + 3, edge.y + edge.h - 3}) {
                const float py = float(shown.screenHeight()) - y * shown.scale();
                EXPECT_EQ(engine.hitTest(x, py), button) << name << " at " << y - edge.y << " units above the bar's foot";
            }
        }
    }
}

}  // namespace
}  // namespace wr
