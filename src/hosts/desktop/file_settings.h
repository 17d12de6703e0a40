#pragma once
// The player's settings on the desktop: a small text file, settings.ini, in the user
// data folder next to (and apart from) the progress save.
//
//   # Witch Room settings
//   sound = off
//   language = en        (only once the player has chosen one in the menu)

#include <filesystem>

#include "engine/services.h"

namespace wr {

class FileSettings : public Settings {
public:
    // Reads FOLDER/settings.ini. A missing file gives the defaults; a file we cannot read,
    // or anything else at its name (a folder, a FIFO), is reported, kept aside as
    // settings.ini.damaged, and the defaults are used. No FOLDER (the data folder was
    // refused): the settings hold for this run only.
    FileSettings(const std::filesystem::path& folder, Log& log);

    bool soundOn() const override { return sound_; }
    // Writes the whole file anew (a new file renamed over the old one), so that a kill
    // mid-write leaves the old settings or the new ones, never half of a file.
    bool setSoundOn(bool on) override;
    std::optional<Language> language() const override { return language_; }
    bool setLanguage(Language language) override;

    const std::filesystem::path& file() const { return file_; }

private:
    bool write();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    Log& log_;
    bool sound_ = true;
    std::optional<Language> language_;
};

}  // namespace wr
