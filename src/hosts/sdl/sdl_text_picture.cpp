#include "hosts/sdl/sdl_text_picture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_text_layout.h"

namespace wr {

SdlSurfacePtr textPicture(SdlFonts& fonts, const TextPart& text, int pixels, int boxWidth, uint32_t rgb) {
    TTF_Font* font = fonts.font(pixels, text.bold);
    if (!font) return {};
    auto measure = [font](const std::string& run) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, run.c_str(), &w, &h);
        return w;
    };
    const SDL_Color color{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
    std::vector<SdlSurfacePtr> lines;
    int width = 0;
    for (const std::string& line : wrapText(text.value, boxWidth, measure, writtenIn(text.value))) {
        lines.emplace_back(line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), color));
        if (lines.back()) width = std::max(width, lines.back()->w);
    }
    // A line's picture can reach a pixel below the next line's top (low marks like "_"
    // do): the block is as tall as the lowest ink, not just the lines' pitches.
    const int lineSkip = TTF_FontLineSkip(font);
    const int skip = linePitch(lineSkip, pixels, text.lineSpacing);
    int height = lines.empty() ? 0 : skip * static_cast<int>(lines.size() - 1) + lineSkip;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]) height = std::max(height, static_cast<int>(i) * skip + lines[i]->h);
    if (width <= 0 || height <= 0) return {};
    SdlSurfacePtr block = newArgbSurface(width, height);
    if (!block) return {};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i]) continue;
        SDL_SetSurfaceBlendMode(lines[i].get(), SDL_BLENDMODE_NONE);
        SDL_Rect at{0, static_cast<int>(i) * skip, lines[i]->w, lines[i]->h};
        if (text.align == Align::Center) at.x = (width - at.w) / 2;
        if (text.align == Align::Right) at.x = width - at.w;
        SDL_BlitSurface(lines[i].get(), nullptr, block.get(), &at);
    }
    return block;
}

std::string textPictureSource(SdlFonts& fonts, const TextPart& text, int pixels, int boxWidth, uint32_t rgb) {
    if (fonts.identity().empty()) return {};
    // The first line names this way of drawing texts: a change to it (textPicture above)
    // changes the number, and no picture of the old way is read again.
    char setting[160];
    std::snprintf(setting, sizeof setting, "text picture 1\nsize %d bold %d rgb %06x box %d align %d spacing %.9g\n", pixels,
                  text.bold ? 1 : 0, static_cast<unsigned>(rgb), boxWidth, static_cast<int>(text.align),
                  static_cast<double>(text.lineSpacing));
    return setting + fonts.identity() + "\nline rules " + lineRulesVersion() + "\n" + text.value;
}

}  // namespace wr
