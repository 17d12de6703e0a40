#pragma once
// The scene painter over an SDL_Renderer: it draws the engine's scenes, keeps each
// sprite's picture at the size it is drawn (rasterised by sdl_sprite_raster.h) and each
// text as a texture, and knows nothing of windows, so that every host that has a
// renderer (a window's, a browser canvas's, a software one for screenshots) paints the
// same way. SDL itself stays in the .cpp files.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/services.h"
#include "raster/raster_cache.h"
#include "scenefile/assets.h"

struct SDL_Renderer;

namespace wr {

class SvgHelpers;

// Fonts and sprite files, shared by every painter of a host. SDL_image and SDL_ttf are
// started by the host before the first paint; without SDL_ttf texts are not drawn.
class SdlPaintResources {
public:
    // FONTPATH empty: the BIZ UD Gothic shipped with the system.
    SdlPaintResources(const AssetCatalog& assets, Log& log, const std::string& fontPath);
    ~SdlPaintResources();
    SdlPaintResources(const SdlPaintResources&) = delete;
    SdlPaintResources& operator=(const SdlPaintResources&) = delete;

    // Before TTF_Quit.
    void closeFonts();
    // The sprite files are read again when next drawn (a maker changed one). Every painter
    // over these resources must have forgotten its sprites first.
    void forgetSpriteFiles();

    // Pictures drawn from SVG are read from CACHE where it has them and put into it
    // where it has not; without one every picture is drawn.
    void useRasterCache(std::unique_ptr<RasterCache> cache);
    // The SVG pictures drawn ahead of need are drawn by HELPERS, several at once.
    void useSvgHelpers(std::unique_ptr<SvgHelpers> helpers);
    // Writes the pictures drawn since the last call into the cache while TIMELEFT says
    // there is time (null: all of them). For a host's idle time, never a frame's.
    void keepPictures(const std::function<bool()>& timeLeft = {});
    // Whether pictures wait to be written into the cache.
    bool hasPicturesToKeep() const;
    // Whether any picture is with the helpers (SdlHost::useSvgHelpers).
    bool picturesWithHelpers() const;

private:
    friend class SdlPainter;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws the engine's scenes with one renderer and keeps that renderer's textures.
class SdlPainter {
public:
    SdlPainter(SDL_Renderer* renderer, SdlPaintResources& resources);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Clears the renderer and draws the current scene, then the persistent one; the
    // caller presents.
    void paint(Engine& engine);
    // After a lost device the textures are gone; they are made again on the next paint.
    void forgetTextures();
    // Drops the sprites' pictures, the texts' stay: they are made again on the next paint.
    void forgetSprites();
    // A paint passes over the pictures that lie wholly out of sight; this draws them
    // ahead of need while TIMELEFT says there is time (null: all of them). For a host's
    // idle time: a frame that shows a part of one draws it if it is still missing.
    void prepareAhead(const std::function<bool()>& timeLeft = {});
    // Whether the last paint left pictures for prepareAhead that it has not drawn yet.
    bool hasWorkAhead() const;
    // While WAIT, a paint hands the pictures in view it has not drawn yet to the helpers
    // (drawing itself those no helper has room for) and leaves them out until they are
    // back: for a first frame, drawn by several at once and shown whole.
    void waitForHelpers(bool wait);
    // Whether the last paint drew every picture in view.
    bool paintedWhole() const;
    // The pictures in view of ENGINE on a screen of W x H pixels that are not drawn yet handed
    // to the helpers, as a waiting frame would; nothing is drawn (the renderer may be null).
    void askInView(Engine& engine, int w, int h);
    // Has the renderer link the shader programs a paint draws with, drawing once into a
    // pixel of its own (WebGL waits for each link the first time a frame uses it). Before
    // the first paint only: it flushes what is queued for the window.
    void linkPrograms();
    // Whether the last paint showed a picture a pixel off its size in place of one that has
    // been drawn since: the screen is to be painted again, changed or not.
    bool wantsRepaint() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A software renderer drawing into a picture of its own, of the engine's screen size:
// screenshots, and every picture of a headless run.
class SdlOffscreen {
public:
    explicit SdlOffscreen(SdlPaintResources& resources);
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    // Paints the current state and writes it as a PNG.
    bool screenshot(Engine& engine, const std::string& pngPath, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A picture read back from a PNG, for the tests and tools that check screenshots.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
struct PixelImage {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // row by row from the top-left
    Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};
bool readPng(const std::string& path, PixelImage& image, std::string& error);

}  // namespace wr
