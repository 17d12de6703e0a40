// Line breaking for the game's labels. Where a line may break comes from the Unicode
// line breaking rules (libunibreak, asked for Japanese); two rules of Japanese
// typesetting go on top: small kana and the long vowel mark never open a line (the
// strict reading of the rules), and a number keeps the unit after it. What is ours is
// the fitting of those break opportunities into the box's width.

#include "hosts/sdl/sdl_text_layout.h"

#include <linebreak.h>
extern "C" {  // this header declares C functions without saying so
#include <linebreakdef.h>
}

#include <algorithm>
#include <span>
#include <string_view>

namespace wr {

namespace {

constexpr const char* kLanguage = "ja";

// The library's own table of line breaking classes, ranges sorted by code point.
std::span<const LineBreakProperties> classTable() {
    static const std::span<const LineBreakProperties> table = [] {
        size_t n = 0;
        while (lb_prop_default[n].prop != LBP_Undefined) ++n;
        return std::span<const LineBreakProperties>(lb_prop_default, n);
    }();
    return table;
}

LineBreakClass classOf(utf32_t c) {
    const auto table = classTable();
    const auto it = std::upper_bound(table.begin(), table.end(), c,
                                     [](utf32_t code, const LineBreakProperties& p) { return code < p.start; });
    if (it == table.begin() || std::prev(it)->end < c) return LBP_XX;
    return std::prev(it)->prop;
}

// Strict line breaking resolves the conditional Japanese starters (small kana, the long
// vowel mark) to non-starters. The library reads them as ideographs, so they reach it
// as a non-starter in their place.
constexpr utf32_t kNonStarter = U'ヽ';

utf32_t nextCharStrict(const void* text, size_t length, size_t* at) {
    const utf32_t c = lb_get_next_char_utf8(static_cast<const utf8_t*>(text), length, at);
    return c != EOS && classOf(c) == LBP_CJ ? kNonStarter : c;
}

// The code point whose last byte is at END (brks marks the bytes inside a character).
utf32_t charEndingAt(std::string_view text, const std::vector<char>& brks, size_t end) {
    size_t start = end;
    while (start > 0 && brks[start - 1] == LINEBREAK_INSIDEACHAR) --start;
    size_t at = start;
    return lb_get_next_char_utf8(reinterpret_cast<const utf8_t*>(text.data()), end + 1, &at);
}

utf32_t charStartingAt(std::string_view text, size_t start) {
    size_t at = start;
    return lb_get_next_char_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), &at);
}

// A number keeps the unit that follows it, with or without a space between: "10秒",
// "10 秒", "3つ".
void keepNumbersWithUnits(std::string_view text, std::vector<char>& brks) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (brks[i] != LINEBREAK_ALLOWBREAK) continue;
        size_t last = i;
        while (last > 0 && text[last] == ' ') --last;
        if (text[last] == ' ') continue;
        if (classOf(charEndingAt(text, brks, last)) == LBP_NU && classOf(charStartingAt(text, i + 1)) == LBP_ID)
            brks[i] = LINEBREAK_NOBREAK;
    }
}

// For each byte of TEXT: may a line break after it (LINEBREAK_* of the library).
std::vector<char> breakOpportunities(std::string_view text) {
    static const bool initialised = [] {
        init_linebreak();
        return true;
    }();
    (void)initialised;
    std::vector<char> brks(text.size());
    if (text.empty()) return brks;
    set_linebreaks(text.data(), text.size(), kLanguage, brks.data(), nextCharStrict);
    keepNumbersWithUnits(text, brks);
    return brks;
}

bool isHardBreak(utf32_t c) {
    const LineBreakClass k = classOf(c);
    return k == LBP_BK || k == LBP_CR || k == LBP_LF || k == LBP_NL;
}

bool mayCutBetween(utf32_t before, utf32_t after) {
    switch (classOf(after)) {
        case LBP_CL:
        case LBP_CP:
        case LBP_EX:
        case LBP_IS:
        case LBP_NS:
        case LBP_CJ:
            return false;
        default:
            return classOf(before) != LBP_OP;
    }
}

std::string_view withoutTrailingSpaces(std::string_view run) {
    while (!run.empty() && run.back() == ' ') run.remove_suffix(1);
    return run;
}

// Fills lines with the runs between break opportunities, each as far as the width allows.
class LineFitter {
public:
    LineFitter(int maxWidth, const TextMeasure& measure, std::vector<std::string>& lines)
        : maxWidth_(maxWidth), measure_(measure), lines_(lines) {}

    void add(std::string_view run, std::string_view text, const std::vector<char>& brks, size_t offset) {
        if (fits(line_ + std::string(run))) {
            line_ += run;
            return;
        }
        if (!withoutTrailingSpaces(line_).empty()) endLine();
        line_.clear();
        if (fits(std::string(run))) {
            line_ = run;
            return;
        }
        // Wider than a whole line: cut it between characters, though not after an opening
        // bracket nor before a mark that may not open a line; those let the line overflow.
        size_t start = 0;
        utf32_t previous = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            if (brks[offset + i] == LINEBREAK_INSIDEACHAR && i + 1 < run.size()) continue;
            const std::string_view character = text.substr(offset + start, i + 1 - start);
            const utf32_t c = charStartingAt(text, offset + start);
            start = i + 1;
            if (!withoutTrailingSpaces(line_).empty() && mayCutBetween(previous, c) &&
                !fits(line_ + std::string(character))) {
                endLine();
                line_.clear();
            }
            line_ += character;
            previous = c;
        }
    }

    void endLine() { lines_.emplace_back(withoutTrailingSpaces(line_)); }
    void hardBreak() {
        endLine();
        line_.clear();
    }

private:
    bool fits(const std::string& run) const {
        return maxWidth_ <= 0 || measure_(std::string(withoutTrailingSpaces(run))) <= maxWidth_;
    }

    int maxWidth_;
    const TextMeasure& measure_;
    std::vector<std::string>& lines_;
    std::string line_;
};

}  // namespace

std::vector<std::string> wrapText(const std::string& text, int maxWidth, const TextMeasure& measure) {
    std::vector<std::string> lines;
    const std::vector<char> brks = breakOpportunities(text);
    LineFitter fitter(maxWidth, measure, lines);
    size_t start = 0;
    bool endsInHardBreak = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The library stops at a broken UTF-8 sequence at the end; its bytes still make a run.
        const bool last = i + 1 == text.size();
        if (brks[i] != LINEBREAK_ALLOWBREAK && brks[i] != LINEBREAK_MUSTBREAK && !last) continue;
        std::string_view run = std::string_view(text).substr(start, i + 1 - start);
        endsInHardBreak = false;
        // The characters that make a hard break ("\n", "\r\n", ...) are not drawn.
        while (!run.empty()) {
            size_t lastChar = run.size() - 1;
            while (lastChar > 0 && brks[start + lastChar - 1] == LINEBREAK_INSIDEACHAR) --lastChar;
            if (!isHardBreak(charStartingAt(text, start + lastChar))) break;
            run = run.substr(0, lastChar);
            endsInHardBreak = true;
        }
        fitter.add(run, text, brks, start);
        if (brks[i] == LINEBREAK_MUSTBREAK || last) fitter.hardBreak();
        start = i + 1;
    }
    // A text that ends in "\n" (or is empty) has an empty last line.
    if (text.empty() || endsInHardBreak) lines.emplace_back();
    return lines;
}

}  // namespace wr
