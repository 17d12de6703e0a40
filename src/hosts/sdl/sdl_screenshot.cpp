// Screenshots: the painter drawing into a software renderer of its own, written as PNG,
// and PNGs read back for the tests and tools that check them.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "hosts/sdl/sdl_painter.h"
#ifndef __EMSCRIPTEN__
#include "hosts/sdl/png_file.h"
#endif

namespace wr {

namespace {

// SDL's own free functions run through unique_ptr, so an early return anywhere below releases what
// was already made.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

#ifdef __EMSCRIPTEN__

// The browser build has no libpng of its own; SDL_image's writer serves its few screenshots.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    if (IMG_SavePNG(surface, path.c_str()) == 0) return true;
    error = "cannot write " + path + ": " + IMG_GetError();
    return false;
}

#else

bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    // The bytes go over as they lie in memory, so the surface has to be ARGB8888, as screenshot
    // makes it; the pitch goes along because rows may be padded.
    return writeArgbPng(path, surface->pixels, surface->w, surface->h, surface->pitch, error);
}

#endif

}  // namespace

struct SdlOffscreen::Impl {
    explicit Impl(SdlPaintResources& resources) : resources(resources) {}

    SdlPaintResources& resources;
    // Made again whenever the screen's size changes.
    SurfacePtr surface;
    // Members are destroyed in reverse order: the painter with its textures, then this renderer,
    // then the surface it draws into. Keep them declared in this order.
    RendererPtr renderer;
    std::unique_ptr<SdlPainter> painter;
};

SdlOffscreen::SdlOffscreen(SdlPaintResources& resources) : impl_(std::make_unique<Impl>(resources)) {}

SdlOffscreen::~SdlOffscreen() = default;

bool SdlOffscreen::screenshot(Engine& engine, const std::string& pngPath, std::string& error) {
    // An empty screen still gives a picture of 1 x 1, as SDL cannot draw into one without pixels.
    const int w = std::max(1, engine.screen().width), h = std::max(1, engine.screen().height);
    Impl& s = *impl_;
    // The painter is made last, so having one means the surface and renderer exist too. After a
    // failure it is null and the next call starts afresh; at an unchanged size all three are
    // reused, textures included.
    if (!s.painter || s.surface->w != w || s.surface->h != h) {
        s.painter.reset();
        s.renderer.reset();
        // SDL clears a new surface's pixels.
        s.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (s.surface) s.renderer.reset(SDL_CreateSoftwareRenderer(s.surface.get()));
        // Catches both failures: without a surface the renderer stays null from the reset above.
        if (!s.renderer) {
            error = std::string("cannot make a picture to draw into: ") + SDL_GetError();
            return false;
        }
        s.painter = std::make_unique<SdlPainter>(s.renderer.get(), s.resources);
    }
    s.painter->paint(engine);
    // SDL queues draw commands; until they are flushed the surface may lack some of them.
    SDL_RenderFlush(s.renderer.get());
    return writePng(s.surface.get(), pngPath, error);
}

bool readPng(const std::string& path, PixelImage& image, std::string& error) {
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    // RGBA32 names the byte order in memory, red first on any machine, which the indexing below
    // relies on.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        // Source rows are stepped by pitch, while the target is unpadded: at width 3, pixel (2, 1)
        // is read from byte pitch + 8 and stored at index 5.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) + static_cast<size_t>(x)] =
                Rgba{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    }
    return true;
}

}  // namespace wr
