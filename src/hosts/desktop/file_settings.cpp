#include "hosts/desktop/file_settings.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace wr {

namespace {

namespace fs = std::filesystem;

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

FileSettings::FileSettings(const fs::path& folder, Log& log) : file_(folder / "settings.ini"), log_(log) {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::string problem;
    int number = 0;
    bool sound = true;
    std::optional<Language> language;
    if (!in) problem = "cannot be read";
    for (std::string line; problem.empty() && std::getline(in, line);) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? line : trimmed(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string{} : trimmed(line.substr(eq + 1));
        if (key == "sound" && (value == "on" || value == "off"))
            sound = value == "on";
        else if (key == "language" && languageFromCode(value))
            language = languageFromCode(value);
        else
            problem = "line " + std::to_string(number) +
                      ": expected \"sound = on\", \"sound = off\", \"language = ja\" or \"language = en\", got \"" +
                      line + "\"";
    }
    if (problem.empty()) {
        sound_ = sound;
        language_ = language;
        return;
    }
    fs::path aside = file_;
    aside += ".damaged";
    fs::rename(file_, aside, ec);
    log_.error("settings: " + file_.string() + " " + problem + "; kept aside as " +
               (ec ? std::string("(could not move it: ") + ec.message() + ")" : aside.string()) +
               ", the defaults are used");
}

void FileSettings::setSoundOn(bool on) {
    sound_ = on;
    write();
}

void FileSettings::setLanguage(Language language) {
    language_ = language;
    write();
}

void FileSettings::write() {
    fs::path temporary = file_;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "# Witch Room settings\nsound = " << (sound_ ? "on" : "off") << "\n";
        if (language_) out << "language = " << languageCode(*language_) << "\n";
        out.flush();
        if (!out) {
            log_.error("settings: cannot write " + temporary.string() + "; the settings hold until the game ends");
            return;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file_, ec);
    if (ec) log_.error("settings: cannot replace " + file_.string() + ": " + ec.message());
}

}  // namespace wr
