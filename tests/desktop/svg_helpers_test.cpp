// Pictures drawn by helpers beside the frames (the browser's workers), here a stand-in that
// answers when the test says so, in a window on SDL's dummy driver: what is handed over and
// when, what comes back as a texture, what a frame that cannot wait draws itself, and a
// first frame held until its pictures are in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_sprite_raster.h"
#include "sim/memory_services.h"

#include "../support/host_shots.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 200, kHeight = 400;
// What the helpers draw: a grey the same in every byte order; the files are red.
constexpr unsigned char kHelperGrey = 0x80;

// Helpers with ROOM places; a picture is finished when the test releases it.
class StandInHelpers : public SvgHelpers {
public:
    struct Asked {
        int w = 0, h = 0;
        bool released = false;
    };
    int room() const override { return rooms < 0 ? -1 : std::max(0, rooms - static_cast<int>(asked.size())); }
    bool ask(int job, const std::string& text, int w, int h, bool now) override {
        if (rooms < 0 || (!now && room() <= 0) || text.find("<svg") == std::string::npos) return false;
        asked[job] = Asked{w, h};
        order.push_back(w);
        return true;
    }
    bool finished(int job, int& w, int& h) override {
        auto found = asked.find(job);
        if (found == asked.end() || !found->second.released) return false;
        w = found->second.w;
        h = found->second.h;
        return true;
    }
    void take(int job, unsigned char* pixels) override {
        const Asked a = asked.at(job);
        std::memset(pixels, kHelperGrey, static_cast<size_t>(a.w) * static_cast<size_t>(a.h) * 4);
        for (size_t i = 3; i < static_cast<size_t>(a.w) * static_cast<size_t>(a.h) * 4; i += 4) pixels[i] = 255;
        asked.erase(job);
        ++taken;
    }
    void hurry(int) override { ++hurried; }
    void drop(int job) override {
        asked.erase(job);
        ++dropped;
    }
    void releaseAll() {
        for (auto& [job, a] : asked) a.released = true;
    }

    int rooms = 2;
    std::map<int, Asked> asked;  // in flight
    std::vector<int> order;      // the widths asked for, in order
    int taken = 0, dropped = 0, hurried = 0;
};

class SvgHelpersTest : public testing::SpriteFolderTest {
protected:
    void SetUp() override {
        makeFolder("wr_svg_helpers");
        std::ofstream(folder_ / "sprites" / "square.svg") << testing::squareSvg("#ff0000");
        assets_ = AssetCatalog::scan(folder_);
        openHost(false);
        if (!host_) GTEST_SKIP() << "no dummy window here: " << error_;
        engine_ = std::make_unique<Engine>(registry_, memory_.services());
        engine_->setScreen(testing::wholeScreen(kWidth, kHeight));
        auto scene = std::make_unique<Scene>("Pictures");
        // Three squares of three sizes, each a screen and more to the right.
        for (int i = 0; i < 3; ++i) {
            Object& o = scene->create("Square" + std::to_string(i));
            o.rect().size = Vec2{float(40 + 10 * i), float(40 + 10 * i)};
            o.rect().position = Vec3{float(kWidth) * 8, 0, 0};
            o.image().emplace();
            o.image()->sprite.name = "square";
        }
        engine_->setScene(std::move(scene));
        engine_->frame(1.0 / 60);
    }

    // A window on SDL's dummy driver, its renderer made at once or (RENDERERLATER) on request.
    void openHost(bool rendererLater) {
        host_.reset();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        HostOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.rasterCache = (folder_ / "raster-cache").string();
        options.rendererLater = rendererLater;
        host_ = SdlHost::create(options, assets_, log_, error_);
        unsetenv("SDL_VIDEODRIVER");
        if (!host_) return;
        auto helpers = std::make_unique<StandInHelpers>();
        helpers_ = helpers.get();
        host_->useSvgHelpers(std::move(helpers));
    }

    Object& square(int i) { return *engine_->scene()->objects()[static_cast<size_t>(i)]; }
    // A frame of the window, then its spare time.
    void frame() {
        engine_->setScreen(testing::wholeScreen(kWidth, kHeight));  // painted again, changed or not
        host_->present(*engine_);
        host_->useSpareTime([] { return true; });
    }
    Rgba shoot() { return testing::shootMiddle(*host_, *engine_, folder_ / "shot.png"); }

    MemoryLog log_;
    StandInHelpers* helpers_ = nullptr;
    std::string error_;
};

TEST_F(SvgHelpersTest, PicturesOutOfSightGoToTheHelpersAsManyAsTheyTakeAndComeBackAsTheirs) {
    frame();
    EXPECT_EQ(helpers_->asked.size(), 2u) << "as many as the helpers have room for";
    frame();
    EXPECT_EQ(helpers_->asked.size(), 2u) << "none asked twice";
    helpers_->releaseAll();
    frame();
    EXPECT_EQ(helpers_->taken, 2);
    EXPECT_EQ(helpers_->asked.size(), 1u) << "the third, once there was room";
    helpers_->releaseAll();
    frame();
    EXPECT_EQ(helpers_->taken, 3);
    EXPECT_TRUE(helpers_->asked.empty());
    host_->keepPictures();
    EXPECT_FALSE(host_->hasSpareWork());
    EXPECT_EQ(std::set<int>(helpers_->order.begin(), helpers_->order.end()).size(), 3u);
    // Shown now: the helper's picture, from the window's textures and from the raster cache
    // the screenshot reads; the game never drew the file itself.
    square(2).rect().position = Vec3{0, 0, 0};
    frame();
    EXPECT_TRUE(helpers_->asked.empty());
    EXPECT_EQ(shoot(), (Rgba{kHelperGrey, kHelperGrey, kHelperGrey, 255}));
}

TEST_F(SvgHelpersTest, APictureAFrameShowsWhileAHelperDrawsItIsDrawnByTheFrameAndTheHelpersOneDropped) {
    frame();
    ASSERT_EQ(helpers_->asked.size(), 2u);
    // In view a square may round to another size than out of it: at least one is the same.
    for (int i = 0; i < 3; ++i) square(i).rect().position = Vec3{0, 0, 0};
    frame();
    EXPECT_GE(helpers_->dropped, 1);
    EXPECT_EQ(shoot(), (Rgba{255, 0, 0, 255})) << "drawn from the file";
}

TEST_F(SvgHelpersTest, AHeldFirstFrameIsShownOnceEveryPictureInItIsBack) {
    host_->holdFramesUntilWhole(true);
    square(0).rect().position = Vec3{0, 0, 0};
    frame();
    EXPECT_FALSE(host_->framePresented());
    EXPECT_EQ(helpers_->dropped, 0);
    frame();
    EXPECT_FALSE(host_->framePresented()) << "still being drawn";
    helpers_->releaseAll();
    frame();
    EXPECT_TRUE(host_->framePresented());
    host_->holdFramesUntilWhole(false);
    EXPECT_EQ(shoot(), (Rgba{kHelperGrey, kHelperGrey, kHelperGrey, 255}));
}

TEST_F(SvgHelpersTest, AHeldFrameGoesBeforeWhatTheHelpersHaveWaitingRoomOrNot) {
    frame();
    ASSERT_EQ(helpers_->asked.size(), 2u);
    ASSERT_EQ(helpers_->room(), 0);
    host_->holdFramesUntilWhole(true);
    for (int i = 0; i < 3; ++i) square(i).rect().position = Vec3{0, 0, 0};
    frame();
    EXPECT_FALSE(host_->framePresented());
    EXPECT_GE(helpers_->hurried, 1) << "one asked ahead is now wanted";
    EXPECT_GE(helpers_->asked.size(), 3u) << "one asked although the helpers were full";
    EXPECT_EQ(helpers_->dropped, 0);
    helpers_->releaseAll();
    frame();
    EXPECT_TRUE(host_->framePresented());
}

TEST_F(SvgHelpersTest, AFirstFramesPicturesAreAskedForBeforeItsRendererIsMade) {
    openHost(true);
    ASSERT_TRUE(host_) << error_;
    host_->holdFramesUntilWhole(true);
    square(0).rect().position = Vec3{0, 0, 0};
    host_->present(*engine_);  // no renderer yet: nothing to paint with
    host_->askPicturesInView(*engine_);
    EXPECT_EQ(helpers_->asked.size(), 1u) << "the square in view, and only it";
    ASSERT_TRUE(host_->openRenderer(error_)) << error_;
    frame();
    EXPECT_FALSE(host_->framePresented()) << "held for the square the helpers draw";
    EXPECT_EQ(helpers_->dropped, 0);
    helpers_->releaseAll();
    frame();
    EXPECT_TRUE(host_->framePresented());
    host_->holdFramesUntilWhole(false);
    EXPECT_EQ(shoot(), (Rgba{kHelperGrey, kHelperGrey, kHelperGrey, 255}));
}

TEST_F(SvgHelpersTest, WithoutHelpersEveryPictureIsDrawnHereAndNoFrameIsHeld) {
    helpers_->rooms = -1;
    host_->holdFramesUntilWhole(true);
    square(0).rect().position = Vec3{0, 0, 0};
    frame();
    EXPECT_TRUE(host_->framePresented());
    EXPECT_TRUE(helpers_->order.empty());
    EXPECT_EQ(shoot(), (Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace wr
