// Measuring runs of text with a font file, as the painter draws them: for the tools and
// tests that lay texts out, in the desktop build and the browser's alike.

#include <SDL_ttf.h>

#include "hosts/sdl/sdl_fonts.h"
#include "hosts/sdl/sdl_text_layout.h"

namespace wr {

struct FontMeasure::Font {
    TTF_Font* font = nullptr;
    bool ttfStarted = false;
    ~Font() {
        if (font) TTF_CloseFont(font);
        if (ttfStarted) TTF_Quit();
    }
};

FontMeasure::FontMeasure(std::unique_ptr<Font> font) : font_(std::move(font)) {}
FontMeasure::~FontMeasure() = default;

std::unique_ptr<FontMeasure> FontMeasure::open(const std::string& path, int pixels, bool bold, std::string& error) {
    auto font = std::make_unique<Font>();
    if (TTF_Init() != 0) {
        error = std::string("no text rendering (") + TTF_GetError() + ")";
        return nullptr;
    }
    font->ttfStarted = true;
    font->font = TTF_OpenFont(path.c_str(), pixels);
    if (!font->font) {
        error = "font " + path + " cannot be opened (" + TTF_GetError() + ")";
        return nullptr;
    }
    TTF_SetFontHinting(font->font, SdlFonts::kHinting);
    if (bold) TTF_SetFontStyle(font->font, TTF_STYLE_BOLD);
    return std::unique_ptr<FontMeasure>(new FontMeasure(std::move(font)));
}

int FontMeasure::width(const std::string& run) const {
    int w = 0, h = 0;
    TTF_SizeUTF8(font_->font, run.c_str(), &w, &h);
    return w;
}

int FontMeasure::lineSkip() const { return TTF_FontLineSkip(font_->font); }

}  // namespace wr
