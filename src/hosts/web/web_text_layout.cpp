// The browser build's line breaking while it has no libunibreak: Debian's source of
// that library could not be fetched for a WebAssembly build of it (see scripts/web-deps),
// so the web build takes this simpler layout, with the same interface as
// hosts/sdl/sdl_text_layout.cpp: Japanese breaks between any two characters,
// Latin only at spaces, and a line never opens with a closing mark (kinsoku). As soon as
// the library is in the web libraries' cache, cmake/web.cmake builds the shared layout
// instead and this file is not compiled.


#include <memory>
#include <string_view>

#include "hosts/sdl/sdl_text_layout.h"

namespace wr {


namespace {

// One UTF-8 character: its code point and its bytes. A stray byte counts as a character.
struct Glyph {
    char32_t code;
    std::string_view bytes;
};

std::vector<Glyph> glyphs(std::string_view text) {
    std::vector<Glyph> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size()) length = 1;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                length = 1;
                code = lead;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back({code, text.substr(i, length)});
        i += length;
    }
    return out;
}

bool isClosingMark(char32_t c) {
    return c == U'。' || c == U'、' || c == U'」' || c == U'）' || c == U'！' || c == U'？';
}

// Kana, kanji, full-width forms and CJK punctuation: a line may break before any of them.
bool breaksAnywhere(char32_t c) { return c >= 0x2E80; }

// The units that lines are made of: a Latin word, one Japanese character (with the
// closing marks that follow it), or a run of spaces.
struct Unit {
    enum Kind { Word, Wide, Space } kind;
    std::string text;
};

std::vector<Unit> units(std::string_view paragraph) {
    std::vector<Unit> out;
    for (const Glyph& g : glyphs(paragraph)) {
        const Unit::Kind last = out.empty() ? Unit::Space : out.back().kind;
        if (g.code == U' ') {
            if (!out.empty() && last == Unit::Space)
                out.back().text += g.bytes;
            else
                out.push_back({Unit::Space, std::string(g.bytes)});
        } else if (isClosingMark(g.code) && !out.empty() && last != Unit::Space) {
            out.back().text += g.bytes;
            out.back().kind = Unit::Wide;  // a Latin letter after the mark starts a new word
        } else if (breaksAnywhere(g.code)) {
            out.push_back({Unit::Wide, std::string(g.bytes)});
        } else if (!out.empty() && last == Unit::Word) {
            out.back().text += g.bytes;
        } else {
            out.push_back({Unit::Word, std::string(g.bytes)});
        }
    }
    return out;
}

void wrapParagraph(std::string_view paragraph, int maxWidth, const TextMeasure& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    std::string spaces;    // held back until a word follows, so that no line ends in spaces
    bool wrapped = false;  // the line continues the paragraph: it drops its leading spaces
    auto breakLine = [&] {
        lines.push_back(line);
        line.clear();
        spaces.clear();
        wrapped = true;
    };
    for (const Unit& unit : units(paragraph)) {
        if (unit.kind == Unit::Space) {
            if (!line.empty() || !wrapped) spaces += unit.text;
            continue;
        }
        if (maxWidth <= 0 || measure(line + spaces + unit.text) <= maxWidth) {
            line += spaces + unit.text;
            spaces.clear();
            continue;
        }
        if (!line.empty()) {
            breakLine();
            if (measure(unit.text) <= maxWidth) {
                line = unit.text;
                continue;
            }
        }
        // Wider than a whole line: break it between characters, keeping closing marks
        // on the line of the character they close even when that line overflows.
        spaces.clear();
        for (const Glyph& g : glyphs(unit.text)) {
            const std::string grown = line + std::string(g.bytes);
            if (line.empty() || isClosingMark(g.code) || measure(grown) <= maxWidth) {
                line = grown;
            } else {
                breakLine();
                line = std::string(g.bytes);
            }
        }
    }
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, int maxWidth, const TextMeasure& measure) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (true) {
        const size_t end = rest.find('\n');
        std::string_view paragraph = rest.substr(0, end);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        wrapParagraph(paragraph, maxWidth, measure, lines);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace wr
