// The desktop's lines for every text of the game, written as JSON for the browser test
// (tests/web/text_layout.test.mjs), which lays the same texts out in the browser and
// must get the same lines. Widths are counted in characters, every one a unit wide (the
// browser's wr_wrap_text measures so too), from one character to forty: the narrow boxes
// cut inside runs, the wide ones fit whole sentences.
//
//   wr_desktop_lines OUT.json

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_text_layout.h"
#include "scenefile/catalogue.h"
#include "../../support/game_texts.h"

namespace {

// Texts beyond the game's own: the cases its Japanese does not have yet, and English.
struct Sample {
    const char* text;
    wr::Language language;
};
constexpr Sample kSamples[] = {
    {"そして――扉が開いた。", wr::Language::Japanese},
    {"えっと……どうしよう？", wr::Language::Japanese},
    {"ダイヤルを「１２３」に合わせる", wr::Language::Japanese},
    {"人々は「々」を繰り返しの記号と呼ぶ", wr::Language::Japanese},
    {"Tap the door twice to open it.", wr::Language::English},
    {"A well-known key, \xE2\x80\x9Cthe witch\xE2\x80\x99s key\xE2\x80\x9D, opens the freezer (code 1234).",
     wr::Language::English},
    {"Extraordinarily long words are cut only when they must be.", wr::Language::English},
};

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int characters(const std::string& run) {
    int n = 0;
    for (unsigned char c : run) n += (c & 0xC0) != 0x80;
    return n;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wr_desktop_lines OUT.json\n";
        return 2;
    }
    std::vector<Sample> texts;
    const std::vector<std::string> game = wr::testing::gameTexts(WR_SOURCE_DIR "/assets");
    for (const std::string& text : game) texts.push_back({text.c_str(), wr::Language::Japanese});
    // The game in English: every translation, broken by the rules the painter chooses for it.
    std::vector<std::string> problems;
    std::vector<std::string> english;
    for (const auto& entry : wr::readCatalogue(readFile(WR_SOURCE_DIR "/assets/lang/en.po"), "en.po", problems))
        if (!entry.translation.empty()) english.push_back(entry.translation);
    for (const std::string& p : problems) std::cerr << p << "\n";
    for (const std::string& text : english) texts.push_back({text.c_str(), wr::writtenIn(text)});
    for (const Sample& sample : kSamples) texts.push_back(sample);

    std::string json = "{\"measure\": \"characters\", \"cases\": [\n";
    bool first = true;
    for (const Sample& sample : texts) {
        for (int width = 1; width <= 40; ++width) {
            json += first ? "" : ",\n";
            first = false;
            json += "{\"text\": " + quoted(sample.text) + ", \"language\": " +
                    std::to_string(static_cast<int>(sample.language)) + ", \"width\": " + std::to_string(width) +
                    ", \"lines\": [";
            const auto lines = wr::wrapText(sample.text, width, characters, sample.language);
            for (size_t i = 0; i < lines.size(); ++i) json += (i ? ", " : "") + quoted(lines[i]);
            json += "]}";
        }
    }
    json += "\n]}\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << json;
    if (!out.flush()) {
        std::cerr << "wr_desktop_lines: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
