// The start-up floor: what any program of this kind must do before its first picture is
// on disk. SDL with the dummy video driver, a 540 x 960 window and renderer, the UI
// font opened and one line of Japanese rendered, one SVG rasterised, one frame drawn
// and written as PNG, as fast as the game writes its own (the same writer). Nothing more.
// The SVG is drawn to fit the window, or to fit SIZE (WIDTHxHEIGHT pixels) where given:
// the title's backdrop at the window's size, or a small picture at its own.
//
//   wr_floor_start FONT SVG OUT.png [SIZE]

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/sdl/png_file.h"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "wr_floor_start: %s: %s\n", what, SDL_GetError());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: wr_floor_start FONT SVG OUT.png [SIZE]\n");
        return 2;
    }
    const int width = 540, height = 960;
    int pictureWidth = width, pictureHeight = height;
    if (argc == 5 && (std::sscanf(argv[4], "%dx%d", &pictureWidth, &pictureHeight) != 2 || pictureWidth <= 0 ||
                      pictureHeight <= 0 || pictureWidth > width || pictureHeight > height)) {
        std::fprintf(stderr, "wr_floor_start: SIZE is WIDTHxHEIGHT within %dx%d, not %s\n", width, height, argv[4]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL");
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return fail("window");
    if (TTF_Init() != 0) return fail("TTF");
    TTF_Font* font = TTF_OpenFont(argv[1], 40);
    if (!font) return fail("font");
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "魔女の部屋からの脱出", SDL_Color{242, 193, 78, 255});
    SDL_RWops* svgFile = SDL_RWFromFile(argv[2], "rb");
    SDL_Surface* picture = svgFile ? IMG_LoadSizedSVG_RW(svgFile, pictureWidth, pictureHeight) : nullptr;
    if (!line || !picture) return fail("text or picture");
    SDL_Texture* lineTexture = SDL_CreateTextureFromSurface(renderer, line);
    SDL_Texture* pictureTexture = SDL_CreateTextureFromSurface(renderer, picture);

    SDL_SetRenderDrawColor(renderer, 20, 17, 28, 255);
    SDL_RenderClear(renderer);
    SDL_Rect whole{(width - picture->w) / 2, (height - picture->h) / 2, picture->w, picture->h};
    SDL_RenderCopy(renderer, pictureTexture, nullptr, &whole);
    SDL_Rect text{(width - line->w) / 2, 200, line->w, line->h};
    SDL_RenderCopy(renderer, lineTexture, nullptr, &text);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!frame || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame->pixels, frame->pitch) != 0)
        return fail("read back");
    std::string error;
    if (!wr::writeArgbPng(argv[3], frame->pixels, frame->w, frame->h, frame->pitch, error)) {
        std::fprintf(stderr, "wr_floor_start: %s\n", error.c_str());
        return 2;
    }
    return 0;
}
