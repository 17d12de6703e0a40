// The drawing helpers' module (witchroom-draw.wasm): nanosvg on its own, for the page's
// workers (web/witchroom-page.js), which draw the game's SVG pictures beside its frames.
// It is built on its own, with no JavaScript of emscripten's, and is the same nanosvg
// as the game's (scripts/web-deps), so that a picture drawn here is the one the game
// would draw itself, byte for byte.

#include <wr_nanosvg_steps.h>

#include <cmath>
#include <cstdlib>

namespace {

// A picture drawn: its size, and its pixels, R, G, B, A a pixel, row by row.
struct Drawn {
    int width;
    int height;
    unsigned char* pixels;
};

}  // namespace

extern "C" {

// TEXT, an SVG (changed in place as nanosvg reads it), drawn as SDL_image draws one asked
// for W x H: pixels at 96 DPI, the largest scale at which the picture fits, its size
// rounded up. Null when it cannot be read or drawn.
__attribute__((used, visibility("default"))) Drawn* wr_draw_svg(char* text, int w, int h) {
    NSVGimage* image = nsvgParse(text, "px", 96.0f);
    if (!image) return nullptr;
    Drawn* drawn = nullptr;
    if (image->width > 0.0f && image->height > 0.0f && w > 0 && h > 0) {
        const float scale = std::fmin(float(w) / image->width, float(h) / image->height);
        const int pw = static_cast<int>(std::ceil(image->width * scale));
        const int ph = static_cast<int>(std::ceil(image->height * scale));
        NSVGrasterizer* rasteriser = nsvgCreateRasterizer();
        auto* pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(pw) * static_cast<size_t>(ph), 4));
        drawn = static_cast<Drawn*>(std::malloc(sizeof(Drawn)));
        if (rasteriser && pixels && drawn) {
            nsvgRasterize(rasteriser, image, 0.0f, 0.0f, scale, pixels, pw, ph, pw * 4);
            *drawn = Drawn{pw, ph, pixels};
        } else {
            std::free(pixels);
            std::free(drawn);
            drawn = nullptr;
        }
        if (rasteriser) nsvgDeleteRasterizer(rasteriser);
    }
    nsvgDelete(image);
    return drawn;
}

__attribute__((used, visibility("default"))) void wr_draw_svg_free(Drawn* drawn) {
    if (!drawn) return;
    std::free(drawn->pixels);
    std::free(drawn);
}

}  // extern "C"
