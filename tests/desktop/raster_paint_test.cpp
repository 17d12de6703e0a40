// The painter over the raster cache: a later start shows what the cache holds for the
// picture's content, never an entry of an older version of the file, and an entry that
// cannot be trusted is drawn again from the SVG with one line in the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>
#include <sstream>

#include <unistd.h>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/svg_tag.h"
#include "sim/memory_services.h"

#include "../support/host_shots.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 200, kHeight = 400;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RasterPaintTest : public testing::SpriteFolderTest {
protected:
    void SetUp() override {
        makeFolder("wr_raster_paint");
        writeSvg(testing::squareSvg("#ff0000"));
    }

    void writeSvg(const std::string& text) { std::ofstream(folder_ / "sprites" / "square.svg") << text; }
    fs::path cacheFolder() const { return folder_ / "raster-cache"; }

    // A start of the game: a new host and a scene of one picture over the whole screen, or
    // of what BUILD makes.
    void start(const std::function<void(Scene&)>& build = {}) {
        engine_.reset();
        host_.reset();
        assets_ = AssetCatalog::scan(folder_);
        HostOptions options;
        options.headless = true;
        options.width = kWidth;
        options.height = kHeight;
        options.rasterCache = cacheFolder().string();
        options.fontPath = font_.string();
        std::string error;
        host_ = SdlHost::create(options, assets_, log_, error);
        ASSERT_TRUE(host_) << error;
        engine_ = std::make_unique<Engine>(registry_, memory_.services());
        engine_->setScreen(testing::wholeScreen(kWidth, kHeight));
        auto scene = std::make_unique<Scene>("Picture");
        if (build) {
            build(*scene);
        } else {
            Object& o = wholeScreen(*scene, "Square");
            o.image().emplace();
            o.image()->sprite.name = "square";
        }
        engine_->setScene(std::move(scene));
        engine_->frame(1.0 / 60);
    }

    static Object& wholeScreen(Scene& scene, const char* name) {
        Object& o = scene.create(name);
        o.rect().anchorMin = Vec2{0, 0};
        o.rect().anchorMax = Vec2{1, 1};
        o.rect().position = Vec3{0, 0, 0};
        o.rect().size = Vec2{0, 0};
        return o;
    }

    Rgba shoot() { return testing::shootMiddle(*host_, *engine_, folder_ / "shot.png"); }

    // Swaps the one entry's pixels for green ones under the same key, so that a start that
    // shows green has read it.
    void turnTheEntryGreen() {
        ASSERT_EQ(entries().size(), 1u);
        unsigned long long hash = 0, bytes = 0;
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(entries()[0].filename().c_str(), "%llx-%llx-%dx%d", &hash, &bytes, &w, &h), 4);
        fs::remove(entries()[0]);
        RasterCache cache(std::make_unique<FolderRasterStorage>(cacheFolder()), log_);
        std::vector<unsigned char> green(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < green.size(); i += 4) {  // ARGB8888 as the machine stores it
            const uint32_t argb = 0xff00ff00u;
            std::memcpy(&green[i], &argb, 4);
        }
        cache.put(RasterKey{hash, bytes, w, h}, green.data(), green.size());
        cache.writePending();
    }

    std::vector<fs::path> entries() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (fs::directory_iterator it(cacheFolder(), ec), end; !ec && it != end; it.increment(ec))
            out.push_back(it->path());
        return out;
    }

    // Lines of the log this start, after the host's own.
    std::vector<std::string> cacheLines() const {
        std::vector<std::string> out;
        for (const auto& line : log_.lines())
            if (line.starts_with("raster cache:")) out.push_back(line);
        return out;
    }

    MemoryLog log_;
    fs::path font_;  // the UI font, where not the system's
};

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(RasterPaintTest, AStartShowsTheCachedPictureOfTheFileAsItIsNeverAnOlderOne) {
    start();
    EXPECT_EQ(shoot(), kRed);
    EXPECT_TRUE(entries().empty()) << "written in the idle time, not the frame's";
    host_->keepPictures();
    ASSERT_EQ(entries().size(), 1u);

    // The next start must show green, which proves the picture comes from the cache and
    // not the SVG.
    const std::string svg = readAll(folder_ / "sprites" / "square.svg");
    turnTheEntryGreen();
    start();
    EXPECT_EQ(shoot(), kGreen);

    // The file changes, its length even staying the same: the old entry is not used.
    writeSvg(testing::squareSvg("#0000ff"));
    ASSERT_EQ(readAll(folder_ / "sprites" / "square.svg").size(), svg.size());
    start();
    EXPECT_EQ(shoot(), kBlue);
    host_->keepPictures();
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_TRUE(cacheLines().empty());
}

// A text's picture is kept as the pictures from SVG are, and a later start reads it back
// rather than draw it, until anything it is drawn from changes.
TEST_F(RasterPaintTest, ATextIsKeptAsItsPictureUntilWhatItIsDrawnFromChanges) {
    font_ = folder_ / "ui.ttf";
    fs::copy_file("/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Regular.ttf", font_);
    TextPart text;
    text.value = "魔女";
    text.size = 60;
    text.color = Color{1, 1, 1, 1};
    const auto label = [&text](Scene& scene) { wholeScreen(scene, "Label").text() = text; };
    start(label);
    shoot();
    host_->keepPictures();
    turnTheEntryGreen();
    start(label);
    EXPECT_EQ(shoot(), kGreen);
    const TextPart kept = text;
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"another text", [&] { text.value = "部屋"; }},
        {"another colour", [&] { text.color = Color{1, 1, 0, 1}; }},
        {"another size", [&] { text.size = 50; }},
        {"bold", [&] { text.bold = true; }},
        {"another font in the file", [&] {
             fs::copy_file("/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Bold.ttf", font_,
                           fs::copy_options::overwrite_existing);
         }},
    };
    // The same font written again, its time of change another: still the same picture.
    fs::last_write_time(font_, fs::last_write_time(font_) + std::chrono::seconds(5));
    start(label);
    EXPECT_EQ(shoot(), kGreen);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        text = kept;
        c.change();
        start(label);
        EXPECT_NE(shoot(), kGreen) << "the old text's picture was shown";
    }
    EXPECT_TRUE(cacheLines().empty());
}

TEST_F(RasterPaintTest, AnEntryThatCannotBeTrustedIsDrawnAgainWithOneLine) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        const char* why;
    };
    const Case cases[] = {
        {"a byte of the pixels flipped", [](std::string& e) { e[e.size() / 2] ^= 0x40; }, "damaged"},
        {"cut in half", [](std::string& e) { e.resize(e.size() / 2); }, "truncated"},
        {"cut inside the header", [](std::string& e) { e.resize(20); }, "truncated"},
        {"a longer file", [](std::string& e) { e += "more"; }, "damaged"},
        {"of another version", [](std::string& e) { e[4] = 99; }, "version 99, not 2"},
        {"another kind of file", [](std::string& e) { e = "\x89PNG\r\n\x1a\n and so on"; }, "not a picture of this cache"},
        {"empty", [](std::string& e) { e.clear(); }, "not a picture of this cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cacheFolder());
        start();
        shoot();
        host_->keepPictures();
        ASSERT_EQ(entries().size(), 1u);
        const fs::path entry = entries()[0];
        std::string bytes = readAll(entry);
        c.spoil(bytes);
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;

        log_ = MemoryLog{};
        start();
        EXPECT_EQ(shoot(), kRed);
        EXPECT_EQ(cacheLines(), std::vector<std::string>{"raster cache: " + entry.filename().string() + " dropped (" +
                                                         c.why + "); the picture is drawn again"});
        // Drawn again and kept again: the start after reads it without a word.
        host_->keepPictures();
        log_ = MemoryLog{};
        start();
        EXPECT_EQ(shoot(), kRed);
        EXPECT_TRUE(cacheLines().empty());
        ASSERT_EQ(entries().size(), 1u);
        EXPECT_EQ(readAll(entries()[0]).size() > 44, true);
    }
}

TEST_F(RasterPaintTest, APictureOutOfSightWaitsAndTheFrameThatShowsItDrawsIt) {
    start();
    Object& square = *engine_->scene()->objects().front();
    square.rect().position = Vec3{float(kWidth) * 8, 0, 0};  // a screen and more to the right
    EXPECT_EQ(shoot(), (Rgba{20, 17, 28, 255}));
    host_->keepPictures();
    EXPECT_TRUE(entries().empty()) << "drawn although out of sight";
    square.rect().position = Vec3{0, 0, 0};
    EXPECT_EQ(shoot(), kRed);
}

TEST_F(RasterPaintTest, AFolderThatCannotBeWrittenStillDrawsEveryPicture) {
    std::ofstream(cacheFolder()) << "a file where the folder would be";
    start();
    EXPECT_EQ(shoot(), kRed);
    host_->keepPictures();
    start();
    EXPECT_EQ(shoot(), kRed);
    host_->keepPictures();
    EXPECT_EQ(cacheLines().size(), 2u) << "one line a start";  // the log lives across both starts here
}

// A square picture over a tall screen is drawn stretched to the screen itself: every
// part of it where it belongs, no band left empty, in the cache as drawn.
TEST_F(RasterPaintTest, APictureInOtherProportionsIsDrawnStretchedToItsBox) {
    writeSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
             R"(<rect width="5" height="10" fill="#ff0000"/><rect x="5" width="5" height="10" fill="#0000ff"/>)"
             R"(<rect y="7.5" width="10" height="2.5" fill="#00ff00"/></svg>)");
    for (int pass = 0; pass < 2; ++pass) {  // drawn from the SVG, then read from the cache
        start();
        const PixelImage image = testing::shootPng(*host_, *engine_, folder_ / "shot.png");
        ASSERT_EQ(image.width, kWidth);
        const int greenFrom = kHeight * 3 / 4;
        for (const auto& [x, y, colour] : std::vector<std::tuple<int, int, Rgba>>{
                 {2, 2, kRed}, {kWidth / 2 - 3, greenFrom - 3, kRed}, {kWidth / 2 + 3, 2, kBlue},
                 {kWidth - 3, greenFrom - 3, kBlue}, {2, greenFrom + 3, kGreen}, {kWidth - 3, kHeight - 3, kGreen}})
            EXPECT_EQ(image.at(x, y), colour) << "pass " << pass << " at " << x << "," << y;
        host_->keepPictures();
    }
    EXPECT_TRUE(cacheLines().empty());
}

// The <svg> tag made to draw at a size: width, height and preserveAspectRatio replaced,
// everything else as it was; without a viewBox there is nothing to stretch from.
TEST(SvgStretch, TheTagIsMadeToDrawAtTheSize) {
    struct Case {
        std::string svg;
        std::optional<std::string> tag;  // the <svg ...> tag expected, or nothing
    };
    const std::vector<Case> cases{
        {R"(<?xml version="1.0"?><svg xmlns="s" width="10" height="20" viewBox="0 0 10 20"><g/></svg>)",
         R"(<svg width="40" height="30" preserveAspectRatio="none" xmlns="s"   viewBox="0 0 10 20">)"},
        {"<svg\n viewBox='0 0 5 5'\tstroke-width=\"2\" preserveAspectRatio = 'xMidYMid meet'><g/></svg>",
         "<svg width=\"40\" height=\"30\" preserveAspectRatio=\"none\"\n viewBox='0 0 5 5'\tstroke-width=\"2\" >"},
        {R"(<svg xmlns="s" width="10" height="20"><g/></svg>)", std::nullopt},
        {R"(<svg xmlns="s" viewBox="0 0 1 1" width=10><g/></svg>)", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> out = svgStretchedTo(c.svg, 40, 30);
        ASSERT_EQ(out.has_value(), c.tag.has_value()) << c.svg;
        if (!out) continue;
        const size_t open = out->find("<svg"), close = out->find('>', open);
        EXPECT_EQ(out->substr(open, close + 1 - open), *c.tag) << c.svg;
        EXPECT_EQ(out->substr(0, open), c.svg.substr(0, c.svg.find("<svg")));
        EXPECT_EQ(out->substr(close), c.svg.substr(c.svg.find('>', c.svg.find("<svg")))) << "the drawing as it was";
    }
}

}  // namespace
}  // namespace wr
