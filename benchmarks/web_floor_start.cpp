// The browser's start-up floor: what any SDL program in a phone's browser must do before
// the title's first frame is on the canvas. SDL's video on the page's canvas at the
// device's pixels, a WebGL renderer, the bold UI font opened and the game's name drawn in
// it, the title's backdrop rasterised from its SVG at the size the game draws it, one
// frame presented in the first animation frame. Nothing more: no scene file, no save, no
// raster cache, no sound. Built with the game's emscripten, libraries and link settings
// (cmake/web.cmake) and served by scripts/web-serve beside it; tests/web/bench.mjs
// times it against the game.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

namespace {

// The title's backdrop and name as the game lays them out: 750 layout units across.
constexpr float kLayoutWidth = 750, kBackdropHeight = 1334, kNameSize = 104;

SDL_Renderer* gRenderer = nullptr;
TTF_Font* gFont = nullptr;
int gWidth = 0, gHeight = 0;

EM_JS(void, floor_ready, (), { if (Module.floorReady) Module.floorReady(); });
EM_JS(void, floor_failed, (const char* what), { if (Module.floorFailed) Module.floorFailed(UTF8ToString(what)); });

void fail(const char* what) {
    floor_failed(what);
    emscripten_cancel_main_loop();
}

void firstFrame() {
    emscripten_cancel_main_loop();
    const float scale = float(gWidth) / kLayoutWidth;
    SDL_RWops* file = SDL_RWFromFile("/assets/title_room.svg", "rb");
    const int backdropHeight = int(kBackdropHeight * scale);
    SDL_Surface* backdrop = file ? IMG_LoadSizedSVG_RW(file, gWidth, backdropHeight) : nullptr;
    SDL_Surface* name = TTF_RenderUTF8_Blended(gFont, "魔女の部屋", SDL_Color{242, 193, 78, 255});
    if (!backdrop || !name) return fail("picture or text");
    SDL_Texture* backdropTexture = SDL_CreateTextureFromSurface(gRenderer, backdrop);
    SDL_Texture* nameTexture = SDL_CreateTextureFromSurface(gRenderer, name);
    SDL_SetRenderDrawColor(gRenderer, 43, 27, 74, 255);
    SDL_RenderClear(gRenderer);
    const SDL_Rect whole{0, (gHeight - backdrop->h) / 2, backdrop->w, backdrop->h};
    SDL_RenderCopy(gRenderer, backdropTexture, nullptr, &whole);
    const SDL_Rect line{(gWidth - name->w) / 2, gHeight / 8, name->w, name->h};
    SDL_RenderCopy(gRenderer, nameTexture, nullptr, &line);
    SDL_RenderPresent(gRenderer);
    floor_ready();
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL"), 2;
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(1, int(cssWidth)), std::max(1, int(cssHeight)),
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    gRenderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!gRenderer) return fail("renderer"), 2;
    SDL_GetRendererOutputSize(gRenderer, &gWidth, &gHeight);
    if (TTF_Init() != 0) return fail("TTF"), 2;
    gFont = TTF_OpenFont("/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Bold.ttf",
                         int(kNameSize * float(gWidth) / kLayoutWidth));
    if (!gFont) return fail("font"), 2;
    emscripten_set_main_loop(firstFrame, 0, 0);
    return 0;
}
