// Line breaking of the game's labels, measured in characters so that the cases read
// as the lines they expect.

#include <gtest/gtest.h>

#include "platform/desktop/sdl_host.h"

namespace wr {
namespace {

// Every character one unit wide, Japanese and Latin alike.
int characters(const std::string& run) {
    int n = 0;
    for (unsigned char c : run) n += (c & 0xC0) != 0x80;
    return n;
}

struct WrapCase {
    const char* what;
    std::string text;
    int width;
    std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksAsAReaderExpects) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrapText(c.text, c.width, characters), c.lines) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrapTest,
    ::testing::Values(
        WrapCase{"Japanese breaks between any two characters", "あいうえお", 3, {"あいう", "えお"}},
        WrapCase{"a full stop pulls the character before it down", "あいう。えお", 3, {"あい", "う。え", "お"}},
        WrapCase{"a comma too", "あい、う", 2, {"あ", "い、", "う"}},
        WrapCase{"closing bracket and marks in a row stay together", "ねえ！？", 3, {"ね", "え！？"}},
        WrapCase{"a closing paren after an opening one", "（あ）い", 2, {"（", "あ）", "い"}},
        WrapCase{"a mark that fits stays on its line", "あい。", 3, {"あい。"}},
        WrapCase{"a mark overflows a line one character wide rather than open the next", "あ。い", 1, {"あ。", "い"}},
        WrapCase{"newline breaks, empty lines kept", "あい\n\nう", 10, {"あい", "", "う"}},
        WrapCase{"a trailing newline leaves an empty last line", "あ\n", 10, {"あ", ""}},
        WrapCase{"newline then wrapping", "あいう\nえおか", 2, {"あい", "う", "えお", "か"}},
        WrapCase{"Latin breaks at spaces", "the quick brown fox", 10, {"the quick", "brown fox"}},
        WrapCase{"spaces at a break vanish", "ab   cd", 2, {"ab", "cd"}},
        WrapCase{"a word wider than the line breaks inside", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        WrapCase{"mixed Latin and Japanese", "Tap 鍵 to open", 6, {"Tap 鍵", "to", "open"}},
        WrapCase{"a Latin word runs into Japanese", "OKです", 3, {"OKで", "す"}},
        WrapCase{"no width: only newlines break", "abc def\nghi", 0, {"abc def", "ghi"}},
        WrapCase{"empty text is one empty line", "", 5, {""}}));

}  // namespace
}  // namespace wr
