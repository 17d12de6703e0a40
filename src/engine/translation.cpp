#include "engine/translation.h"

#include <cctype>
#include <vector>

namespace wr {

const char* languageCode(Language language) { return language == Language::English ? "en" : "ja"; }

std::optional<Language> languageFromCode(std::string_view code) {
    if (code == "ja") return Language::Japanese;
    if (code == "en") return Language::English;
    return std::nullopt;
}

Language languageForLocales(const std::vector<std::string>& locales) {
    for (const std::string& locale : locales) {
        // The language is what comes before the region or the encoding: "ja_JP.UTF-8", "en-US".
        std::string code = locale.substr(0, locale.find_first_of("_-.@"));
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool letters = code.size() >= 2 && code.size() <= 3 &&
                             code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
        if (!letters) continue;  // "C", "POSIX": no language at all
        return code == "ja" ? Language::Japanese : Language::English;
    }
    return Language::Japanese;
}

}  // namespace wr
