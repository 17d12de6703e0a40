#pragma once
// The translators' files: a gettext catalogue per language, ASSETS/lang/CODE.po, whose
// msgid is the Japanese text as the scene files and the code write it and whose msgstr is
// its translation. Poedit, Weblate and gettext's own tools read and write the same file.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/translation.h"

namespace wr {

struct CatalogueEntry {
    std::string original;     // msgid
    std::string translation;  // msgstr; empty: not translated yet
    bool fuzzy = false;       // marked for review: not used until a translator clears the mark
    int line = 0;             // where its msgid stands
};

// Reads the entries of a .po file's TEXT (FILE names it in problems). Problems are
// "FILE:LINE: message"; an entry with one is left out, the others are kept.
std::vector<CatalogueEntry> readCatalogue(const std::string& text, const std::string& file,
                                          std::vector<std::string>& problems);

// The catalogue path of LANGUAGE under the asset folder (none for Japanese).
std::filesystem::path cataloguePath(const std::filesystem::path& assetRoot, Language language);

// LANGUAGE's translation from its catalogue: the entries translated and not fuzzy. A
// missing or unreadable catalogue gives an empty table (every text in Japanese) and a problem.
Translation loadTranslation(const std::filesystem::path& assetRoot, Language language,
                            std::vector<std::string>& problems);

// A text as a .po file quotes it: "\"" ... "\"" with \\, \", \n and \t escaped.
std::string poQuote(const std::string& text);

}  // namespace wr
