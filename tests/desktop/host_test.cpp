// The desktop host without a display: a small scene built in code is drawn into a
// PNG, which is read back and checked where each thing should and should not be.
//
// The screen is 375 x 750 pixels, so the canvas is 750 layout units across and one
// layout unit is half a pixel; the helpers below take screen pixels (origin top-left).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <unistd.h>

#include "hosts/sdl/png_file.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_sprite_raster.h"
#include "hosts/sdl/svg_tag.h"
#include "sim/memory_services.h"

#include "../support/host_shots.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 375, kHeight = 750;

struct PixelBox {
    int x, y, w, h;
};

// Places OBJECT (a child of the root) at a screen-pixel box.
void place(Object& object, PixelBox box) {
    object.rect().anchorMin = object.rect().anchorMax = object.rect().pivot = Vec2{0, 0};
    object.rect().position = Vec3{float(box.x) * 2, float(kHeight - box.y - box.h) * 2, 0};
    object.rect().size = Vec2{float(box.w) * 2, float(box.h) * 2};
}

// Fills the parent, grown by GROW pixels on every side and moved right by SHIFT pixels.
void fillParent(Object& object, int grow, int shift = 0) {
    object.rect().anchorMin = Vec2{0, 0};
    object.rect().anchorMax = Vec2{1, 1};
    object.rect().position = Vec3{float(shift) * 2, 0, 0};
    object.rect().size = Vec2{float(grow) * 4, float(grow) * 4};
}

Object& rectangle(Scene& scene, const char* name, Color tint, Object* parent = nullptr) {
    Object& o = scene.create(name, parent);
    o.image().emplace();
    o.image()->tint = tint;
    return o;
}

Object& label(Scene& scene, const char* name, const std::string& text, PixelBox box, Align align = Align::Center) {
    Object& o = scene.create(name);
    place(o, box);
    o.text().emplace();
    o.text()->value = text;
    o.text()->size = 48;  // 24 pixels
    o.text()->color = Color{1, 1, 1, 1};
    o.text()->align = align;
    return o;
}

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kYellow{1, 1, 0, 1}, kMagenta{1, 0, 1, 1},
    kOrange{1, 0.5f, 0, 1}, kCyan{0, 1, 1, 1};

bool sameColour(Rgba got, Rgba want, int tolerance = 3) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

Rgba rgb(Color c) {
    return Rgba{uint8_t(c.r * 255 + 0.5f), uint8_t(c.g * 255 + 0.5f), uint8_t(c.b * 255 + 0.5f), 255};
}

class HostTest : public testing::SpriteFolderTest {
protected:
    void SetUp() override {
        makeFolder("wr_host_test");
        // A plain white square: the tint alone decides its colour.
        std::ofstream(folder_ / "sprites" / "white_square.svg") << testing::squareSvg("#ffffff");
        assets_ = AssetCatalog::scan(folder_);
        HostOptions options;
        options.headless = true;
        options.width = kWidth;
        options.height = kHeight;
        std::string error;
        host_ = SdlHost::create(options, assets_, memory_.log, error);
        ASSERT_TRUE(host_) << error;
        engine_ = std::make_unique<Engine>(registry_, memory_.services());
        engine_->setScreen(testing::wholeScreen(kWidth, kHeight));
    }

    PixelImage shoot() {
        return testing::shootPng(*host_, *engine_, folder_ / "shot.png");
    }

    int brightPixels(const PixelImage& image, PixelBox box) {
        int n = 0;
        for (int y = std::max(0, box.y); y < std::min(image.height, box.y + box.h); ++y)
            for (int x = std::max(0, box.x); x < std::min(image.width, box.x + box.w); ++x)
                n += image.at(x, y).r > 128 && image.at(x, y).g > 128 && image.at(x, y).b > 128;
        return n;
    }
};

TEST_F(HostTest, AnEmptySceneIsTheDarkBackgroundEverywhere) {
    engine_->setScene(std::make_unique<Scene>("Empty"));
    const PixelImage image = shoot();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const Rgba background = image.at(0, 0);
    EXPECT_LT(background.r + background.g + background.b, 120);
    for (const Rgba& p : image.pixels) ASSERT_EQ(p, background);
}

TEST_F(HostTest, DrawsEachPartWhereItBelongsAndNothingElse) {
    auto built = std::make_unique<Scene>("Shapes");
    Scene& s = *built;

    Object& stretched = rectangle(s, "Stretched", kGreen);
    stretched.image()->sprite = Sprite{"white_square"};
    place(stretched, {20, 20, 100, 50});

    Object& fitted = rectangle(s, "Fitted", kRed);
    fitted.image()->sprite = Sprite{"white_square"};
    fitted.image()->preserveAspect = true;
    place(fitted, {150, 20, 100, 50});  // the square fits in x 175..225

    place(rectangle(s, "Veil", Color{0, 0, 1, 0.5f}), {20, 100, 100, 50});

    // A clipping window inside a clipping window: only their overlap x 70..120 shows.
    Object& outer = s.create("Outer");
    outer.setClipsChildren(true);
    place(outer, {20, 420, 100, 100});
    Object& inner = s.create("Inner", &outer);
    inner.setClipsChildren(true);
    fillParent(inner, 0, 50);
    fillParent(rectangle(s, "Wallpaper", kYellow, &inner), 200);

    Object& hidden = rectangle(s, "Hidden", kMagenta);
    place(hidden, {250, 20, 50, 50});
    hidden.setShown(false);
    Object& hiddenParent = s.create("HiddenParent");
    place(hiddenParent, {250, 100, 50, 50});
    hiddenParent.setShown(false);
    fillParent(rectangle(s, "ShownChild", kMagenta, &hiddenParent), 0);

    Object& unknown = rectangle(s, "Unknown", kRed);
    unknown.image()->sprite = Sprite{"no_such_sprite"};
    place(unknown, {250, 600, 50, 50});

    place(rectangle(s, "Under", kOrange), {150, 420, 100, 100});
    Object& over = rectangle(s, "Over", kCyan);
    place(over, {200, 470, 100, 100});

    // Three lines in a box two characters wide: 魔女 / の部 / 屋.
    label(s, "Title", "魔女の部屋", {250, 250, 60, 100});

    engine_->setScene(std::move(built));
    engine_->keepAcrossScenes(over);  // the survivors draw over the scene, whatever its order

    PixelImage image = shoot();
    const Rgba background = image.at(0, 0);
    struct Probe {
        const char* what;
        int x, y;
        Rgba want;
    };
    const Probe probes[] = {
        {"stretched sprite, middle", 70, 45, rgb(kGreen)},
        {"stretched sprite, near a corner", 22, 22, rgb(kGreen)},
        {"stretched sprite, far corner", 117, 67, rgb(kGreen)},
        {"left of the stretched sprite", 15, 45, background},
        {"fitted sprite, middle", 200, 45, rgb(kRed)},
        {"fitted sprite's box, outside the square", 160, 45, background},
        {"half-transparent veil", 70, 125,
         Rgba{uint8_t(background.r / 2), uint8_t(background.g / 2), uint8_t((background.b + 255) / 2), 255}},
        {"inside both clips", 95, 470, rgb(kYellow)},
        {"inside the outer clip only", 45, 470, background},
        {"inside the inner clip only", 140, 470, background},
        {"above both clips", 95, 410, background},
        {"hidden object", 275, 45, background},
        {"shown child of a hidden parent", 275, 125, background},
        {"unknown sprite", 275, 625, background},
        {"scene object", 170, 440, rgb(kOrange)},
        {"survivor over the scene", 220, 490, rgb(kCyan)},
        {"survivor alone", 280, 550, rgb(kCyan)},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(sameColour(image.at(p.x, p.y), p.want, 4))
            << p.what << " at " << p.x << "," << p.y << ": got " << int(image.at(p.x, p.y).r) << ","
            << int(image.at(p.x, p.y).g) << "," << int(image.at(p.x, p.y).b);

    // The wrapped label: ink on its first and last line, none beside its box.
    EXPECT_GT(brightPixels(image, {250, 250, 60, 35}), 20);
    EXPECT_GT(brightPixels(image, {250, 315, 60, 35}), 20);
    EXPECT_EQ(brightPixels(image, {200, 240, 50, 120}), 0);
    EXPECT_EQ(brightPixels(image, {310, 240, 50, 120}), 0);

    // The missing sprite is reported once, however often it is drawn.
    shoot();
    const auto& lines = memory_.log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("no_such_sprite") != std::string::npos; }),
              1);
}

TEST_F(HostTest, LabelsAlignInTheirBox) {
    struct Case {
        Align align;
        PixelBox inked, empty;
    };
    const Case cases[] = {
        {Align::Left, {20, 300, 100, 60}, {220, 300, 135, 60}},
        {Align::Center, {140, 300, 95, 60}, {20, 300, 80, 60}},
        {Align::Right, {255, 300, 100, 60}, {20, 300, 135, 60}},
    };
    for (const Case& c : cases) {
        auto built = std::make_unique<Scene>("Label");
        label(*built, "Word", "扉", {20, 300, 335, 60}, c.align);
        engine_->setScene(std::move(built));
        const PixelImage image = shoot();
        EXPECT_GT(brightPixels(image, c.inked), 20) << int(c.align);
        EXPECT_EQ(brightPixels(image, c.empty), 0) << int(c.align);
        // Centred vertically: no ink in the box's top and bottom fifth.
        EXPECT_EQ(brightPixels(image, {20, 300, 335, 12}), 0) << int(c.align);
        EXPECT_EQ(brightPixels(image, {20, 348, 335, 12}), 0) << int(c.align);
    }
}

TEST_F(HostTest, LayoutFarOffTheScreenOrNoNumberAtAllDrawsWhatItCovers) {
    auto built = std::make_unique<Scene>("Far");
    // Far larger than any screen, centred on it: it covers everything.
    Object& huge = rectangle(*built, "Huge", kRed);
    huge.rect().size = Vec2{1e20f, 1e20f};
    // Wholly off the screen, far to the left.
    place(rectangle(*built, "Gone", kYellow), {0, 0, 375, 750});
    built->all("Gone").front()->rect().position.x = -3e30f;
    // Endless in size: no number to draw it by, nor its children.
    Object& endless = rectangle(*built, "Endless", kCyan);
    endless.rect().size = Vec2{std::numeric_limits<float>::infinity(), 10};
    fillParent(rectangle(*built, "EndlessChild", kMagenta, &endless), 0);
    place(rectangle(*built, "Box", kGreen), {100, 200, 50, 50});
    engine_->setScene(std::move(built));
    const PixelImage image = shoot();
    EXPECT_TRUE(sameColour(image.at(5, 5), rgb(kRed)));
    EXPECT_TRUE(sameColour(image.at(370, 745), rgb(kRed)));
    EXPECT_TRUE(sameColour(image.at(125, 225), rgb(kGreen)));
    EXPECT_TRUE(sameColour(image.at(187, 375), rgb(kRed)));
}

// The font's line picture is a pixel taller than its line skip, and an underscore's
// ink lies wholly in that last row at this size.
TEST_F(HostTest, UnderscoresOnTheLastLineAreNotCutOff) {
    auto built = std::make_unique<Scene>("Label");
    label(*built, "Name", "___", {20, 300, 335, 60});
    engine_->setScene(std::move(built));
    EXPECT_GT(brightPixels(shoot(), {20, 300, 335, 60}), 10);
}

// A screenshot that cannot be written says where and why, whether the file cannot be
// opened or the disk fills while it is written; the next one is written as usual.
TEST_F(HostTest, AScreenshotThatCannotBeWrittenIsAnErrorNamingThePath) {
    engine_->setScene(std::make_unique<Scene>("Empty"));
    const std::string missingFolder = (folder_ / "no such folder" / "shot.png").string();
    const std::string aFolder = (folder_ / "sprites").string();
    for (const std::string& path : {missingFolder, aFolder, std::string("/dev/full")}) {
        std::string error;
        EXPECT_FALSE(host_->screenshot(*engine_, path, error)) << path;
        const std::string prefix = "cannot write " + path + ": ";
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        EXPECT_GT(error.size(), prefix.size()) << error;
    }
    EXPECT_EQ(shoot().width, kWidth);
}

TEST_F(HostTest, HeadlessAudioIsSilentSaysSoOnceAndNeverFails) {
    host_->audio().playOneShot("item_get");
    host_->audio().playOneShot("item_get");
    host_->audio().playOneShot("door_open");
    EXPECT_EQ(host_->audio().played(), (std::vector<std::string>{"item_get", "item_get", "door_open"}));
    const auto& lines = memory_.log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("audio:", 0) == 0; }),
              1);
}

}  // namespace
}  // namespace wr

namespace wr {
namespace {

// With a sound device the one-shots reach it through SDL_mixer, which the host loads only
// then (a headless start never does). SDL's disk driver stands in for the device: what it
// is sent lands in a file, read until the sound shows in it.
TEST(WindowAudio, AOneShotReachesTheDevice) {
    const fs::path folder = fs::temp_directory_path() / ("wr_audio_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path device = folder / "device.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", device.c_str(), 1);
    const AssetCatalog assets = AssetCatalog::scan(WR_SOURCE_DIR "/assets");
    MemoryHost memory;
    bool sounded = false;
    {
        SdlAudio audio(true, assets, memory.log);
        ASSERT_FALSE(audio.silent()) << ::testing::PrintToString(memory.log.lines());
        audio.playOneShot("se_start");
        // The driver writes a buffer at a time as the device would play it, silence until
        // the sound is mixed in; what it adds is read as it comes.
        std::ifstream in(device, std::ios::binary);
        char samples[4096];
        for (int tries = 0; tries < 1000 && !sounded;) {
            in.read(samples, sizeof samples);
            const std::streamsize got = in.gcount();
            sounded = std::any_of(samples, samples + got, [](char c) { return c != 0; });
            if (in.eof()) {
                in.clear();
                ++tries;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_TRUE(sounded);
    EXPECT_EQ(memory.log.lines(), std::vector<std::string>{});
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Start-up reads each SVG's size from its tag instead of drawing it; for every sprite we
// ship that must be the size SDL_image draws it at.
// A screenshot file holds the ARGB words it was given, alpha and all, whatever the row
// pitch: read back by SDL_image, every pixel is the one written.
TEST(PngFile, ReadsBackAsWrittenWithItsAlphaAndAPaddedPitch) {
    const int width = 5, height = 3, pitch = 32;  // 12 bytes of padding a row
    std::vector<uint32_t> words(pitch / 4 * height, 0xdeadbeef);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[size_t(y * pitch / 4 + x)] = uint32_t(x * 50) << 24 | uint32_t(y * 100) << 16 | uint32_t(x * 7 + y) << 8 | 0xc3u;
    const std::string path = (fs::temp_directory_path() / ("wr-png-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(writeArgbPng(path, words.data(), width, height, pitch, error)) << error;
    PixelImage image;
    ASSERT_TRUE(readPng(path, image, error)) << error;
    fs::remove(path);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba expected{uint8_t(y * 100), uint8_t(x * 7 + y), 0xc3, uint8_t(x * 50)};
            EXPECT_EQ(image.at(x, y), expected) << x << "," << y;
        }
}

TEST(SvgSize, TheTagGivesTheDrawnSizeForEveryShippedSprite) {
    int read = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(WR_SOURCE_DIR "/assets/sprites")) {
        if (entry.path().extension() != ".svg") continue;
        auto tag = svgSizeFromTag(entry.path());
        if (!tag) continue;  // drawn once at start-up instead
        ++read;
        EXPECT_EQ(tag, svgSizeDrawn(entry.path())) << entry.path();
    }
    EXPECT_GT(read, 100);
}

}  // namespace
}  // namespace wr
