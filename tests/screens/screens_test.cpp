// The game scene as players see it on the screens they hold: drawn headless with the real
// scenes, art and font, and read back from the PNG. On every phone from 16:9 to 20:9 (and a
// notched one) the room fills the screen between the top bar and the bottom banner, walls
// and close-ups alike; on a square or landscape screen the game keeps to a portrait frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/engine.h"
#include "game/components.h"
#include "hosts/sdl/sdl_host.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

#include "../support/host_shots.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;

struct Phone {
    const char* label;
    ScreenInfo screen;
};

// From the 16:9 the game was drawn for to the tallest phones, and one with a notch and a
// home indicator (its safe area from the lower-left corner).
const Phone kPhones[] = {
    {"540x960", {540, 960, {0, 0, 540, 960}}},
    {"1080x2340", {1080, 2340, {0, 0, 1080, 2340}}},
    {"1080x2400", {1080, 2400, {0, 0, 1080, 2400}}},
    {"1125x2436 notched", {1125, 2436, {0, 102, 1125, 2202}}},
    {"1440x3200", {1440, 3200, {0, 0, 1440, 3200}}},
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("wr_screens_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        registerGameComponents(registry_);
        catalog_ = AssetCatalog::scan(fs::path(WR_SOURCE_DIR) / "assets");
        HostOptions options;
        options.headless = true;
        std::string error;
        host_ = SdlHost::create(options, catalog_, memory_.log, error);
        ASSERT_TRUE(host_) << error;
    }
    void TearDown() override {
        engine_.reset();
        host_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A fresh start of the game scene on SCREEN, with the save as it stands.
    void startGame(const ScreenInfo& screen) {
        engine_ = std::make_unique<Engine>(registry_, memory_.services());
        engine_->setScreen(screen);
        SceneLoader loader(registry_, catalog_);
        std::vector<std::string> errors;
        auto scene = loader.load("GameScene", errors);
        ASSERT_TRUE(scene) << (errors.empty() ? "" : errors.front());
        engine_->setScene(std::move(scene));
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->frame(kFrame);
    }
    Object& object(const char* name) {
        Object* o = engine_->findShown(name);
        EXPECT_TRUE(o) << name << " is not shown";
        static Object none("none");
        return o ? *o : none;
    }
    void press(const char* name) {
        engine_->press(object(name));
        frames(1);
    }

    PixelImage shoot() {
        return testing::shootPng(*host_, *engine_, folder_ / "shot.png");
    }

    // Screen rows (from the top) of an object's lower and upper edge.
    int rowOf(float layoutY) const {
        const Scene& scene = *engine_->scene();
        return static_cast<int>(std::lround(float(scene.screenHeight()) - layoutY * scene.scale()));
    }

    // The backdrop alone, as the game scene draws it behind everything on this screen.
    PixelImage shootBackdrop() {
        Object& ui = object("UI");
        ui.setShown(false);
        PixelImage backdrop = shoot();
        ui.setShown(true);
        return backdrop;
    }

    // The tallest run of rows between the top bar and the bottom banner that show nothing
    // but the backdrop: rows that match, pixel for pixel, a picture of the backdrop alone.
    int tallestPlainBand(const PixelImage& backdrop) {
        const PixelImage shown = shoot();
        const int from = rowOf(object("TopBar").layoutRect().y);
        const int to = rowOf(object("ItemClass").layoutRect().y);  // the bottom banner's upper edge
        int tallest = 0, run = 0;
        for (int y = std::max(0, from); y < std::min(to, shown.height); ++y) {
            int same = 0;
            for (int x = 0; x < shown.width; ++x) {
                const Rgba a = shown.at(x, y), b = backdrop.at(x, y);
                same += std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
            }
            run = same * 100 >= shown.width * 99 ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
        return tallest;
    }

    fs::path folder_;
    Registry registry_;
    MemoryHost memory_;
    AssetCatalog catalog_;
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(ScreensTest, NoPlainBandTallerThanATenthOfTheScreenOnAnyPhone) {
    memory_.store.writeInt("GK_door01", 1);  // the door open, so that the second room is reached
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.label);
        const int limit = phone.screen.height / 10;
        startGame(phone.screen);
        const PixelImage backdrop = shootBackdrop();
        EXPECT_LE(tallestPlainBand(backdrop), limit) << "the first room's wall 0";
        press("objBtnUP_door01");
        EXPECT_LE(tallestPlainBand(backdrop), limit) << "the door's close-up";
        press("objBtn_mv01");
        frames(40);  // the fade over the room switch
        ASSERT_TRUE(engine_->findShown("objBG2_0"));
        EXPECT_LE(tallestPlainBand(backdrop), limit) << "the second room's wall 0";
        press("objBtnL");
        frames(12);
        press("objBtnUP_wand");
        EXPECT_LE(tallestPlainBand(backdrop), limit) << "the wand's close-up";
    }
}

// The turn and back buttons sit right under the room, the bar right under them, in the
// lower part of the screen; on a phone taller than 16:9 they and the bar's slots are at
// least 44 points each way on a phone 375 points across (750 units).
TEST_F(ScreensTest, TheButtonsUnderTheRoomStayInThumbsReachAndBigEnoughToTap) {
    constexpr float kFortyFourPoints = 88;
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.label);
        startGame(phone.screen);
        const Rect view = object("WallView").layoutRect();
        const Rect row = object("NavRow").layoutRect();
        const Rect bar = object("ItemClass").layoutRect();
        EXPECT_NEAR(row.y + row.h, view.y, 1.f) << "directly under the wall view";
        EXPECT_NEAR(bar.y + bar.h, row.y, 1.f) << "the bar directly under the buttons";
        EXPECT_GT(rowOf(row.y + row.h), phone.screen.height * 2 / 3) << "in the lower third";
        if (phone.screen.height * 9 <= phone.screen.width * 16) continue;  // 16:9 stays as it was
        press("objBtnUP_door01");
        std::vector<std::string> buttons = {"objBtnL", "objBtnR", "objBtnD"};
        for (int slot = 0; slot < 10; ++slot) buttons.push_back("ButtonItem (" + std::to_string(slot) + ")");
        for (const std::string& button : buttons) {
            Object* o = engine_->findAll(button).front();
            EXPECT_GE(o->layoutRect().w, kFortyFourPoints) << button;
            EXPECT_GE(o->layoutRect().h, kFortyFourPoints) << button;
            EXPECT_EQ(engine_->hitTest((o->layoutRect().x + o->layoutRect().w / 2) * engine_->scene()->scale(),
                                       float(rowOf(o->layoutRect().y + o->layoutRect().h / 2))),
                      o->shown() ? o : nullptr)
                << button << " takes its own taps";
        }
    }
}

// A square window and a landscape one: the game keeps to a centred portrait frame, the
// rest is the dark of the room, and a tap beside the frame reaches nothing.
TEST_F(ScreensTest, ASquareOrLandscapeScreenShowsTheGameInACentredPortraitFrame) {
    struct Wide {
        ScreenInfo screen;
        int frameLeft, frameWidth;
    };
    for (const Wide wide : {Wide{{800, 800, {0, 0, 800, 800}}, 100, 600},
                            Wide{{1920, 1080, {0, 0, 1920, 1080}}, 555, 810}}) {
        SCOPED_TRACE(wide.screen.width);
        startGame(wide.screen);
        const PixelImage image = shoot();
        ASSERT_EQ(image.width, wide.screen.width);
        const Rgba dark = image.at(0, 0);
        EXPECT_LT(dark.r + dark.g + dark.b, 120);
        auto column = [&](int x) {
            int same = 0;
            for (int y = 0; y < image.height; ++y) same += image.at(x, y) == dark;
            return same;
        };
        for (int x : {0, wide.frameLeft - 1, wide.frameLeft + wide.frameWidth, wide.screen.width - 1})
            EXPECT_EQ(column(x), image.height) << "column " << x << " lies beside the frame";
        for (int x : {wide.frameLeft + 2, wide.frameLeft + wide.frameWidth / 2, wide.frameLeft + wide.frameWidth - 3})
            EXPECT_LT(column(x), image.height / 2) << "column " << x << " lies in the frame";

        // The inventory bar's first slot, and the same row just beside the frame.
        const Rect slot = object("ButtonItem (0)").layoutRect();
        const float scale = engine_->scene()->scale();
        const float y = float(wide.screen.height) - (slot.y + slot.h / 2) * scale;
        EXPECT_EQ(engine_->hitTest((slot.x + slot.w / 2) * scale, y), &object("ButtonItem (0)"));
        EXPECT_EQ(engine_->hitTest(float(wide.frameLeft) - 4, y), nullptr);
        EXPECT_EQ(engine_->hitTest(float(wide.frameLeft + wide.frameWidth) + 4, y), nullptr);
    }
}

}  // namespace
}  // namespace wr
