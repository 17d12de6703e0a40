/*
 * Loads the sound switch and the language choice from a small key = value text file at
 * construction and rewrites that file whole on each change. The constructor parses into local
 * values and adopts them only when the entire text is acceptable; otherwise it renames the file
 * aside and leaves the defaults. Setters change memory first and then write, so a failed write
 * still leaves the new value in force for this run.
 */
#include "hosts/desktop/file_settings.h"

#include <sstream>
#include <system_error>

#include "base/file_bytes.h"
#include "base/safe_files.h"

namespace wr {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.ini";

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    // Blank input has to leave here: substr with npos as its start would throw.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The problem with TEXT as settings, or nothing; SOUND and LANGUAGE get what it says.
std::string problemIn(const std::string& text, bool& sound, std::optional<Language>& language) {
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // getline drops only the newline, so this also strips the carriage return of a CRLF file.
        // "  sound = off\r" becomes "sound = off", then key "sound" and value "off".
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        const auto eq = line.find('=');
        // Without an equals sign the whole line is the key and the value is empty, which no branch
        // accepts.
        const std::string key = eq == std::string::npos ? line : trimmed(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string{} : trimmed(line.substr(eq + 1));
        if (key == "sound" && (value == "on" || value == "off")) {
            sound = value == "on";
        } else if (key == "language" && languageFromCode(value)) {
            language = languageFromCode(value);
        } else {
            return "line " + std::to_string(number) +
                   ": expected \"sound = on\", \"sound = off\", \"language = ja\" or \"language = en\", got \"" +
                   line + "\"";
        }
    }
    return {};
}

}  // namespace

FileSettings::FileSettings(const fs::path& folder, Log& log)
    : folder_(folder), file_(folder.empty() ? fs::path() : folder / kFileName), log_(log) {
    if (folder_.empty()) return;
    // Never waited on: a FIFO at the name would hold the start forever.
    OpenedFile in = openRegularFile(file_, O_RDONLY);
    if (in.absent()) return;
    std::optional<std::string> text;
    std::string problem;
    // Parsing may fill these before it meets a bad line, so the members are untouched until the
    // whole text has passed.
    bool sound = true;
    std::optional<Language> language;
    if (!in)
        problem = "cannot be read (" + in.why + ")";
    else if (!(text = readAll(in.fd.get())))
        problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
    else
        problem = problemIn(*text, sound, language);
    if (problem.empty()) {
        sound_ = sound;
        language_ = language;
        return;
    }
    fs::path aside = file_;
    aside += ".damaged";
    std::error_code ec;
    // Rename replaces an earlier file of that name, so only the latest damaged one is kept.
    fs::rename(file_, aside, ec);
    // What cannot be moved and is no file either stays in the way of every write.
    const std::string kept =
        !ec               ? "kept aside as " + aside.string()
        : in.notRegular() ? "it cannot be moved aside (" + ec.message() +
                                "), so the sound switch holds only until the game ends"
                          : "could not move it aside (" + ec.message() + ")";
    log_.error("settings: " + file_.string() + " " + problem + "; " + kept + ", the defaults are used");
}

bool FileSettings::setSoundOn(bool on) {
    sound_ = on;
    return write();
}

bool FileSettings::setLanguage(Language language) {
    language_ = language;
    return write();
}

bool FileSettings::write() {
    if (folder_.empty()) return false;
    std::string text = std::string("# Witch Room settings\nsound = ") + (sound_ ? "on" : "off") + "\n";
    // Left out until a language is chosen, so the next start also reads none.
    if (language_) text += std::string("language = ") + languageCode(*language_) + "\n";
    std::string why;
    if (replaceFileInFolder(folder_, kFileName, text, ".new", false, why)) return true;
    log_.error("settings: " + why + "; the settings hold until the game ends");
    return false;
}

}  // namespace wr
