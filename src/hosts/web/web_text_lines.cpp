// The browser's line breaking, called by the page's tests (tests/web/text_layout.test.mjs),
// which compare its lines with the desktop's for every text of the game.

#include <emscripten.h>

#include <string>

#include "hosts/sdl/sdl_text_layout.h"

extern "C" {

// TEXT wrapped WIDTH characters wide, every character one unit (as the desktop's
// expected lines are measured, tests/web/lines), in LANGUAGE (wr::Language's order):
// its lines joined by "\n".
EMSCRIPTEN_KEEPALIVE const char* wr_wrap_text(const char* text, int width, int language) {
    static std::string answer;
    const auto characters = [](const std::string& run) {
        int n = 0;
        for (unsigned char c : run) n += (c & 0xC0) != 0x80;
        return n;
    };
    const auto lines = wr::wrapText(text ? text : "", width, characters,
                                    language == 1 ? wr::Language::English : wr::Language::Japanese);
    answer.clear();
    for (size_t i = 0; i < lines.size(); ++i) answer += (i ? "\n" : "") + lines[i];
    return answer.c_str();
}

}  // extern "C"
