// Line breaking of the game's labels, measured in characters so that the cases read
// as the lines they expect.

#include <gtest/gtest.h>

#include "platform/desktop/sdl_text_layout.h"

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
        WrapCase{"a run that fits no line overflows rather than part a bracket from its text", "（あ）い", 2,
                 {"（あ）", "い"}},
        WrapCase{"a mark that fits stays on its line", "あい。", 3, {"あい。"}},
        WrapCase{"a mark overflows a line one character wide rather than open the next", "あ。い", 1, {"あ。", "い"}},
        WrapCase{"newline breaks, empty lines kept", "あい\n\nう", 10, {"あい", "", "う"}},
        WrapCase{"a trailing newline leaves an empty last line", "あ\n", 10, {"あ", ""}},
        WrapCase{"a Windows line end is one break", "あ\r\nい", 10, {"あ", "い"}},
        WrapCase{"newline then wrapping", "あいう\nえおか", 2, {"あい", "う", "えお", "か"}},
        WrapCase{"Latin breaks at spaces", "the quick brown fox", 10, {"the quick", "brown fox"}},
        WrapCase{"spaces at a break vanish", "ab   cd", 2, {"ab", "cd"}},
        WrapCase{"spaces before a newline vanish", "ab  \ncd", 10, {"ab", "cd"}},
        WrapCase{"a word wider than the line breaks inside", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        WrapCase{"mixed Latin and Japanese", "Tap 鍵 to open", 6, {"Tap 鍵", "to", "open"}},
        WrapCase{"a Latin word runs into Japanese", "OKです", 3, {"OKで", "す"}},
        WrapCase{"no width: only newlines break", "abc def\nghi", 0, {"abc def", "ghi"}},
        WrapCase{"empty text is one empty line", "", 5, {""}}));

// Whatever the bytes, every one that is not a space or a line end is drawn, in order.
TEST(WrapBrokenText, LosesNoByte) {
    for (const std::string text : {"ab\xE3\x81", "\xE3\x81" "ab", "a\x80 b", "\xFF\xFE\n\xC3", "x\xF0\x9F\x98",
                                   "\xED\xA0\x80z", "1\xE7\xA7 2"}) {
        for (int width : {0, 1, 3}) {
            std::string drawn, kept;
            for (const std::string& line : wrapText(text, width, characters)) drawn += line;
            for (char c : text)
                if (c != ' ' && c != '\n') kept += c;
            std::erase(drawn, ' ');
            EXPECT_EQ(drawn, kept) << ::testing::PrintToString(text) << " at width " << width;
        }
    }
}

// Lines that a rule of "any two Japanese characters, and no closing mark first" breaks
// where no typesetter would.
INSTANTIATE_TEST_SUITE_P(
    Typesetting, WrapTest,
    ::testing::Values(
        WrapCase{"a small tsu does not open a line", "かぼちゃがいなかった？", 8, {"かぼちゃがいな", "かった？"}},
        WrapCase{"nor a small ya", "おちゃをのむ", 2, {"お", "ちゃ", "をの", "む"}},
        WrapCase{"nor the long vowel mark", "かぼちゃのスープ", 6, {"かぼちゃの", "スープ"}},
        WrapCase{"nor a middle dot", "赤・青・黄", 3, {"赤・", "青・黄"}},
        WrapCase{"an opening bracket goes down with its text", "杖で「魔法」を", 3, {"杖で", "「魔", "法」を"}},
        WrapCase{"a number keeps its unit", "あと10秒で開く", 4, {"あと", "10秒で", "開く"}},
        WrapCase{"with a space between too", "あと10 秒で", 4, {"あと", "10 秒", "で"}},
        WrapCase{"a number before a Latin word still breaks at the space", "in 10 steps", 5, {"in 10", "steps"}}));

}  // namespace
}  // namespace wr
