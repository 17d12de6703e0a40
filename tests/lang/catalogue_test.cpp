// The translators' files as the game reads them, and the language a start speaks.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/translation.h"
#include "scenefile/catalogue.h"

namespace wr {
namespace {

// Keeps the entries and the problems of one parse together, since a broken file gives both.
struct Read {
    std::vector<CatalogueEntry> entries;
    std::vector<std::string> problems;
};

Read readText(const std::string& text) {
    Read r;
    // The name given here is only a label for messages; the expected problems below begin with it.
    r.entries = readCatalogue(text, "t.po", r.problems);
    return r;
}

// One text holds the forms a catalogue may contain: a header, comments, strings over several
// lines, escapes, a fuzzy mark, a context, an untranslated entry and an obsolete one. Four entries
// remain, as the header and the "#~" lines yield none.
TEST(Catalogue, ReadsEntriesAsGettextWritesThem) {
    const Read r = readText(
        "# header comment\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Language: en\\n\"\n"
        "\n"
        "#. HintManager strHint01\n"
        "#: assets/scenes/game/hint_texts.toml:3\n"
        "msgid \"\"\n"
        "\"一行目\\n\"\n"
        "\"二行目\"\n"
        "msgstr \"\"\n"
        "\"First line\\n\"\n"
        "\"second \\\"line\\\"\"\n"
        "\n"
        "#, fuzzy\n"
        "msgid \"あいまい\"\n"
        "msgstr \"Vague\"\n"
        "\n"
        "msgctxt \"menu\"\n"
        "msgid \"とじる\"\n"
        "msgstr \"Close\"\n"
        "\n"
        "msgid \"まだ\"\n"
        "msgstr \"\"\n"
        "\n"
        "#~ msgid \"古い\"\n"
        "#~ msgstr \"Old\"\n");
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    ASSERT_EQ(r.entries.size(), 4u);  // the header is no text of the game
    // The empty first string and the two after it are joined as they stand; the line break comes
    // from the escape, not from the line end in the file.
    EXPECT_EQ(r.entries[0].original, "一行目\n二行目");
    EXPECT_EQ(r.entries[0].translation, "First line\nsecond \"line\"");
    // An entry's line is that of its msgid, here the eighth, and not that of the comments above
    // it.
    EXPECT_EQ(r.entries[0].line, 8);
    EXPECT_FALSE(r.entries[0].fuzzy);
    EXPECT_TRUE(r.entries[1].fuzzy);
    // The fuzzy mark covers only the entry right after it.
    EXPECT_FALSE(r.entries[2].fuzzy);
    EXPECT_EQ(r.entries[2].translation, "Close");
    // An untranslated text is kept with an empty translation, so callers can tell it from one the
    // file lacks.
    EXPECT_EQ(r.entries[3].translation, "");
}

TEST(Catalogue, ABrokenEntryIsToldWithItsLineAndTheOthersKept) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"msgid \"a\"\nmsgstr \"b\n", "t.po:2: msgstr: the string has no closing quote"},
        {"msgid \"a\"\nmsgstr \"b\\q\"\n", "t.po:2: msgstr: unknown escape \\q"},
        {"msgid \"a\" x\nmsgstr \"b\"\n", "t.po:1: msgid: text after the closing quote"},
        {"msgstr \"b\"\n", "t.po:1: msgstr without a msgid"},
        {"\"b\"\n", "t.po:1: a string continues no msgid or msgstr"},
        {"msgid \"a\"\nmsgtext \"b\"\n", "t.po:2: unknown keyword \"msgtext\""},
        {"msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n", "t.po:4: msgid already given at line 1"},
    };
    for (const Case& c : cases) {
        // The added newline makes a blank line that separates the broken entry from the good one
        // after it.
        const std::string text = std::string(c.text) + "\nmsgid \"よい\"\nmsgstr \"Good\"\n";
        const Read r = readText(text);
        // Exactly one problem is expected, so a single mistake must not set off further messages
        // in the lines that follow.
        ASSERT_EQ(r.problems.size(), 1u) << c.text;
        EXPECT_EQ(r.problems[0], c.problem) << c.text;
        bool kept = false;
        // The good entry is searched for instead of taken by index, because this test leaves open
        // whether part of the broken one is kept.
        for (const auto& e : r.entries) kept |= e.original == "よい" && e.translation == "Good";
        EXPECT_TRUE(kept) << c.text;
    }
}

// poQuote and the reader must be inverses for line breaks, tabs, quotes and backslashes. The added
// "!" makes the two strings differ, so a mix-up of original and translation would show.
TEST(Catalogue, AQuotedTextReadsBackTheSame) {
    for (const std::string text : {"改行\nと\tタブ", "\"引用\" と \\", "plain"}) {
        const Read r = readText("msgid " + poQuote(text) + "\nmsgstr " + poQuote(text + "!") + "\n");
        ASSERT_EQ(r.entries.size(), 1u) << text;
        EXPECT_EQ(r.entries[0].original, text);
        EXPECT_EQ(r.entries[0].translation, text + "!");
    }
}

// A failed load is reported once and still gives a usable Translation: it hands each text back
// unchanged, yet its language stays the one asked for.
TEST(Catalogue, AMissingCatalogueLeavesEveryTextInJapanese) {
    std::vector<std::string> problems;
    const Translation t = loadTranslation("/nonexistent", Language::English, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("every text shows in Japanese"), std::string::npos);
    EXPECT_EQ(t("ヒント"), "ヒント");
    EXPECT_EQ(t.language(), Language::English);
}

// "C" and "POSIX" name no language and are passed over, with or without an encoding. The first
// locale left decides: Japanese if it is "ja" in either case, English for anything else. With none
// left it is Japanese. So "C.UTF-8", "de" skips the first, and "de" gives English.
TEST(Language, TheDevicesFirstRealLanguageDecides) {
    struct Case {
        std::vector<std::string> locales;
        Language expected;
    };
    const Case cases[] = {
        {{}, Language::Japanese},
        {{"ja_JP"}, Language::Japanese},
        {{"ja-JP", "en-US"}, Language::Japanese},
        {{"JA"}, Language::Japanese},
        {{"en-US", "ja-JP"}, Language::English},
        {{"fr_FR.UTF-8"}, Language::English},
        {{"zh-Hant-TW"}, Language::English},
        {{"C", "ja_JP"}, Language::Japanese},
        {{"C"}, Language::Japanese},
        {{"POSIX"}, Language::Japanese},
        {{"C.UTF-8", "de"}, Language::English},
    };
    for (const Case& c : cases) {
        // The locales are joined only to name the failing case.
        std::string shown;
        for (const auto& l : c.locales) shown += l + " ";
        EXPECT_EQ(languageForLocales(c.locales), c.expected) << shown;
    }
    EXPECT_EQ(languageFromCode("en"), Language::English);
    EXPECT_EQ(languageFromCode("ja"), Language::Japanese);
    // Codes must match exactly, unlike locales, where "JA" is accepted; anything else gives no
    // language instead of a default.
    EXPECT_FALSE(languageFromCode("EN"));
    EXPECT_FALSE(languageFromCode("english"));
    EXPECT_FALSE(languageFromCode(""));
}

}  // namespace
}  // namespace wr
