// Line breaking for the game's labels. Where a line may break comes from ICU's line
// break iterator: the Unicode rules that phones' own text layout follows, for Japanese
// in their strict reading. Two rules of our own go on top, where ICU has none: a number
// keeps the unit after it ("10秒", "１２３"), and a run too wide for any line is cut
// between characters only where a line may end and the next may start, never inside a
// dash or leader pair. What is ours besides is the fitting of the runs into the box.
//
// Both hosts run this file over the same ICU (72, Debian's): the desktop's with its data
// built in, the browser's with a data file of the line rules alone among the game's files
// (WR_ICU_DATA, cut down by scripts/web-deps). The same text wraps the same way on both.

#include "hosts/sdl/sdl_text_layout.h"

#include <unicode/ubrk.h>
#include <unicode/udata.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace wr {

namespace {

const char* localeOf(Language language) {
    switch (language) {
        case Language::English:
            return "en";
        case Language::Japanese:
            break;
    }
    return "ja@lb=strict";
}

#ifdef WR_ICU_DATA
// Read once and kept for ICU, which reads its data in place. ICU wants it 16-aligned.
bool loadIcuData() {
    static const bool loaded = [] {
        struct alignas(16) Block {
            unsigned char bytes[16];
        };
        static std::vector<Block> data;
        std::FILE* file = std::fopen(WR_ICU_DATA, "rb");
        if (!file) {
            std::fprintf(stderr, "line breaking: no ICU data at %s\n", WR_ICU_DATA);
            return false;
        }
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        data.resize(size > 0 ? (static_cast<size_t>(size) + sizeof(Block) - 1) / sizeof(Block) : 0);
        const bool read = size > 0 && std::fread(data.data(), 1, static_cast<size_t>(size), file) == size_t(size);
        std::fclose(file);
        UErrorCode status = U_ZERO_ERROR;
        if (read) udata_setCommonData(data.data(), &status);
        if (!read || U_FAILURE(status)) {
            std::fprintf(stderr, "line breaking: ICU cannot use the data at %s (%s)\n", WR_ICU_DATA,
                         read ? u_errorName(status) : "unreadable");
            return false;
        }
        return true;
    }();
    return loaded;
}
#endif

// A line break iterator for one language, opened at its first use on a thread (an
// iterator holds the text it walks); null where ICU cannot give one, which it says once.
class LineRules {
public:
    explicit LineRules(Language language) {
#ifdef WR_ICU_DATA
        if (!loadIcuData()) return;
#endif
        UErrorCode status = U_ZERO_ERROR;
        iterator_ = ubrk_open(UBRK_LINE, localeOf(language), nullptr, 0, &status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr,
                         "line breaking: ICU has no line rules for %s (%s); lines break at \"\\n\" and where "
                         "they must\n",
                         localeOf(language), u_errorName(status));
            if (iterator_) ubrk_close(iterator_);
            iterator_ = nullptr;
        }
    }
    ~LineRules() {
        if (iterator_) ubrk_close(iterator_);
    }
    LineRules(const LineRules&) = delete;
    LineRules& operator=(const LineRules&) = delete;

    UBreakIterator* get() const { return iterator_; }

private:
    UBreakIterator* iterator_ = nullptr;
};

UBreakIterator* lineRules(Language language) {
    thread_local std::array<std::unique_ptr<LineRules>, 2> rules;
    auto& r = rules[static_cast<size_t>(language)];
    if (!r) r = std::make_unique<LineRules>(language);
    return r->get();
}

// A place after which a line may break: the byte offset of what follows it.
struct Break {
    size_t at;
    bool hard;  // it must: a line end ("\n", "\r\n", ...)
};

const uint8_t* bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// The code point at AT, and the one ending at END; a broken sequence reads as U+FFFD.
UChar32 charAt(std::string_view text, size_t at) {
    int32_t i = static_cast<int32_t>(at);
    UChar32 c;
    U8_NEXT(bytes(text), i, static_cast<int32_t>(text.size()), c);
    return c < 0 ? 0xFFFD : c;
}

UChar32 charBefore(std::string_view text, size_t end, size_t* start = nullptr) {
    int32_t i = static_cast<int32_t>(end);
    UChar32 c;
    U8_PREV(bytes(text), 0, i, c);
    if (start) *start = static_cast<size_t>(i);
    return c < 0 ? 0xFFFD : c;
}

bool isLineEnd(UChar32 c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::vector<Break> breakOpportunities(std::string_view text, UBreakIterator* rules) {
    std::vector<Break> breaks;
    if (text.empty()) return breaks;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = rules ? utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status) : nullptr;
    if (utext) ubrk_setUText(rules, utext, &status);
    if (utext && U_SUCCESS(status)) {
        // UTF-8 text: the iterator's offsets are byte offsets.
        ubrk_first(rules);
        for (int32_t at = ubrk_next(rules); at != UBRK_DONE; at = ubrk_next(rules)) {
            const int32_t kind = ubrk_getRuleStatus(rules);
            breaks.push_back({static_cast<size_t>(at), kind >= UBRK_LINE_HARD && kind < UBRK_LINE_HARD_LIMIT});
        }
    } else {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') breaks.push_back({i + 1, true});
        if (breaks.empty() || breaks.back().at != text.size()) breaks.push_back({text.size(), false});
    }
    utext_close(utext);
    return breaks;
}

bool isDigit(UChar32 c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }

// What may follow a number as its unit: kanji, kana, the squared units ("㎝"), and
// full-width digits and letters, which the rules break between as they do between kanji.
bool isUnit(UChar32 c) {
    return (c >= 0x3005 && c <= 0x3007) || (c >= 0x3041 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0x3300 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) ||
           (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x3FFFF);
}

// A number keeps the unit that follows it, with or without a space between: "10秒",
// "10 秒", "3つ"; and a number in full-width digits keeps together: "１２３".
void keepNumbersWithUnits(std::string_view text, std::vector<Break>& breaks) {
    std::erase_if(breaks, [text](const Break& b) {
        if (b.hard || b.at >= text.size()) return false;
        size_t end = b.at;
        while (end > 0 && text[end - 1] == ' ') --end;
        return end > 0 && isDigit(charBefore(text, end)) && isUnit(charAt(text, b.at));
    });
}

// Whether the rules break between A and B when they stand side by side.
bool breaksBetween(UBreakIterator* rules, UChar32 a, UChar32 b) {
    UChar pair[4];  // room for two code points, whatever their planes
    int32_t length = 0;
    U16_APPEND_UNSAFE(pair, length, a);
    const int32_t middle = length;
    U16_APPEND_UNSAFE(pair, length, b);
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(rules, pair, length, &status);
    return U_FAILURE(status) || ubrk_isBoundary(rules, middle);
}

// Whether a line may start with C, and end with it, whatever stands beside it: asked of
// the rules with a kana on the other side, which they part from anything but the marks
// that must not open a line (closing marks, small kana, "ー", "！", "…") or end one
// (opening brackets).
constexpr UChar32 kKana = 0x3042;  // あ
bool mayStartLine(UBreakIterator* rules, UChar32 c) { return !rules || breaksBetween(rules, kKana, c); }
bool mayEndLine(UBreakIterator* rules, UChar32 c) { return !rules || breaksBetween(rules, c, kKana); }

// The dashes and leaders that are set in pairs ("――", "……"), which part only as a whole.
bool isPairedMark(UChar32 c) {
    return c == 0x2014 || c == 0x2015 || c == 0x2025 || c == 0x2026 || c == 0x2500 || c == 0x2501;
}

std::string_view withoutTrailingSpaces(std::string_view run) {
    while (!run.empty() && run.back() == ' ') run.remove_suffix(1);
    return run;
}

std::string_view withoutLineEnd(std::string_view run) {
    size_t start = run.size();
    while (!run.empty() && isLineEnd(charBefore(run, run.size(), &start))) run = run.substr(0, start);
    return run;
}

// Whether TEXT holds a character that ends a line (isLineEnd's, in UTF-8).
bool hasLineEnd(std::string_view text) {
    for (std::string_view end : {"\n", "\r", "\x0B", "\x0C", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"})
        if (text.find(end) != std::string_view::npos) return true;
    return false;
}

// Fills lines with the runs between break opportunities, each as far as the width allows.
class LineFitter {
public:
    LineFitter(int maxWidth, const TextMeasure& measure, UBreakIterator* rules, std::vector<std::string>& lines)
        : maxWidth_(maxWidth), measure_(measure), rules_(rules), lines_(lines) {}

    void add(std::string_view run) {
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
        // Wider than a whole line: cut between characters where a line may end and the
        // next start; what may not be parted overflows a line together.
        for (std::string_view piece : uncutPieces(run)) {
            if (!withoutTrailingSpaces(line_).empty() && !fits(line_ + std::string(piece))) endLine();
            line_ += piece;
        }
    }

    void endLine() {
        lines_.emplace_back(withoutTrailingSpaces(line_));
        line_.clear();
    }

private:
    bool fits(const std::string& run) const {
        return maxWidth_ <= 0 || measure_(std::string(withoutTrailingSpaces(run))) <= maxWidth_;
    }

    std::vector<std::string_view> uncutPieces(std::string_view run) const {
        std::vector<std::string_view> pieces;
        size_t start = 0;
        UChar32 previous = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(run.size());) {
            const size_t at = static_cast<size_t>(i);
            UChar32 c;
            U8_NEXT(bytes(run), i, static_cast<int32_t>(run.size()), c);
            if (c < 0) c = 0xFFFD;
            if (at > 0 && !(c == previous && isPairedMark(c)) && mayEndLine(rules_, previous) &&
                mayStartLine(rules_, c)) {
                pieces.push_back(run.substr(start, at - start));
                start = at;
            }
            previous = c;
        }
        pieces.push_back(run.substr(start));
        return pieces;
    }

    int maxWidth_;
    const TextMeasure& measure_;
    UBreakIterator* rules_;
    std::vector<std::string>& lines_;
    std::string line_;
};

}  // namespace

Language writtenIn(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (int k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        // CJK punctuation, kana, kanji and the full-width forms.
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
            (c >= 0x20000 && c <= 0x2FFFF))
            return Language::Japanese;
        i += static_cast<size_t>(length);
    }
    return Language::English;
}

void prepareLineRules(Language language) { lineRules(language); }

const char* lineRulesVersion() { return U_ICU_VERSION; }

std::vector<std::string> wrapText(const std::string& text, int maxWidth, const TextMeasure& measure,
                                  Language language) {
    // A text with no line end that fits its box whole is its one line: every run would go
    // onto it (a run's width only grows with what follows it). Most labels are such, and
    // they need no line rules, whose first use reads ICU's data and opens its rules.
    if (!hasLineEnd(text)) {
        const std::string whole(withoutTrailingSpaces(text));
        if (maxWidth <= 0 || measure(whole) <= maxWidth) return {whole};
    }
    UBreakIterator* rules = lineRules(language);
    std::vector<Break> breaks = breakOpportunities(text, rules);
    keepNumbersWithUnits(text, breaks);
    std::vector<std::string> lines;
    LineFitter fitter(maxWidth, measure, rules, lines);
    size_t start = 0;
    for (const Break& b : breaks) {
        const std::string_view run = std::string_view(text).substr(start, b.at - start);
        // The characters that make a hard break are not drawn.
        fitter.add(b.hard ? withoutLineEnd(run) : run);
        if (b.hard || b.at == text.size()) fitter.endLine();
        start = b.at;
    }
    // A text that ends in "\n" (or is empty) has an empty last line.
    if (breaks.empty() || breaks.back().hard) lines.emplace_back();
    return lines;
}

}  // namespace wr
