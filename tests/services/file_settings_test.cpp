// The player's settings file: the sound switch survives a new run; a damaged file is
// reported, kept aside and costs nothing but the defaults; a folder it cannot write to
// still keeps the choice for the run.

#include <gtest/gtest.h>

#include <fstream>

#include "hosts/desktop/file_settings.h"
#include "service_test_support.h"

namespace wr {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::RecordingLog;
using testing::ScratchFolder;

TEST(FileSettingsTest, TheSoundSwitchIsKeptForTheNextRun) {
    ScratchFolder scratch;
    RecordingLog log;
    {
        FileSettings first(scratch.path, log);
        EXPECT_TRUE(first.soundOn());  // no file yet: sound on
        EXPECT_FALSE(fs::exists(first.file()));
        EXPECT_TRUE(first.setSoundOn(false)) << "kept";
    }
    FileSettings second(scratch.path, log);
    EXPECT_FALSE(second.soundOn());
    EXPECT_EQ(readFile(second.file()), "# Witch Room settings\nsound = off\n");
    second.setSoundOn(true);
    EXPECT_TRUE(FileSettings(scratch.path, log).soundOn());
    EXPECT_FALSE(fs::exists(scratch.path / "settings.ini.new"));
    EXPECT_TRUE(log.errors.empty());
}

TEST(FileSettingsTest, ADamagedFileIsReportedAndKeptAside) {
    struct Case {
        const char* content;
        const char* line;
    };
    const Case cases[] = {
        {"sound = maybe\n", "line 1: expected \"sound = on\", \"sound = off\", \"language = ja\" or \"language = en\", got \"sound = maybe\""},
        {"# ours\n\nvolume = 3\n", "line 3:"},
        {"sound = off\nsound\n", "line 2:"},
        {"\x89PNG\r\n\x1a\n", "line 1:"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        RecordingLog log;
        { std::ofstream(scratch.path / "settings.ini", std::ios::binary) << c.content; }
        FileSettings settings(scratch.path, log);
        EXPECT_TRUE(settings.soundOn()) << c.content;
        ASSERT_EQ(log.errors.size(), 1u) << c.content;
        EXPECT_NE(log.errors[0].find((scratch.path / "settings.ini").string()), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(c.line), std::string::npos) << log.errors[0];
        EXPECT_EQ(readFile(scratch.path / "settings.ini.damaged"), c.content);
        // The next choice writes a good file again.
        settings.setSoundOn(false);
        EXPECT_FALSE(FileSettings(scratch.path, log).soundOn()) << c.content;
    }
}

TEST(FileSettingsTest, AFolderItCannotWriteStillKeepsTheChoiceForTheRun) {
    ScratchFolder scratch;
    RecordingLog log;
    FileSettings settings(scratch.path / "not-a-folder", log);
    EXPECT_FALSE(settings.setSoundOn(false)) << "not kept";
    EXPECT_FALSE(settings.soundOn());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("cannot write"), std::string::npos) << log.errors[0];
}

}  // namespace
}  // namespace wr
