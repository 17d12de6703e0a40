/*
 * Turns the text of a .po file into entries, and a language's catalogue into the table that
 * translates the game's texts. loadTranslation reads the file at cataloguePath and hands its text
 * to readCatalogue, which goes line by line, collects one entry at a time and decodes strings with
 * unquote. A faulty entry costs a problem line and itself, while the rest of the file is still
 * read. poQuote goes the other way, from a text to its quoted form.
 */
#include "scenefile/catalogue.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace wr {

namespace {

// The contents of one quoted .po string starting at LINE[AT] ('"'), escapes undone;
// false with WHY when it is not one.
bool unquote(const std::string& line, size_t at, std::string& out, std::string& why) {
    // AT may lie past the end: a keyword with nothing after it gives line.size(), one followed by
    // blanks alone gives npos, and both stop here.
    if (at >= line.size() || line[at] != '"') {
        why = "expected a quoted string";
        return false;
    }
    for (size_t i = at + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (line.find_first_not_of(" \t\r", i + 1) != std::string::npos) {
                why = "text after the closing quote";
                return false;
            }
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash takes the next character with it, so \" does not close the string; a
        // backslash that ends the line falls out to the message about the missing quote.
        if (++i == line.size()) break;
        switch (line[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: why = std::string("unknown escape \\") + line[i]; return false;
        }
    }
    why = "the string has no closing quote";
    return false;
}

}  // namespace

std::vector<CatalogueEntry> readCatalogue(const std::string& text, const std::string& file,
                                          std::vector<std::string>& problems) {
    std::vector<CatalogueEntry> entries;
    std::istringstream in(text);
    CatalogueEntry entry;
    enum class Into { Nothing, Context, Id, Plural, Str } into = Into::Nothing;
    bool fuzzyNext = false, broken = false, haveId = false;
    std::string context;
    // Called wherever an entry may end. fuzzyNext is left alone, since a "#, fuzzy" line belongs
    // to the entry after it.
    auto finish = [&] {
        if (haveId && !broken && !entry.original.empty()) entries.push_back(entry);  // the empty msgid is the header
        entry = CatalogueEntry{};
        context.clear();
        into = Into::Nothing;
        haveId = broken = false;
    };
    auto problem = [&](int line, const std::string& what) {
        problems.push_back(file + ":" + std::to_string(line) + ": " + what);
        broken = true;
    };
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            if (haveId) finish();
            continue;
        }
        if (line[first] == '#') {
            // A comment after a msgstr already belongs to the next entry, so a string that follows
            // it continues nothing.
            if (haveId && into == Into::Str) finish();
            if (line.compare(first, 2, "#,") == 0 && line.find("fuzzy", first) != std::string::npos) fuzzyNext = true;
            continue;
        }
        std::string why;
        std::string piece;
        if (line[first] == '"') {
            if (into == Into::Nothing) {
                problem(number, "a string continues no msgid or msgstr");
                continue;
            }
            if (!unquote(line, first, piece, why)) {
                problem(number, why);
                continue;
            }
            // Continuation lines append: msgid "" followed by "ab" and "cd" gives "abcd". Those of
            // a plural form match no branch and are dropped.
            if (into == Into::Id) entry.original += piece;
            else if (into == Into::Str) entry.translation += piece;
            else if (into == Into::Context) context += piece;
            continue;
        }
        const size_t space = line.find_first_of(" \t", first);
        const std::string keyword = line.substr(first, space == std::string::npos ? std::string::npos : space - first);
        const size_t value = space == std::string::npos ? line.size() : line.find_first_not_of(" \t", space);
        if (keyword == "msgctxt" || keyword == "msgid") {
            // An entry starts at its msgctxt, or at its msgid when it has none.
            if (!(keyword == "msgid" && into == Into::Context)) {
                // A msgid that follows its msgctxt carries on the same entry; any other msgid or
                // msgctxt closes the one before, blank line or not, and takes over the pending
                // fuzzy mark.
                if (haveId) finish();
                broken = false;  // a problem between entries belongs to neither
                entry.fuzzy = fuzzyNext;
                fuzzyNext = false;
            }
            haveId = true;
            entry.line = number;
            into = keyword == "msgid" ? Into::Id : Into::Context;
            std::string& target = keyword == "msgid" ? entry.original : context;
            if (!unquote(line, value, target, why)) problem(number, keyword + ": " + why);
        } else if (keyword == "msgid_plural") {
            into = Into::Plural;  // the game has no plural forms; the singular is what it shows
            std::string ignored;
            if (!unquote(line, value, ignored, why)) problem(number, "msgid_plural: " + why);
        } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
            if (!haveId) {
                problem(number, "msgstr without a msgid");
                continue;
            }
            into = Into::Str;
            if (!unquote(line, value, entry.translation, why)) problem(number, keyword + ": " + why);
        } else if (keyword.rfind("msgstr[", 0) == 0) {
            // Forms from msgstr[1] on are checked for good quoting and then dropped; Into::Plural
            // makes their continuation lines go the same way.
            into = Into::Plural;
            std::string ignored;
            if (!unquote(line, value, ignored, why)) problem(number, keyword + ": " + why);
        } else {
            problem(number, "unknown keyword \"" + keyword + "\"");
        }
    }
    // The last entry may have no blank line after it to close it.
    finish();
    // A text translated twice is a mistake of the file: the first one counts.
    std::unordered_map<std::string, int> seen;
    std::vector<CatalogueEntry> unique;
    for (auto& e : entries) {
        auto [it, fresh] = seen.emplace(e.original, e.line);
        if (fresh) unique.push_back(std::move(e));
        else problems.push_back(file + ":" + std::to_string(e.line) + ": msgid already given at line " +
                                std::to_string(it->second));
    }
    return unique;
}

std::filesystem::path cataloguePath(const std::filesystem::path& assetRoot, Language language) {
    if (language == Language::Japanese) return {};
    return assetRoot / "lang" / (std::string(languageCode(language)) + ".po");
}

Translation loadTranslation(const std::filesystem::path& assetRoot, Language language,
                            std::vector<std::string>& problems) {
    if (language == Language::Japanese) return {};
    const auto path = cataloguePath(assetRoot, language);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file puts the failure on text, not on in, so it counts as a catalogue with no
    // entries and is no problem.
    if (in) text << in.rdbuf();
    if (!in) {
        problems.push_back(path.string() + ": cannot read the catalogue; every text shows in Japanese");
        return Translation(language, {});
    }
    std::unordered_map<std::string, std::string> texts;
    for (auto& e : readCatalogue(text.str(), path.string(), problems))
        if (!e.fuzzy && !e.translation.empty()) texts.emplace(std::move(e.original), std::move(e.translation));
    return Translation(language, std::move(texts));
}

// Escapes the same four characters that unquote decodes. Going byte by byte suits UTF-8, whose
// multi-byte characters hold no byte equal to a quote, a backslash or a control character.
std::string poQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace wr
