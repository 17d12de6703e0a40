#pragma once
// What the drawing tests share: a folder of sprites with a host and an engine over it, a
// square picture, a screen with nothing cut from its safe area, and the engine's frame
// drawn by the host into a PNG and read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/engine.h"
#include "engine/registry.h"
#include "hosts/sdl/sdl_host.h"
#include "scenefile/assets.h"
#include "sim/memory_services.h"

namespace wr::testing {

// An SVG of a 10 x 10 square all of one FILL ("#ff0000"), the drawing tests' picture.
inline std::string squareSvg(const std::string& fill) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
           R"(<rect width="10" height="10" fill=")" +
           fill + R"("/></svg>)";
}

inline ScreenInfo wholeScreen(int width, int height) {
    ScreenInfo screen;
    screen.width = width;
    screen.height = height;
    screen.safeArea = Rect{0, 0, float(width), float(height)};
    return screen;
}

// The frame as the host draws it, written to PNG and read back from it.
inline PixelImage shootPng(SdlHost& host, Engine& engine, const std::filesystem::path& png) {
    std::string error;
    EXPECT_TRUE(host.screenshot(engine, png.string(), error)) << error;
    PixelImage image;
    EXPECT_TRUE(readPng(png.string(), image, error)) << error;
    return image;
}

// The pixel in the middle of that frame (a clear one when it could not be shot).
inline Rgba shootMiddle(SdlHost& host, Engine& engine, const std::filesystem::path& png) {
    const PixelImage image = shootPng(host, engine, png);
    return image.width > 0 ? image.at(image.width / 2, image.height / 2) : Rgba{};
}

// A test over a folder of its own under the temp folder, with sprites/ in it, and the host
// and engine it makes over that folder: they go before the folder does.
class SpriteFolderTest : public ::testing::Test {
protected:
    // The folder NAME, this process's own, made anew with an empty sprites/.
    void makeFolder(const std::string& name) {
        folder_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        std::filesystem::create_directories(folder_ / "sprites");
    }
    void TearDown() override {
        engine_.reset();
        host_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::filesystem::path folder_;
    AssetCatalog assets_;
    MemoryHost memory_;
    Registry registry_;
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace wr::testing
