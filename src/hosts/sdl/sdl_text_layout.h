#pragma once
// Line breaking of the game's labels, and a font measure for tools and tests that lay
// texts out as the painter does. ICU stays inside sdl_text_layout.cpp, SDL_ttf inside
// sdl_font_measure.cpp.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/translation.h"

namespace wr {

// The language a text is written in, as its characters tell: Japanese where it holds
// kana, kanji or full-width forms (a text not translated yet among them), else English.
// It chooses the line breaking rules: Japanese in their strict reading, English the root
// rules.
Language writtenIn(const std::string& text);

// Breaks TEXT into the lines drawn in a box MAXWIDTH pixels wide; MEASURE gives the
// pixel width of a run of text. Lines break where the Unicode line breaking rules allow,
// as phones break them; for Japanese in the strict reading: never before a closing mark,
// a small kana, the long vowel mark or a middle dot, never after an opening bracket.
// Never between a number and the unit that follows it, nor inside a dash or leader pair
// ("――", "……"). Latin words break at their spaces, which vanish at the break. "\n"
// always breaks. A run that cannot fit a line by itself breaks between characters, but
// not where a line may not start or end. MAXWIDTH 0 or less: break at "\n" only.
using TextMeasure = std::function<int(const std::string&)>;
std::vector<std::string> wrapText(const std::string& text, int maxWidth, const TextMeasure& measure,
                                  Language language = Language::Japanese);

// Opens the line rules of LANGUAGE now, ahead of the first text that needs them (a text
// that fits its box whole needs none): their first opening reads ICU's data and builds
// the rules, which a page does when it is idle rather than in a frame.
void prepareLineRules(Language language);
// Which line rules those are (ICU's version): a text kept as a picture names it.
const char* lineRulesVersion();

// The distance in pixels from one line's top to the next in a label of text PIXELS high:
// SPACING times that where the label sets one (TextPart::lineSpacing), else the font's own
// LINESKIP. A block of N lines is (N - 1) pitches and one line skip high.
inline int linePitch(int lineSkip, int pixels, float spacing) {
    return spacing > 0 ? static_cast<int>(static_cast<float>(pixels) * spacing + 0.5f) : lineSkip;
}

// A font file opened at a pixel size, measuring runs as the painter draws them.
class FontMeasure {
public:
    // Null with ERROR set when the file cannot be opened. BOLD: drawn in a bold style
    // (for a font file that has no bold face of its own).
    static std::unique_ptr<FontMeasure> open(const std::string& path, int pixels, bool bold, std::string& error);
    ~FontMeasure();
    FontMeasure(const FontMeasure&) = delete;
    FontMeasure& operator=(const FontMeasure&) = delete;

    int width(const std::string& run) const;
    // The distance from one line's top to the next one's.
    int lineSkip() const;

private:
    struct Font;
    explicit FontMeasure(std::unique_ptr<Font> font);
    std::unique_ptr<Font> font_;
};

}  // namespace wr
