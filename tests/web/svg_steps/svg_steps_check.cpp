// The browser's pictures drawn in steps (scripts/web-deps-nanosvg.c, through
// sdl_sprite_raster.cpp), checked in node against SDL_image's own drawing of the same SVGs:
// svg_steps.test.mjs runs it over every SVG of the game.
//
//   svg-steps-check ASSETS   prints one line per fault and "checked N pictures"; exits 1 on a fault
//
// For each SVG, at its own size and at a small one:
// - nanosvg in steps of 1, 7 and 64 rows, and in one, gives SDL_image's bytes exactly
//   (IMG_LoadSizedSVG_RW: the nanosvg inside SDL_image, whole);
// - the sprite raster's picture drawn ahead over many short frames is the one it draws
//   whole, and one half done when a frame needs it in view is finished at once, whole;
// - the picture drawn as bands of rows, one at a time (as the drawing helpers share a large
//   one), put together gives SDL_image's bytes too.
#include <SDL.h>
#include <SDL_image.h>

#include <wr_nanosvg_steps.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>

#include "base/file_bytes.h"
#include "hosts/sdl/sdl_sprite_raster.h"
#include "scenefile/assets.h"
#include "sim/memory_services.h"

namespace {

int faults = 0;

void fault(const std::string& what) {
    std::cout << "fault: " << what << "\n";
    ++faults;
}

bool sameBytes(const SDL_Surface* a, const SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                        static_cast<const char*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
            return false;
    return true;
}

std::string sized(const std::string& name, int w, int h) {
    return name + " at " + std::to_string(w) + "x" + std::to_string(h);
}

// nanosvg in steps of ROWS rows against SDL_image at W x H (its own scale: the largest that fits).
void checkSteps(const std::string& name, const std::string& svg, int w, int h) {
    SDL_RWops* file = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    wr::SdlSurfacePtr whole(IMG_LoadSizedSVG_RW(file, w, h));
    SDL_RWclose(file);
    if (!whole) return fault(sized(name, w, h) + ": SDL_image cannot draw it");
    for (int rows : {1, 7, 64, 1 << 30}) {
        std::string text = svg;
        NSVGimage* image = nsvgParse(text.data(), "px", 96.0f);
        if (!image) return fault(name + ": nanosvg cannot parse it");
        const float scale = std::min(float(w) / image->width, float(h) / image->height);
        wr::SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, whole->w, whole->h, 32, whole->format->format));
        WRsvgSteps* steps = wrSvgStepsBegin(image, scale, static_cast<unsigned char*>(out->pixels), out->w, out->h, out->pitch);
        int calls = 0;
        while (!wrSvgStepsRun(steps, rows)) ++calls;
        wrSvgStepsEnd(steps);
        nsvgDelete(image);
        if (!sameBytes(out.get(), whole.get()))
            fault(sized(name, w, h) + ": drawn in steps of " + std::to_string(rows) + " rows (" + std::to_string(calls) +
                  " calls), its pixels differ from SDL_image's");
    }
}

// nanosvg in BANDS bands of rows, each drawn on its own, against SDL_image at W x H.
void checkBands(const std::string& name, const std::string& svg, int w, int h, int bands) {
    SDL_RWops* file = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    wr::SdlSurfacePtr whole(IMG_LoadSizedSVG_RW(file, w, h));
    SDL_RWclose(file);
    if (!whole) return fault(sized(name, w, h) + ": SDL_image cannot draw it");
    wr::SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, whole->w, whole->h, 32, whole->format->format));
    for (int band = 0; band < bands; ++band) {
        const int y0 = whole->h * band / bands, y1 = whole->h * (band + 1) / bands;
        if (y0 >= y1) continue;
        std::string text = svg;  // each band parses its own copy, as each helper does
        NSVGimage* image = nsvgParse(text.data(), "px", 96.0f);
        if (!image) return fault(name + ": nanosvg cannot parse it");
        const float scale = std::min(float(w) / image->width, float(h) / image->height);
        if (!wrSvgDrawRows(image, scale, static_cast<unsigned char*>(out->pixels) + y0 * out->pitch, out->w, out->h,
                           out->pitch, y0, y1))
            fault(sized(name, w, h) + ": rows " + std::to_string(y0) + " to " + std::to_string(y1) + " not drawn");
        nsvgDelete(image);
    }
    if (!sameBytes(out.get(), whole.get()))
        fault(sized(name, w, h) + ": drawn in " + std::to_string(bands) + " bands, its pixels differ from SDL_image's");
}

// The sprite raster's own ways: drawn ahead a little a frame, and finished whole in view.
void checkRaster(wr::SdlSpriteRaster& raster, const std::string& name, int w, int h) {
    wr::SdlSpriteRaster::Sprite* sprite = raster.sprite(name);
    if (!sprite) return fault(name + ": no sprite");
    wr::SdlSurfacePtr own = raster.rasterise(*sprite, w, h);
    if (!own) return fault(sized(name, w, h) + ": not drawn");
    wr::SdlSurfacePtr whole(SDL_ConvertSurfaceFormat(own.get(), own->format->format, 0));  // a copy of its own

    // Frames that each leave time for one look at the clock.
    bool done = false;
    wr::SdlSurfacePtr ahead;
    int frames = 0;
    for (; !done && frames < 100000; ++frames) {
        int looks = 0;
        ahead = raster.rasteriseAhead(*sprite, w, h, [&] { return looks++ < 1; }, done);
    }
    if (!sameBytes(ahead.get(), whole.get()))
        fault(sized(name, w, h) + ": drawn ahead over " + std::to_string(frames) + " frames, it differs from it drawn whole");

    // Half done, then asked for in view: rasterise finishes it at once.
    int looks = 0;
    ahead = raster.rasteriseAhead(*sprite, w, h, [&] { return looks++ < 2; }, done);
    if (done) return;  // too small to be underway: one step drew it
    if (!raster.underway(sprite, w, h)) fault(sized(name, w, h) + ": begun ahead, it is not underway");
    wr::SdlSurfacePtr shown = raster.rasterise(*sprite, w, h);
    if (!sameBytes(shown.get(), whole.get())) fault(sized(name, w, h) + ": finished in view, it differs from it drawn whole");
    if (raster.underway(sprite, w, h)) fault(sized(name, w, h) + ": finished in view, it is still underway");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: svg-steps-check ASSETS\n";
        return 2;
    }
    wr::MemoryLog log;
    const wr::AssetCatalog catalog = wr::AssetCatalog::scan(argv[1]);
    wr::SdlSpriteRaster raster(catalog, log);
    int checked = 0;
    for (const auto& [name, path] : catalog.sprites()) {
        if (path.extension() != ".svg") continue;
        const std::optional<std::string> svg = wr::readWholeFile(path);
        wr::SdlSpriteRaster::Sprite* sprite = raster.sprite(name);
        if (!svg || !sprite) {
            fault(name + ": cannot be read");
            continue;
        }
        // Its own size, and a small one of other proportions than its own.
        checkSteps(name, *svg, sprite->width, sprite->height);
        checkSteps(name, *svg, std::max(1, sprite->width / 3), std::max(1, sprite->height / 5));
        for (int bands : {2, 3, 7}) checkBands(name, *svg, sprite->width, sprite->height, bands);
        checkRaster(raster, name, sprite->width, sprite->height);
        checkRaster(raster, name, std::max(1, sprite->width / 3), std::max(1, sprite->height / 5));
        ++checked;
    }
    std::cout << "checked " << checked << " pictures\n";
    return faults == 0 && checked > 0 ? 0 : 1;
}
