#pragma once
// What the headless drawing tests share: a square picture, a screen with nothing cut from
// its safe area, and the engine's frame drawn by the host into a PNG and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "hosts/sdl/sdl_host.h"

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

}  // namespace wr::testing
