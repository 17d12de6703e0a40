// Screenshots: the painter drawing into a software renderer of its own, written as PNG,
// and PNGs read back for the tests and tools that check them.

#include <SDL.h>
#include <SDL_image.h>

#ifndef __EMSCRIPTEN__
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

#include <algorithm>

#include "platform/desktop/sdl_painter.h"

namespace wr {

namespace {

// Stateless deleters, so that the unique_ptr aliases below give each object back through SDL's own
// call; unique_ptr skips the call for a null pointer.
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

// The test suites take many screenshots and every timed start ends with one, so they are
// written for speed: zlib's fastest level and no row filter. On a 540 x 960 frame that
// took about 7 ms where SDL_image's default took 37, for a file about a fifth larger;
// the row filters and zlib's RLE cost more time than they saved in bytes.
constexpr int kZlibLevel = 1;
constexpr int kRowFilter = PNG_FILTER_NONE;
constexpr size_t kDeflateBuffer = 64 * 1024;

// libpng reports errors by jumping back to the setjmp below; its message is kept in
// the string given as the error pointer, and nothing is printed.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}
// stdio's own write, with the system's reason when it fails (a full disk, a closed pipe).
void writeToFile(png_structp png, png_bytep bytes, size_t length) {
    if (std::fwrite(bytes, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, std::strerror(errno));
}
void flushFile(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0) png_error(png, std::strerror(errno));
}

// Writes the ARGB8888 rows of SURFACE to FILE. Kept free of C++ objects, since a libpng
// error jumps straight out of the libpng calls and past any destructor.
bool encodePng(std::FILE* file, const SDL_Surface* surface, std::string& message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (!png) {
        message = "libpng cannot start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) message = "libpng cannot start";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, writeToFile, flushFile);
    png_set_compression_level(png, kZlibLevel);
    png_set_compression_buffer_size(png, kDeflateBuffer);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface->w), static_cast<png_uint_32>(surface->h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // An ARGB8888 pixel is one 32-bit word: B, G, R, A in memory on little-endian machines.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png_set_bgr(png);
#else
    png_set_swap_alpha(png);
#endif
    auto* row = static_cast<png_bytep>(surface->pixels);
    for (int y = 0; y < surface->h; ++y, row += surface->pitch) png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string message;
    bool written = encodePng(file, surface, message);
    // A full disk may only show when the last buffered bytes go out.
    if (written && std::fflush(file) != 0) {
        message = std::strerror(errno);
        written = false;
    }
    if (std::fclose(file) != 0 && written) {
        message = std::strerror(errno);
        written = false;
    }
    if (!written) error = "cannot write " + path + ": " + message;
    return written;
}

#endif

}  // namespace

struct SdlOffscreen::Impl {
    explicit Impl(SdlPaintResources& resources) : resources(resources) {}

    SdlPaintResources& resources;
    // Made again whenever the screen's size changes.
    SurfacePtr surface;
    // Members are destroyed in reverse order: the painter with its textures, then this renderer,
    // then the surface it draws into. Keep the declarations in this order.
    RendererPtr renderer;
    std::unique_ptr<SdlPainter> painter;
};

SdlOffscreen::SdlOffscreen(SdlPaintResources& resources) : impl_(std::make_unique<Impl>(resources)) {}

SdlOffscreen::~SdlOffscreen() = default;

bool SdlOffscreen::screenshot(Engine& engine, const std::string& pngPath, std::string& error) {
    const int w = std::max(1, engine.screen().width), h = std::max(1, engine.screen().height);
    Impl& s = *impl_;
    // The painter is made last, so a non-null one means surface and renderer exist too. After a
    // failure it stays null and the next call tries again.
    if (!s.painter || s.surface->w != w || s.surface->h != h) {
        // Same order as destruction: nothing may outlive what it draws with.
        s.painter.reset();
        s.renderer.reset();
        s.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (s.surface) {
            SDL_FillRect(s.surface.get(), nullptr, 0);
            s.renderer.reset(SDL_CreateSoftwareRenderer(s.surface.get()));
        }
        // Catches both failures: without a surface the renderer is still null from the reset
        // above.
        if (!s.renderer) {
            error = std::string("cannot make a picture to draw into: ") + SDL_GetError();
            return false;
        }
        s.painter = std::make_unique<SdlPainter>(s.renderer.get(), s.resources);
    }
    s.painter->paint(engine);
    // SDL may queue drawing commands; they must reach the surface before its pixels are read
    // directly.
    SDL_RenderFlush(s.renderer.get());
    return writePng(s.surface.get(), pngPath, error);
}

// On failure IMAGE is left as it was and ERROR says why.
bool readPng(const std::string& path, PixelImage& image, std::string& error) {
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    // RGBA32 means the bytes lie in the order r, g, b, a on any endianness, which the indexing
    // below relies on.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, in bytes, since they may be padded; the output is packed. At
        // width 3, pixel (2, 1) is read from byte pitch + 8 and stored at index 5.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) + static_cast<size_t>(x)] =
                Rgba{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    }
    return true;
}

}  // namespace wr
