// Line breaking of the game's labels: first measured in characters, so that the cases
// read as the lines they expect; then the shipped texts with the real font, in the
// boxes the scenes give them, on the phones we support from the smallest to the largest
// and on a square and a landscape window, where the game keeps to a portrait frame.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "../support/component_fields.h"
#include "../support/game_texts.h"
#include "engine/engine.h"
#include "game/components.h"
#include "hints/hint_action.h"
#include "hosts/sdl/sdl_text_layout.h"
#include "scenefile/assets.h"
#include "scenefile/catalogue.h"
#include "scenefile/scene_loader.h"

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
    Language language = Language::Japanese;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksAsAReaderExpects) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrapText(c.text, c.width, characters, c.language), c.lines) << c.what;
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
        WrapCase{"empty text is one empty line", "", 5, {""}},
        WrapCase{"a text that fits whole is its one line, its trailing spaces gone", "あいう  ", 3, {"あいう"}},
        WrapCase{"leading spaces stay on a line that fits", "  ab", 4, {"  ab"}},
        WrapCase{"a line separator breaks although the whole would fit", "あ\u2028い", 10, {"あ", "い"}},
        WrapCase{"a form feed breaks too", "ab\fcd", 10, {"ab", "cd"}}));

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
// where no typesetter would, nor a phone in the strict reading of Japanese line breaking.
INSTANTIATE_TEST_SUITE_P(
    Typesetting, WrapTest,
    ::testing::Values(
        WrapCase{"a small tsu does not open a line", "かぼちゃがいなかった？", 8, {"かぼちゃがいな", "かった？"}},
        WrapCase{"nor a small ya", "おちゃをのむ", 2, {"お", "ちゃ", "をの", "む"}},
        WrapCase{"nor the long vowel mark", "かぼちゃのスープ", 6, {"かぼちゃの", "スープ"}},
        WrapCase{"nor a middle dot", "赤・青・黄", 3, {"赤・", "青・黄"}},
        WrapCase{"nor the repetition mark", "また人々が", 3, {"また", "人々が"}},
        WrapCase{"an opening bracket goes down with its text", "杖で「魔法」を", 3, {"杖で", "「魔", "法」を"}},
        WrapCase{"brackets around a number in full-width digits", "ダイヤルを「１２３」に合わせる", 6,
                 {"ダイヤルを", "「１２３」に", "合わせる"}},
        WrapCase{"a number keeps its unit", "あと10秒で開く", 4, {"あと", "10秒で", "開く"}},
        WrapCase{"with a space between too", "あと10 秒で", 4, {"あと", "10 秒", "で"}},
        WrapCase{"a number in full-width digits keeps together", "暗証番号は１２３４", 6, {"暗証番号は", "１２３４"}},
        WrapCase{"a number before a Latin word still breaks at the space", "in 10 steps", 5, {"in 10", "steps"}},
        WrapCase{"a dash pair is never cut", "そして――扉が", 4, {"そして", "――扉が"}},
        WrapCase{"not even in a line too narrow for it", "あ――い", 1, {"あ", "――", "い"}},
        WrapCase{"a leader pair does not open a line", "えっと……", 4, {"えっ", "と……"}},
        WrapCase{"and stays with the character before it in a line too narrow", "あ……い", 1, {"あ……", "い"}}));

// English: its own rules (root's, where curly quotes are quotes), words kept whole.
INSTANTIATE_TEST_SUITE_P(
    English, WrapTest,
    ::testing::Values(
        WrapCase{"words break at spaces", "Tap the door twice to open it.", 10, {"Tap the", "door twice", "to open", "it."},
                 Language::English},
        WrapCase{"punctuation stays with its word", "Open it, now!", 7, {"Open", "it,", "now!"}, Language::English},
        WrapCase{"quotes stay with what they quote", "\u201CHi\u201D, she said", 5, {"\u201CHi\u201D,", "she", "said"},
                 Language::English},
        WrapCase{"a hyphen is a place to break, as on phones", "a well-known key", 7, {"a well-", "known", "key"},
                 Language::English},
        WrapCase{"a word longer than the line is cut", "Extraordinary", 5, {"Extra", "ordin", "ary"},
                 Language::English},
        WrapCase{"and only that word", "an extraordinary key", 5, {"an", "extra", "ordin", "ary", "key"},
                 Language::English}));

// The game's own texts in boxes from 10 to 40 characters wide: never a line opened by a
// mark that must not open one, nor ended by an opening bracket, nor a pair cut.
TEST(WrapGameTexts, NeverWhereTypesettingForbids) {
    const std::u32string noStart = U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶー。、．，！？」』）】〕・々ゝゞヽヾ…‥";
    const std::u32string noEnd = U"「『（【〔";
    const std::u32string pairs = U"―—…‥";
    const auto codePoints = [](const std::string& line) {
        std::u32string out;
        for (size_t i = 0; i < line.size();) {
            const auto lead = static_cast<unsigned char>(line[i]);
            const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t c = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
            for (size_t k = 1; k < n && i + k < line.size(); ++k) c = (c << 6) | (line[i + k] & 0x3F);
            out += c;
            i += n;
        }
        return out;
    };
    const std::vector<std::string> texts = testing::gameTexts(WR_SOURCE_DIR "/assets");
    ASSERT_GT(texts.size(), 50u);
    int layouts = 0;
    for (const std::string& text : texts) {
        for (int width = 10; width <= 40; ++width, ++layouts) {
            const std::vector<std::string> lines = wrapText(text, width, characters);
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::u32string line = codePoints(lines[i]);
                const std::u32string next = i + 1 < lines.size() ? codePoints(lines[i + 1]) : U"";
                if (line.empty()) continue;
                const std::string where = ::testing::PrintToString(lines) + " at width " + std::to_string(width);
                if (i > 0) {
                    EXPECT_EQ(noStart.find(line.front()), std::u32string::npos) << where;
                }
                if (!next.empty()) {
                    EXPECT_EQ(noEnd.find(line.back()), std::u32string::npos) << where;
                    EXPECT_FALSE(line.back() == next.front() && pairs.find(line.back()) != std::u32string::npos)
                        << where;
                }
            }
        }
    }
    EXPECT_GT(layouts, 1500);
}

// --- The shipped texts with the real font ------------------------------------------------

// The fonts the desktop host draws with when no --font is given.
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Regular.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Bold.ttf";

struct PixelBox {
    int w = 0, h = 0;
};

// The object's box in screen pixels, rounded edge by edge as the painter rounds it.
PixelBox pixelBox(const Object& object, const Scene& scene) {
    const Rect r = object.layoutRect();
    const float k = scene.scale();
    return PixelBox{static_cast<int>(std::labs(std::lround((r.x + r.w) * k) - std::lround(r.x * k))),
                    static_cast<int>(std::labs(std::lround((r.y + r.h) * k) - std::lround(r.y * k)))};
}

class Fonts {
public:
    const FontMeasure& at(int pixels, bool bold) {
        auto& font = fonts_[{pixels, bold}];
        if (!font) {
            std::string error;
            font = FontMeasure::open(bold ? kBoldFont : kRegularFont, pixels, false, error);
            if (!font) throw std::runtime_error(error);
        }
        return *font;
    }

private:
    std::map<std::pair<int, bool>, std::unique_ptr<FontMeasure>> fonts_;
};

std::vector<std::string> authoredLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (text.empty() || text.back() == '\n') lines.emplace_back();
    return lines;
}

// The height of LINES lines PITCH pixels apart, the last one the font's own line high.
int blockHeight(size_t lines, int lineSkip, int pitch) {
    return lines == 0 ? 0 : static_cast<int>(lines - 1) * pitch + lineSkip;
}

// Every line as written, none wrapped, none wider than the box, and the block no taller.
void expectFits(const std::string& text, const TextPart& style, const Object& box, const Scene& scene, Fonts& fonts,
                const std::string& where) {
    const int pixels = std::clamp(static_cast<int>(std::lround(style.size * scene.scale())), 1, 2000);
    const FontMeasure& font = fonts.at(pixels, style.bold);
    const PixelBox size = pixelBox(box, scene);
    const auto measure = [&font](const std::string& run) { return font.width(run); };
    const std::vector<std::string> lines = wrapText(text, size.w, measure, writtenIn(text));
    const std::vector<std::string> authored = authoredLines(text);
    std::string widths;
    for (const std::string& line : authored) {
        widths += " " + std::to_string(font.width(line));
        EXPECT_LE(font.width(line), size.w) << where << ": \"" << line << "\" at " << pixels << " px";
    }
    std::string drawn;
    for (const std::string& line : lines) drawn += (drawn.empty() ? "" : " / ") + line;
    EXPECT_EQ(lines.size(), authored.size())
        << where << " wraps in a box " << size.w << " px wide as " << drawn << " (lines" << widths << " px)";
    const int pitch = linePitch(font.lineSkip(), pixels, style.lineSpacing);
    EXPECT_LE(blockHeight(lines.size(), font.lineSkip(), pitch), size.h)
        << where << ": " << lines.size() << " lines " << pitch << " px apart in a box " << size.h << " px high";
}

struct Screen {
    int width, height;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// Every screen in both languages: English runs longer, and its lines are written to fit too.
class ShippedTexts : public ::testing::TestWithParam<std::tuple<Screen, Language>> {
protected:
    void SetUp() override {
        std::vector<std::string> problems;
        translation_ = loadTranslation(WR_SOURCE_DIR "/assets", std::get<1>(GetParam()), problems);
        for (const std::string& p : problems) ADD_FAILURE() << p;
        loader_.setTranslation(&translation_);
    }

    std::unique_ptr<Scene> load(const std::string& name) {
        std::vector<std::string> errors;
        auto scene = loader_.load(name, errors);
        for (const std::string& e : errors) ADD_FAILURE() << e;
        const Screen& screen = std::get<0>(GetParam());
        if (scene) scene->setScreen(screen.width, screen.height, portraitFrame(screen.width, screen.height));
        return scene;
    }

    Registry registry_ = [] {
        Registry r;
        registerGameComponents(r);
        return r;
    }();
    AssetCatalog assets_ = AssetCatalog::scan(WR_SOURCE_DIR "/assets");
    SceneLoader loader_{registry_, assets_};
    Translation translation_;
    Fonts fonts_;
};

TEST_P(ShippedTexts, EveryLabelFitsItsBox) {
    int labels = 0;
    for (const auto& file : std::filesystem::directory_iterator(WR_SOURCE_DIR "/assets/scenes")) {
        if (file.path().extension() != ".toml") continue;
        const auto scene = load(file.path().stem().string());
        if (!scene) continue;
        for (const Object* o : scene->objects()) {
            if (!o->text() || o->text()->value.empty()) continue;
            expectFits(o->text()->value, *o->text(), *o, *scene, fonts_, scene->name() + " " + o->path());
            ++labels;
        }
    }
    EXPECT_GT(labels, 50);
}

TEST_P(ShippedTexts, EveryHintFitsTheHintTextBox) {
    const auto scene = load("GameScene");
    ASSERT_TRUE(scene);
    const std::vector<Object*>& boxes = scene->all("objTextHint");
    ASSERT_EQ(boxes.size(), 1u);
    Component* found = nullptr;
    for (const Object* o : scene->objects())
        for (const auto& c : o->components())
            if (c->typeName() == "HintAction") found = c.get();
    ASSERT_TRUE(found);
    Component& hints = *found;
    for (int n = 1; n <= 32; ++n) {
        char field[16];
        std::snprintf(field, sizeof field, "strHint%02d", n);
        const auto text = testing::getField<std::string>(registry_, hints, field);
        ASSERT_FALSE(text.empty()) << field;
        expectFits(text, *boxes[0]->text(), *boxes[0], *scene, fonts_, field);
    }
}

// The hint panel's answer to a tap while no video is ready is one line of the game's, set
// in the prompt's box: it may wrap there, but not leave a mark or a character alone on a
// line, and it must fit the box.
TEST_P(ShippedTexts, TheVideoNotReadyLineFitsThePromptsBox) {
    const auto scene = load("GameScene");
    ASSERT_TRUE(scene);
    const std::vector<Object*>& boxes = scene->all("objTextMesse");
    ASSERT_EQ(boxes.size(), 1u);
    const Object& box = *boxes[0];
    const TextPart& style = *box.text();
    const int pixels = static_cast<int>(std::lround(style.size * scene->scale()));
    const FontMeasure& font = fonts_.at(pixels, style.bold);
    const PixelBox size = pixelBox(box, *scene);
    const std::string notReady = translation_(HintAction::kVideoNotReady);
    const auto lines = wrapText(notReady, size.w, [&font](const std::string& run) { return font.width(run); },
                                writtenIn(notReady));
    std::string drawn;
    for (const std::string& line : lines) {
        drawn += (drawn.empty() ? "" : " / ") + line;
        EXPECT_LE(font.width(line), size.w) << line;
    }
    for (const std::string& line : lines) EXPECT_GT(characters(line), 2) << "a line of its own in " << drawn;
    const int pitch = linePitch(font.lineSkip(), pixels, style.lineSpacing);
    EXPECT_LE(blockHeight(lines.size(), font.lineSkip(), pitch), size.h) << drawn << " in a box " << size.h << " px high";
}

// The phones from 16:9 to 20:9 (the notched one's safe area takes nothing off a label's
// box), and two windows wider than a phone, which draw the game in a frame of aspect 0.75.
INSTANTIATE_TEST_SUITE_P(Screens, ShippedTexts,
                         ::testing::Combine(::testing::Values(Screen{540, 960}, Screen{1080, 2340}, Screen{1125, 2436},
                                                              Screen{1440, 3200}, Screen{800, 800}, Screen{1920, 1080}),
                                            ::testing::Values(Language::Japanese, Language::English)),
                         [](const auto& info) {
                             const Screen& s = std::get<0>(info.param);
                             return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" +
                                    languageCode(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace wr
