#pragma once
// The player's language. Japanese is the game's own: every text is written in it, in
// the scene files and the code alike. Another language is a table from each Japanese
// text to its translation; a text the table lacks shows in Japanese, never blank.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wr {

enum class Language { Japanese, English };

// "ja", "en": the codes of the options, the settings and the catalogue files.
const char* languageCode(Language language);
// A code as the options and settings write it ("ja", "en"); nothing for any other.
std::optional<Language> languageFromCode(std::string_view code);
// The game's language for a device's preferred locales, first first ("ja_JP", "en-US",
// "fr"): Japanese when the first real language among them is Japanese or when there is
// none ("C", "POSIX", nothing), English for any other.
Language languageForLocales(const std::vector<std::string>& locales);

// Whether TEXT is one to translate: it holds Japanese (anything past ASCII). Digits, the
// dials' letters and a language's own name in Latin letters read the same in every language.
inline bool needsTranslation(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Marks a text of the code that the player reads, for the catalogue's extractor; the
// text itself is looked up by the Translation at the moment it is shown.
constexpr const char* playerText(const char* japanese) { return japanese; }

class Translation {
public:
    Translation() = default;  // Japanese: every text as it is written
    Translation(Language language, std::unordered_map<std::string, std::string> texts)
        : language_(language), texts_(std::move(texts)) {}

    Language language() const { return language_; }
    // TEXT (Japanese) in the player's language: its translation, or TEXT itself.
    const std::string& operator()(const std::string& text) const {
        auto it = texts_.find(text);
        return it == texts_.end() ? text : it->second;
    }
    std::string operator()(const char* text) const { return (*this)(std::string(text)); }
    bool has(const std::string& text) const { return texts_.count(text) != 0; }
    size_t size() const { return texts_.size(); }

private:
    Language language_ = Language::Japanese;
    std::unordered_map<std::string, std::string> texts_;
};

}  // namespace wr
