// The game's own files where something else stands at their names: a FIFO, a folder, a
// link planted to lead a write out of the data folder, a data folder another user made
// first, a save deleted or replaced while the game runs. Each case is the real game on a
// data folder of its own: it never waits on what it finds, writes nothing outside the
// folder, says what it found in the log, and keeps every step it can.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>

#include "faults_support.h"

namespace wr::faults {
namespace {

const std::vector<std::string> kRoom = {"--assets", "tests/faults/assets", "--scene", "FaultRoom"};
const std::vector<std::string> kTitle = {};  // the game's own assets: the title and its sound switch
// playCase writes this text to victim.txt before a case plants anything and compares the whole
// file at the end, so a single byte written through a planted link fails the case.
const std::string kVictim = "a file outside the data folder, never to be written by the game\n";

// The paths of one case. Only scratch, data and outside are stored, the rest are derived from
// them. playCase fills the fields by position, so their order matters.
struct Place {
    fs::path scratch, data, outside;
    // A plant function sets this; any text here makes playCase print it and return before the game
    // is started, without a failure.
    std::string skipped;  // why this machine cannot set the case up
    fs::path victim() const { return outside / "victim.txt"; }
    fs::path save() const { return data / "progress.db"; }
    fs::path cache() const { return data / "raster-cache"; }
    // Where the game makes its data folder when it has neither HOME nor XDG_DATA_HOME.
    fs::path sharedTemporary() const { return scratch / "tmp"; }
    fs::path fallback() const { return sharedTemporary() / "witchroom"; }
};

// One command for the running game. playCase runs first, if there is one, then fills in the
// command's %DATA%, %SCRATCH% and %ENTRY% and sends it, so the files change while the game sits
// between two commands.
struct Step {
    std::string command;  // answered "ok"
    std::function<void(const Place&)> first = {};  // done to the files before it
};

// One row of the tables below, filled by position: a new field belongs at the end with a default,
// or the existing rows shift. plant takes a mutable Place because it may set skipped; check gets a
// const one.
struct FileCase {
    std::string name;
    std::function<void(Place&)> plant;
    std::vector<Step> play;
    // Each text is filled in and looked for as a substring of the game's stderr; the order of the
    // texts is not checked.
    std::vector<std::string> told;  // each stands in the game's developer log
    // An exact count of lines starting with "error: ", so one error too many fails a case just as
    // a missing one does. The raster cases expect a "dropped" message together with a count of 0:
    // it must be told, but not as an error.
    size_t errorLines;              // lines of the log that are errors
    std::vector<std::string> options = kRoom;
    // Called last, once the game has ended with status 0, so it sees the files as the game finally
    // left them.
    std::function<void(const Place&)> check = {};  // what was kept, and what was left alone
    bool findsItsOwnFolder = false;  // no --data, no HOME, no XDG_DATA_HOME
};

// A failed ASSERT returns from this helper only, not from the plant function that called it.
// playCase therefore asks HasFailure() after planting.
void makeFifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }

// symlink_status looks at the name itself and does not follow a link, so a link to a regular file
// gives false here. A missing path gives false too, without throwing.
bool isRegular(const fs::path& path) { return fs::is_regular_file(fs::symlink_status(path)); }

// A few pictures in the raster cache, as a run that drew them leaves it; the name of one.
std::string fillRasterCache(const Place& place) {
    {
        // The inner scope ends this game before the cache folder is listed below. The checks are
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        GameProcess game(place.data, kRoom, place.scratch / "fill.err");
        EXPECT_EQ(game.ask("frames 1"), "ok");
        EXPECT_EQ(game.ask("screenshot " + (place.scratch / "shot.png").string()), "ok");
        EXPECT_EQ(game.ask("frames 1"), "ok");
        EXPECT_EQ(game.finish(), 0);
    }
    // Directory order is unspecified, so this may be whichever of the .px pictures comes first.
    // Callers must use the returned name and not assume a particular picture.
    for (const auto& entry : fs::directory_iterator(place.cache()))
        if (entry.path().extension() == ".px") return entry.path().filename().string();
    // The recorded failure makes playCase stop after the plant, before it starts a game on a cache
    // without an entry.
    ADD_FAILURE() << "the run drew no picture into " << place.cache();
    return {};
}

// The names a write of ENTRY went through before it made names of its own:
// "<entry>.<pid>.tmp", for the process numbers the next game may get.
std::vector<fs::path> guessableTemporaries(const Place& place, const std::string& entry) {
    std::vector<fs::path> names;
    // The game is a child started later, so its process number is likely to be a little above this
    // one. With the test at 1000 the names cover 1001 to 1399.
    for (pid_t pid = getpid() + 1; pid < getpid() + 400; ++pid)
        names.push_back(place.cache() / (entry + "." + std::to_string(pid) + ".tmp"));
    return names;
}

// The picture ENTRY drawn again: a new file of the cache's own at its name.
std::function<void(const Place&)> entryWrittenAgain(const std::string* entry) {
    // The pointer is captured, not the string: the case tables are built while the entry is still
    // empty, and the plant function fills it in later. The string must outlive the table, which is
    // why the callers keep it static.
    return [entry](const Place& place) {
        // A FIFO, link or folder still standing at the name fails here, since isRegular does not
        // follow links.
        EXPECT_TRUE(isRegular(place.cache() / *entry)) << *entry;
        EXPECT_GT(fs::file_size(place.cache() / *entry), 44u);
    };
}

// Removes the database, and on request SQLite's write-ahead log and shared-memory file beside it.
// Leaving those two behind gives the next database at this name side files that belong to the
// deleted one. fs::remove does not fail on a name that is absent.
void removeSave(const Place& place, bool withSideFiles) {
    fs::remove(place.save());
    if (withSideFiles)
        for (const char* side : {"-wal", "-shm"}) fs::remove(place.save().string() + side);
}

// The title's sound switch turned off, and still off at the next start.
const std::vector<Step> kSoundOffKept = {{"frames 1"},
                                         {"tap btnTitleSound"},
                                         {"expect log \"sound: off, kept in the settings\""},
                                         {"restart"},
                                         {"expect sound off"}};

// Cases that once held the game in open() forever.
std::vector<FileCase> noFileCases() {
    // Static so that the lambdas can use it without a capture and after this function has
    // returned. The raster cases of this table share it; each plant overwrites it before its own
    // check reads it.
    static std::string entry;  // set by the case that plants at it
    return {
        {"a FIFO at progress.db", [](Place& p) { makeFifo(p.save()); },
         {{"press objBtnGet_hoki01"}, {"expect store item_hoki01 1"}},
         {"cannot open %DATA%/progress.db (it is a FIFO, not a file)", "keeping progress in memory"},
         2},
        {"a FIFO at the save's -wal",
         [](Place& p) {
             // The save itself is a good one, so the FIFO beside it is the only thing wrong that
             // the game can meet.
             makeSave(p.save(), {{"GK_door01", 1}});
             makeFifo(p.save().string() + "-wal");
         },
         {{"press objBtnGet_hoki01"}, {"expect store item_hoki01 1"}},
         {"progress.db-wal: it is a FIFO, not a file"}, 2},
        {"a FIFO at the save's -journal",
         [](Place& p) {
             // SQLite's rollback journal has a different name from its write-ahead log, so it
             // needs a case of its own.
             makeSave(p.save(), {{"GK_door01", 1}});
             makeFifo(p.save().string() + "-journal");
         },
         {{"press objBtnGet_hoki01"}, {"expect store item_hoki01 1"}},
         {"progress.db-journal: it is a FIFO, not a file"}, 2},
        {"a FIFO at settings.ini", [](Place& p) { makeFifo(p.data / "settings.ini"); },
         kSoundOffKept,
         {"settings.ini cannot be read (it is a FIFO, not a file); kept aside as %DATA%/settings.ini.damaged"}, 1,
         kTitle,
         [](const Place& p) { EXPECT_EQ(readBytes(p.data / "settings.ini"), "# Witch Room settings\nsound = off\n"); }},
        {"a FIFO at log.txt", [](Place& p) { makeFifo(p.data / "log.txt"); },
         {{"press objBtnGet_hoki01"}, {"restart"}, {"expect store item_hoki01 1"}},
         {"log: cannot write %DATA%/log.txt (it is a FIFO, not a file); the log goes to stderr only"}, 1},
        {"a FIFO at analytics.jsonl", [](Place& p) { makeFifo(p.data / "analytics.jsonl"); },
         {{"press objBtnGet_hoki01"}, {"restart"}, {"expect store item_hoki01 1"}},
         {"analytics: cannot write %DATA%/analytics.jsonl (it is a FIFO, not a file)"}, 1},
        {"a FIFO at a raster entry's name",
         [](Place& p) {
             entry = fillRasterCache(p);
             // The name has to be free first: mkfifo fails with EEXIST on a path that exists.
             fs::remove(p.cache() / entry);
             makeFifo(p.cache() / entry);
         },
         {{"frames 1"}, {"screenshot %SCRATCH%/again.png"}, {"frames 1"}},
         {"raster cache: %ENTRY% dropped (it is a FIFO, not a file)"}, 0, kRoom, entryWrittenAgain(&entry)},
        {"FIFOs at a raster entry's guessable temporary names",
         [](Place& p) {
             entry = fillRasterCache(p);
             // With the entry gone, the next run has to draw and write it again. If it stayed, the
             // picture could be read from the cache and no temporary name would be tried.
             fs::remove(p.cache() / entry);
             for (const fs::path& name : guessableTemporaries(p, entry)) makeFifo(name);
         },
         {{"frames 1"}, {"screenshot %SCRATCH%/again.png"}, {"frames 1"}}, {}, 0, kRoom, entryWrittenAgain(&entry)},
    };
}

// Cases that once had the game write through a link to a file outside its folder.
std::vector<FileCase> plantedLinkCases() {
    // Separate from the entry in noFileCases, with the same life: set by a plant, read by that
    // case's check.
    static std::string entry;
    return {
        {"a link at settings.ini.new", [](Place& p) { fs::create_symlink(p.victim(), p.data / "settings.ini.new"); },
         kSoundOffKept,
         {}, 0, kTitle,
         [](const Place& p) {
             EXPECT_EQ(readBytes(p.data / "settings.ini"), "# Witch Room settings\nsound = off\n");
             // readBytes alone would also be satisfied by reading through a link. This shows that
             // settings.ini is a file in its own right, not the planted link moved to that name.
             EXPECT_TRUE(isRegular(p.data / "settings.ini"));
         }},
        {"links at a raster entry's guessable temporary names",
         [](Place& p) {
             entry = fillRasterCache(p);
             // Removed so that the next run must write the entry. A write through one of the links
             // planted below would land in victim.txt, whose bytes playCase compares.
             fs::remove(p.cache() / entry);
             for (const fs::path& name : guessableTemporaries(p, entry)) fs::create_symlink(p.victim(), name);
         },
         {{"frames 1"}, {"screenshot %SCRATCH%/again.png"}, {"frames 1"}}, {}, 0, kRoom, entryWrittenAgain(&entry)},
        {"a link at a raster entry's name",
         [](Place& p) {
             entry = fillRasterCache(p);
             fs::remove(p.cache() / entry);
             // The target exists and is readable, so an open that follows links would succeed and
             // give no sign of trouble.
             fs::create_symlink(p.victim(), p.cache() / entry);
         },
         {{"frames 1"}, {"screenshot %SCRATCH%/again.png"}, {"frames 1"}},
         {"raster cache: %ENTRY% dropped (it is a symbolic link, not a file)"}, 0, kRoom,
         [](const Place& p) {
             entryWrittenAgain(&entry)(p);
             // Dropping the entry must take away the link and not the file it points to.
             EXPECT_TRUE(isRegular(p.victim()));
         }},
        {"a link at progress.db", [](Place& p) { fs::create_symlink(p.victim(), p.save()); },
         {{"press objBtnGet_hoki01"}, {"expect store item_hoki01 1"}},
         {"cannot open %DATA%/progress.db (it is a symbolic link, not a file)", "keeping progress in memory"}, 2,
         kRoom, [](const Place& p) { EXPECT_FALSE(fs::exists(p.victim().string() + "-wal")); }},
        {"a link at log.txt", [](Place& p) { fs::create_symlink(p.victim(), p.data / "log.txt"); },
         {{"press objBtnGet_hoki01"}},
         {"log: cannot write %DATA%/log.txt (it is a symbolic link, not a file); the log goes to stderr only"}, 1},
        {"a link at analytics.jsonl", [](Place& p) { fs::create_symlink(p.victim(), p.data / "analytics.jsonl"); },
         {{"press objBtnGet_hoki01"}},
         {"analytics: cannot write %DATA%/analytics.jsonl (it is a symbolic link, not a file)"}, 1},
        // Root's game, with no home, falls back on the shared temporary folder, where
        // another user has made the folder first and planted links in it.
        {"a fallback data folder made first by another user, with links in it",
         [](Place& p) {
             fs::create_directories(p.fallback());
             for (const char* name : {"settings.ini.new", "log.txt", "analytics.jsonl", "progress.db"})
                 fs::create_symlink(p.victim(), p.fallback() / name);
             // The folder is open to everyone, so its mode alone keeps nobody from writing in it;
             // what sets it apart is its owner.
             fs::permissions(p.fallback(), fs::perms::all);
             // For any user but root the first test is true and chown is not tried. The number
             // 65534 must match the uid in the log text expected below.
             if (geteuid() != 0 || chown(p.fallback().c_str(), 65534, 65534) != 0)
                 p.skipped = "only root can hand a folder to another user";
         },
         {{"press objBtnGet_hoki01"}, {"expect store item_hoki01 1"}},
         {"data folder: %SCRATCH%/tmp/witchroom belongs to another user (uid 65534)",
          "kept in memory for this run only"},
         1, kRoom,
         [](const Place& p) {
             // The two counts work together: four links and four names in all mean nothing was
             // added, removed or replaced. A log.txt turned into a real file would give 3 and 4, a
             // new file beside the links 4 and 5.
             size_t names = 0;
             for (const auto& e : fs::directory_iterator(p.fallback())) names += fs::is_symlink(e.symlink_status());
             EXPECT_EQ(names, 4u) << "nothing was added to the folder";
             EXPECT_EQ(std::distance(fs::directory_iterator(p.fallback()), fs::directory_iterator()), 4);
         },
         true},
        {"a link at the fallback data folder's name",
         [](Place& p) {
             fs::create_directories(p.sharedTemporary());
             // An empty folder as the link's target: whatever the game wrote through the link
             // would stay there and fail the is_empty check.
             fs::create_directories(p.outside / "elsewhere");
             fs::create_symlink(p.outside / "elsewhere", p.fallback());
         },
         {{"press objBtnGet_hoki01"}},
         {"data folder: %SCRATCH%/tmp/witchroom cannot be used (it is a symbolic link, not a folder)"}, 1, kRoom,
         [](const Place& p) { EXPECT_TRUE(fs::is_empty(p.outside / "elsewhere")); }, true},
    };
}

// Cases where what stands there is no damaged file, but one the game could not use.
std::vector<FileCase> unusableCases() {
    static std::string entry;
    // Shared by the two cases in which the fallback folder is fit for use: one where the game has
    // to make it, one where it finds it with mode 0777 and has to narrow it to 0700.
    const auto privateFolderOfOurs = [](const Place& p) {
        struct stat info {};
        // lstat, not stat, so that a link leading to a folder does not pass for the folder itself.
        ASSERT_EQ(lstat(p.fallback().c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask keeps only the nine permission bits; st_mode also holds the file type, which
        // would make the comparison fail.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_TRUE(sameValues(readSave(p.fallback() / "progress.db"), {{"item_hoki01", 1}}));
    };
    // The restart is what makes this a test of the saved file: without it the value could still
    // come from memory.
    const std::vector<Step> saveKept = {{"press objBtnGet_hoki01"}, {"restart"}, {"expect store item_hoki01 1"}};
    // The first key is stored before the save is deleted and the second after. Finding both after
    // the restart shows that the new save also got what the game still held in memory; these are
    // the 2 keys named in the expected log line.
    const std::vector<Step> deletedMidway = {
        {"store item_backet01 1"},
        {"store item_hoki01 1", [](const Place& p) { removeSave(p, true); }},
        {"restart"},
        {"expect store item_backet01 1"},
        {"expect store item_hoki01 1"},
    };
    const auto bothKept = [](const Place& p) {
        EXPECT_TRUE(sameValues(readSave(p.save()), {{"item_backet01", 1}, {"item_hoki01", 1}}));
    };
    return {
        {"the save deleted while the game runs", [](Place&) {}, deletedMidway,
         {"progress store: %DATA%/progress.db is gone (deleted or replaced while the game ran); making it again "
          "with the 2 keys held"},
         1, kRoom, bothKept},
        {"the save deleted while the game runs, its -wal and -shm left", [](Place&) {},
         {{"store item_backet01 1"},
          {"store item_hoki01 1", [](const Place& p) { removeSave(p, false); }},
          {"restart"},
          {"expect store item_backet01 1"},
          {"expect store item_hoki01 1"}},
         {"is gone (deleted or replaced while the game ran)"}, 1, kRoom, bothKept},
        {"the save replaced by another file while the game runs", [](Place&) {},
         {{"store item_backet01 1"},
          {"store item_hoki01 1",
           [](const Place& p) {
               // The other save is built complete outside the data folder and then renamed over
               // the real one, so the name changes from one file to the other in a single step.
               // Both folders lie under the same scratch folder, which a rename needs. Its
               // from_elsewhere key must read 0 after the restart.
               const fs::path other = p.outside / "other.db";
               makeSave(other, {{"from_elsewhere", 5}});
               fs::rename(other, p.save());
           }},
          {"restart"},
          {"expect store item_backet01 1"},
          {"expect store from_elsewhere 0"}},
         {"is gone (deleted or replaced while the game ran)"}, 1, kRoom, bothKept},
        {"a folder at settings.ini",
         [](Place& p) {
             fs::create_directories(p.data / "settings.ini");
             // A file inside shows that the folder was moved as a whole: the check looks for the
             // same text under settings.ini.damaged.
             writeBytes(p.data / "settings.ini" / "notes.txt", "someone's");
         },
         kSoundOffKept,
         {"settings: %DATA%/settings.ini cannot be read (it is a directory, not a file); kept aside as "
          "%DATA%/settings.ini.damaged, the defaults are used"},
         1, kTitle,
         [](const Place& p) { EXPECT_EQ(readBytes(p.data / "settings.ini.damaged" / "notes.txt"), "someone's"); }},
        {"a folder at settings.ini that cannot be set aside",
         [](Place& p) {
             fs::create_directories(p.data / "settings.ini");
             fs::create_directories(p.data / "settings.ini.damaged");
             // The file makes the folder at the .damaged name non-empty. A rename can replace an
             // empty folder but not one with something in it, so settings.ini cannot be moved
             // there.
             writeBytes(p.data / "settings.ini.damaged" / "notes.txt", "an earlier one");
         },
         {{"frames 1"}, {"tap btnTitleSound"}, {"expect log \"sound: off, for this run only: the settings could not keep it\""}},
         {"settings.ini cannot be read (it is a directory, not a file); it cannot be moved aside",
          "so the sound switch holds only until the game ends",
          "settings: cannot write %DATA%/settings.ini: it is a directory, not a file"},
         2, kTitle},
        {"a folder at a raster entry's name",
         [](Place& p) {
             entry = fillRasterCache(p);
             fs::remove(p.cache() / entry);
             // The inner folder makes the entry non-empty, so removing it as a single file or an
             // empty folder would fail, and the check needs a regular file at that name
             // afterwards.
             fs::create_directories(p.cache() / entry / "inside");
         },
         {{"frames 1"}, {"screenshot %SCRATCH%/again.png"}, {"frames 1"}},
         {"raster cache: %ENTRY% dropped (it is a directory, not a file)"}, 0, kRoom,
         [](const Place& p) {
             entryWrittenAgain(&entry)(p);
             // The log must also be free of the text "nothing is kept", so the entry coming back
             // is not enough by itself.
             EXPECT_EQ(readBytes(p.data / "log.txt").find("nothing is kept"), std::string::npos);
         }},
        {"no fallback data folder yet", [](Place& p) { fs::create_directories(p.sharedTemporary()); }, saveKept, {}, 0,
         kRoom, privateFolderOfOurs, true},
        {"our own fallback data folder left open to all",
         [](Place& p) {
             // Made by the user running the test and not handed over, unlike the case with another
             // user's folder; only its mode is too wide.
             fs::create_directories(p.fallback());
             fs::permissions(p.fallback(), fs::perms::all);
         },
         saveKept, {}, 0, kRoom, privateFolderOfOurs, true},
    };
}

// Replaces each occurrence of the three fields, so "%DATA%/log.txt" becomes the full path of that
// case's log. The search starts from the beginning after each replacement, so a value must not
// contain its own field or the loop would not end.
std::string filledIn(std::string text, const Place& place, const std::string& entry) {
    const std::pair<std::string, std::string> fields[] = {
        {"%DATA%", place.data.string()}, {"%SCRATCH%", place.scratch.string()}, {"%ENTRY%", entry}};
    for (const auto& [field, value] : fields)
        for (size_t at; (at = text.find(field)) != std::string::npos;) text.replace(at, field.size(), value);
    return text;
}

// The entry a raster case planted something at: the one .px name that is no file.
std::string plantedEntry(const Place& place) {
    // With the error code, a data folder without a raster cache gives an empty iteration and not
    // an exception. The result is then an empty name, which does no harm as those cases do not use
    // %ENTRY%.
    std::error_code ec;
    // The planted temporary names end in .tmp, so their extension keeps them from being taken for
    // the entry.
    for (const auto& e : fs::directory_iterator(place.cache(), ec))
        if (e.path().extension() == ".px" && !isRegular(e.path())) return e.path().filename().string();
    return {};
}

// Runs one case from an empty scratch folder: victim, plant, game, steps, end of the game, then
// the log and the files. It returns void because the ASSERT macros leave the function by a plain
// return.
void playCase(const FileCase& c) {
    ScratchFolder scratch;
    Place place{scratch.path, scratch.path / "data", scratch.path / "outside", {}};
    fs::create_directories(place.data);
    fs::create_directories(place.outside);
    // Written before planting, because the links planted next need an existing file to point to.
    writeBytes(place.victim(), kVictim);
    c.plant(place);
    // Stops when the plant function or a helper it called recorded a failure, since the game would
    // then run on files that are not what the case describes.
    if (::testing::Test::HasFailure()) return;
    if (!place.skipped.empty()) {
        std::cout << "[ skipped  ] " << c.name << ": " << place.skipped << "\n";
        return;
    }
    // Must be looked up before the game starts: the game puts a regular file at the name, and
    // after that nothing would tell this entry from the others.
    const std::string entry = plantedEntry(place);
    const fs::path err = scratch.path / "game.err";
    std::vector<std::string> environment;
    // TMPDIR leads to the case's own tmp folder, so the fallback folder is made inside the scratch
    // folder and not in the machine's real temporary folder.
    if (c.findsItsOwnFolder) environment = {"HOME", "XDG_DATA_HOME", "TMPDIR=" + place.sharedTemporary().string()};
    GameProcess game(c.findsItsOwnFolder ? fs::path() : place.data, c.options, err, environment);
    // The answers' bound is a minute: what hangs never answers at all.
    for (const Step& step : c.play) {
        if (step.first) step.first(place);
        // The first wrong answer ends the case, because later steps build on earlier ones. The
        // game's stderr is added to the message, as it usually holds the reason.
        ASSERT_EQ(game.ask(filledIn(step.command, place, entry)), "ok") << step.command << "\n" << readBytes(err);
    }
    // The status is optional and is tested before it is read; -1 stands in for a missing one in
    // the message only. The game has to be over before its log and files are judged.
    const auto status = game.finish();
    ASSERT_TRUE(status && *status == 0) << describeStatus(status.value_or(-1)) << "\n" << readBytes(err);
    const std::string said = readBytes(err);
    for (const std::string& part : c.told) {
        const std::string text = filledIn(part, place, entry);
        EXPECT_NE(said.find(text), std::string::npos) << "expected: " << text << "\ngot:\n" << said;
    }
    EXPECT_EQ(linesStartingWith(err, "error: ").size(), c.errorLines) << said;
    // Checked in every case that was played, including those that plant no link.
    EXPECT_EQ(readBytes(place.victim()), kVictim) << "the file outside the data folder was written";
    // Many cases have no check, and calling an empty std::function would throw.
    if (c.check) c.check(place);
}

struct FileFaults : ::testing::TestWithParam<FileCase> {};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of its FileCase.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

TEST_P(FileFaults, NeverWaitsWritesOnlyInsideSaysWhatItFoundAndKeepsEveryStep) { playCase(GetParam()); }

// GoogleTest accepts only letters, digits and underscores in a case name, and names must differ
// within a suite. Other characters are dropped and the next letter is made a capital: "a FIFO at
// the save's -wal" becomes "AFIFOAtTheSaveSWal". Two names that differ only in punctuation or
// capitals after it would clash.
std::string caseName(const ::testing::TestParamInfo<FileCase>& info) {
    std::string name;
    bool capital = true;
    for (char c : info.param.name) {
        // The cast is needed because isalnum and toupper are undefined for negative values, which
        // a plain char can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            capital = true;
            continue;
        }
        name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        capital = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(NoFile, FileFaults, ::testing::ValuesIn(noFileCases()), caseName);
INSTANTIATE_TEST_SUITE_P(PlantedLink, FileFaults, ::testing::ValuesIn(plantedLinkCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Unusable, FileFaults, ::testing::ValuesIn(unusableCases()), caseName);

// Every command that reads the scene files, on a scene whose include (or the scene file
// itself) is a FIFO: each ends by itself and names the file it could not read.
TEST(SceneFileFaults, EveryCommandThatReadsTheScenesEndsByItselfOnAFifo) {
    struct Reader {
        std::string name;
        std::vector<std::string> args;  // %ASSETS%, %DATA% filled in
    };
    const std::vector<Reader> readers = {
        {"the game", {"--headless", "--assets", "%ASSETS%", "--scene", "Main", "--data", "%DATA%", "--script", "-"}},
        {"--check-scenes", {"--check-scenes", "--assets", "%ASSETS%"}},
        {"--explore", {"--explore", "--assets", "%ASSETS%", "--scene", "Main"}},
    };
    struct Fifo {
        std::string name;
        std::string mainToml;  // the scene file's text; none: Main.toml is the FIFO
        std::string told;
    };
    // The include stands on the fourth line of the text, which is where the 4 in "Main.toml:4"
    // comes from; adding a line above it changes the expected message.
    const std::vector<Fifo> fifos = {
        {"an include", "[[object]]\nname = \"A\"\n[[object]]\ninclude = \"parts/pipe.toml\"\n",
         "Main.toml:4: cannot read the included file"},
        {"the scene file", "", "cannot read the scene file"},
    };
    for (const Fifo& fifo : fifos) {
        for (const Reader& reader : readers) {
            // --check-scenes reads only the regular files of the scenes folder: a FIFO scene is none.
            if (fifo.mainToml.empty() && reader.name == "--check-scenes") continue;
            SCOPED_TRACE(fifo.name + ", " + reader.name);
            ScratchFolder scratch;
            const fs::path assets = scratch.path / "assets", data = scratch.path / "data";
            fs::create_directories(assets / "scenes" / "parts");
            fs::create_directories(assets / "sprites");
            fs::create_directories(data);
            // Made for both kinds, though only the first kind's Main.toml refers to it.
            makeFifo(assets / "scenes" / "parts" / "pipe.toml");
            if (fifo.mainToml.empty())
                makeFifo(assets / "scenes" / "Main.toml");
            else
                writeBytes(assets / "scenes" / "Main.toml", fifo.mainToml);
            std::vector<std::string> args;
            // Copied, since the reader lists are const and used again for the next FIFO. A field
            // is replaced only when it is the whole argument.
            for (std::string a : reader.args) {
                if (a == "%ASSETS%") a = assets.string();
                if (a == "%DATA%") a = data.string();
                args.push_back(a);
            }
            const fs::path out = scratch.path / "out.txt";
            const auto status = runToEnd(args, out);
            EXPECT_TRUE(status) << "it waited on the FIFO until it was killed:\n" << readBytes(out);
            // Goes on to the next pair, as there is no status to read; one command that hangs does
            // not hide the results of the others.
            if (!status) continue;
            // Naming the file is not enough: the command must also report failure through its exit
            // status.
            EXPECT_NE(*status, 0) << readBytes(out);
            EXPECT_NE(readBytes(out).find(fifo.told), std::string::npos) << readBytes(out);
        }
    }
}

}  // namespace
}  // namespace wr::faults
