// UTF-8 where text leaves the game: a log line of any length costs at most a few
// kilobytes (the desktop's log file and the in-memory log cut it where it enters the log,
// on a character boundary, and say how much was cut), and the JSON written for analytics
// and the dump is UTF-8 whatever bytes it was given.

#include <gtest/gtest.h>

#include "../support/utf8_whole.h"
#include "base/json.h"
#include "base/utf8.h"
#include "hosts/desktop/desktop_services.h"
#include "service_test_support.h"
#include "sim/memory_services.h"

namespace wr {

using testing::wholeUtf8;
namespace {

using testing::readFile;
using testing::ScratchFolder;

std::string repeat(std::string_view unit, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

struct LineCase {
    const char* name;
    std::string line;
    std::string logged;
};

std::vector<LineCase> lineCases() {
    const size_t bound = Log::kLineBytes;
    const std::string a = repeat("a", bound);
    std::vector<LineCase> cases = {
        {"short", "settings: 読めません", "settings: 読めません"},
        {"exactly the bound", a, a},
        {"a byte over", a + "b", a + "… (1 bytes more)"},
        {"a damaged file quoted whole", "settings: " + repeat("x", 1 << 20),
         "settings: " + repeat("x", bound - 10) + "… (" + std::to_string((1 << 20) + 10 - bound) + " bytes more)"},
    };
    // The bound inside a character of two, three or four bytes: the character goes whole.
    const std::pair<const char*, std::string_view> characters[] = {{"é", "é"}, {"魔", "魔"}, {"😀", "😀"}};
    for (const auto& [name, character] : characters) {
        for (size_t into = 1; into < character.size(); ++into) {
            const std::string before = repeat("a", bound - into);
            const std::string after = repeat(character, 100);
            cases.push_back({name, before + after,
                             before + "… (" + std::to_string(after.size()) + " bytes more)"});
        }
    }
    return cases;
}

TEST(LogLineTest, ALongLineIsCutOnACharacterBoundaryWhereItEntersTheLog) {
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.line.size()) + " bytes");
        MemoryLog memory;
        memory.info(c.line);
        EXPECT_EQ(memory.lines(), std::vector<std::string>{c.logged});

        ScratchFolder scratch;
        {
            FileLog file(scratch.path);
            file.error(c.line);
            EXPECT_EQ(file.lines(), std::vector<std::string>{c.logged});
        }
        EXPECT_EQ(readFile(scratch.path / "log.txt"), "error: " + c.logged + "\n");
    }
}

// Bytes that are no UTF-8 character come out as U+FFFD, one for each longest start of a
// character that cannot go on; what is well formed, however long, comes out as it is.
TEST(JsonWriter, WritesBytesThatAreNoCharacterAsTheReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"\x80", r},                                       // a lone continuation byte
        {"a\xBF" "b", "a" + r + "b"},
        {"\xE3\x81", r},                                   // truncated at the end
        {"\xE3\x81" "a", r + "a"},                         // truncated by the next character
        {"\xF0\x9F\x98", r},                               // four bytes, one short
        {"\xC0\xAF", r + r},                               // an overlong "/"
        {"\xE0\x80\xAF", r + r + r},                       // an overlong "/" in three bytes
        {"\xF0\x80\x80\xAF", r + r + r + r},               // and in four
        {"\xED\xA0\x80", r + r + r},                       // the surrogate U+D800
        {"\xED\xBF\xBF", r + r + r},                       // the surrogate U+DFFF
        {"\xF4\x90\x80\x80", r + r + r + r},               // U+110000, past the last character
        {"\xF5\x80\x80\x80", r + r + r + r},               // a lead byte no character has
        {"\xFF", r},
        {"GK_\xE9t\xE9", "GK_" + r + "t" + r},             // Latin-1, not UTF-8
        // Well formed: the first and last of each length, and the game's own texts.
        {"\xC2\x80\xDF\xBF", "\xC2\x80\xDF\xBF"},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"魔女の部屋", "魔女の部屋"},
    };
    for (const auto& [bytes, written] : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const std::string quoted = json::quote(bytes);
        EXPECT_EQ(quoted, "\"" + written + "\"");
        EXPECT_TRUE(wholeUtf8(quoted));
    }
    EXPECT_EQ(json::quote("tab\t\"q\"\x01"), "\"tab\\t\\\"q\\\"\\u0001\"") << "the ASCII escapes stay";
}

}  // namespace
}  // namespace wr
