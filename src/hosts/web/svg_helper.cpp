// The drawing helpers' module (witchroom-draw.wasm): nanosvg on its own, for the page's
// workers (web/witchroom-page.js), which draw the game's SVG pictures beside its frames.
// It is built on its own, with no JavaScript of emscripten's, and is the same nanosvg
// as the game's (scripts/web-deps), so that a picture drawn here is the one the game
// would draw itself, byte for byte.

#include <wr_nanosvg_steps.h>

#include <cmath>
#include <cstdlib>

namespace {

// A picture drawn, or a band of its rows: the whole picture's size, its pixels (R, G, B, A
// a pixel, row by row) from row Y0 to row Y1, not included.
struct Drawn {
    int width;
    int height;
    unsigned char* pixels;
    int y0;
    int y1;
};

}  // namespace

extern "C" {

// TEXT, an SVG (changed in place as nanosvg reads it), drawn as SDL_image draws one asked
// for W x H: pixels at 96 DPI, the largest scale at which the picture fits, its size
// rounded up; of BANDS bands of its rows, band BAND (helpers share a large picture so).
// Null when it cannot be read or drawn.
__attribute__((used, visibility("default"))) Drawn* wr_draw_svg(char* text, int w, int h, int band, int bands) {
    NSVGimage* image = nsvgParse(text, "px", 96.0f);
    if (!image) return nullptr;
    Drawn* drawn = nullptr;
    if (image->width > 0.0f && image->height > 0.0f && w > 0 && h > 0 && bands > 0 && band >= 0 && band < bands) {
        const float scale = std::fmin(float(w) / image->width, float(h) / image->height);
        const int pw = static_cast<int>(std::ceil(image->width * scale));
        const int ph = static_cast<int>(std::ceil(image->height * scale));
        const int y0 = static_cast<int>(static_cast<long long>(ph) * band / bands);
        const int y1 = static_cast<int>(static_cast<long long>(ph) * (band + 1) / bands);
        const size_t bytes = static_cast<size_t>(pw) * static_cast<size_t>(y1 - y0) * 4;
        auto* pixels = static_cast<unsigned char*>(std::calloc(bytes > 0 ? bytes : 1, 1));
        drawn = static_cast<Drawn*>(std::malloc(sizeof(Drawn)));
        bool done = pixels && drawn;
        if (done && bands == 1) {
            // Whole: nanosvg's own loop, the quicker.
            NSVGrasterizer* rasteriser = nsvgCreateRasterizer();
            if (rasteriser) nsvgRasterize(rasteriser, image, 0.0f, 0.0f, scale, pixels, pw, ph, pw * 4);
            else done = false;
            if (rasteriser) nsvgDeleteRasterizer(rasteriser);
        } else if (done && y1 > y0) {
            done = wrSvgDrawRows(image, scale, pixels, pw, ph, pw * 4, y0, y1) != 0;
        }
        if (done) {
            *drawn = Drawn{pw, ph, pixels, y0, y1};
        } else {
            std::free(pixels);
            std::free(drawn);
            drawn = nullptr;
        }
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
