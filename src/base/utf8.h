#pragma once
// UTF-8 as the game's texts, saves and logs carry it: where a character ends, and what
// to make of bytes that are not one.

#include <cstddef>
#include <string>
#include <string_view>

namespace wr::utf8 {

// U+FFFD, which stands for bytes that are no character.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Step {
    size_t length;  // bytes taken, at least 1 on a text that is not empty
    bool valid;     // false: LENGTH bytes are the longest start of a character there is, and are none
};

// The character at the start of TEXT (not empty). A well-formed one (Unicode's table of
// well-formed byte sequences: no overlong form, no surrogate, nothing past U+10FFFF) is
// taken whole. Otherwise as many bytes as could still begin one, so that a truncated
// sequence makes one U+FFFD, not one for each of its bytes, and the byte that cut it short
// is read afresh.
inline Step step(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, true};
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // below: an overlong form
        if (lead == 0xED) high = 0x9F;  // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // below: an overlong form
        if (lead == 0xF4) high = 0x8F;  // above: past U+10FFFF
    } else {
        return {1, false};  // a continuation byte, or a lead that no well-formed sequence has
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (i >= text.size() || byte(i) < lo || byte(i) > hi) return {i, false};
    }
    return {length, true};
}

// TEXT whole when it has at most MAX_BYTES bytes. Otherwise as much of it as fits in
// MAX_BYTES without splitting a character, then "… (N bytes more)", N the bytes cut.
inline std::string cutLong(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t kept = maxBytes;
    // A well-formed character is at most 4 bytes: back off over its continuation bytes.
    for (size_t back = 0; back < 3 && kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80; ++back)
        --kept;
    if ((static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) kept = maxBytes;  // no character to keep whole
    std::string out(text.substr(0, kept));
    out += "\xE2\x80\xA6 (" + std::to_string(text.size() - kept) + " bytes more)";
    return out;
}

}  // namespace wr::utf8
