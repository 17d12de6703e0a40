// Damaged saves: the real game started on save files that are empty, cut short, random,
// someone else's, left over by a killed run, locked by another program, or hold values
// that are no 32-bit integers. Each time the game starts and plays, and the save either
// gives what it can or is kept aside with one line saying so; none crashes or hangs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "faults_support.h"
#include "hosts/desktop/sqlite_store.h"

namespace wr::faults {
namespace {

const std::vector<std::string> kRoom = {"--assets", "tests/faults/assets", "--scene", "FaultRoom"};
const Values kProgress = {{"GK_door01", 1}, {"item_rose01", -1}, {"item_wand01", 1}};
// The step each case plays once the game is up, and what it saves.
const char* const kStep = "press objBtnGet_hoki01";
const Values kStepSaves = {{"item_hoki01", 1}};

void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
}

// Runs SQL on FILE with SQLite itself, as another program would.
void withDatabase(const fs::path& file, const std::function<void(sqlite3*)>& body) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    body(db);
    sqlite3_close(db);
}

// A save of many pages, so that cuts fall in its header, its schema and its rows.
Values manyKeys() {
    Values values = kProgress;
    for (int i = 0; i < 300; ++i) values["hint_" + std::string(40, 'x') + std::to_string(i)] = 1;
    return values;
}

std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}

void cutTo(const fs::path& file, size_t size) {
    makeSave(file, manyKeys());
    fs::resize_file(file, size);
}

void cutBy(const fs::path& file, size_t bytes) {
    makeSave(file, manyKeys());
    fs::resize_file(file, fs::file_size(file) - bytes);
}

// A game on FILE that runs SAVES and is killed before it closes the save.
void killedAfter(const fs::path& file, const std::function<void(SqliteStore&)>& saves) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QuietLog log;
        auto store = SqliteStore::open(file, log);
        saves(*store);
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// A game killed after its saves: they are all in the -wal, none in the database file.
// The last one (LAST) may be cut in the middle of its frames, as a kill during it would.
void killedAfterSaves(const fs::path& file, bool tornLast) {
    ASSERT_NO_FATAL_FAILURE(killedAfter(file, [](SqliteStore& store) {
        for (const auto& [key, value] : kProgress) {
            store.writeInt(key, value);
            store.save();
        }
        store.writeInt("item_apple01", 1);
        store.writeInt("item_okasi01", 1);
        store.save();
    }));
    const fs::path wal = file.string() + "-wal";
    const WalLog log = readWal(readBytes(wal));
    ASSERT_GE(log.commitEnds.size(), 2u);
    if (tornLast) fs::resize_file(wal, log.commitEnds[log.commitEnds.size() - 2] + 100);
}

// A killed game's -wal beside a file one of whose pages has since gone bad (a page the
// -wal does not hold): the file is damaged, and a connection that closed on it normally
// would first copy the -wal's pages into it.
void damagedBesideAWal(const fs::path& file) {
    makeSave(file, manyKeys());
    ASSERT_NO_FATAL_FAILURE(killedAfter(file, [](SqliteStore& store) {
        store.writeInt("item_apple01", 1);
        store.save();
    }));
    ASSERT_TRUE(readWal(readBytes(file.string() + "-wal")).valid);
    std::string bytes = readBytes(file);
    constexpr size_t kPage = 4096;
    ASSERT_GT(bytes.size(), 4 * kPage);
    const std::string noise = randomBytes(kPage, 11);
    bytes.replace(2 * kPage, kPage, noise);
    writeBytes(file, bytes);
}

// A transaction of another program killed after it had written part of its pages into
// the file: the file is half new, and the rollback journal beside it holds the old pages.
void hotJournal(const fs::path& file) {
    withDatabase(file, [](sqlite3* db) {
        exec(db, "PRAGMA journal_mode=DELETE");
        exec(db, "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        exec(db, "INSERT INTO progress VALUES('GK_door01', 1), ('item_rose01', -1), ('item_wand01', 1)");
    });
    const fs::path copy = file.string() + ".copy";
    withDatabase(file, [&](sqlite3* db) {
        exec(db, "PRAGMA cache_size=1");
        exec(db, "BEGIN");
        for (int i = 0; i < 200; ++i)
            exec(db, "INSERT INTO progress VALUES('spill_" + std::string(60, 'y') + std::to_string(i) + "', 1)");
        exec(db, "UPDATE progress SET value = 5 WHERE key = 'item_wand01'");
        ASSERT_TRUE(fs::exists(file.string() + "-journal")) << "no journal: nothing spilled";
        // What a kill would leave: the file and its journal as they are now.
        writeBytes(copy, readBytes(file));
        writeBytes(copy.string() + "-journal", readBytes(file.string() + "-journal"));
        exec(db, "ROLLBACK");
    });
    fs::rename(copy, file);
    fs::rename(copy.string() + "-journal", file.string() + "-journal");
}

struct DamagedSave {
    std::string name;
    std::function<void(const fs::path& save)> make;
    Values loaded;               // what the game reads from it
    bool keptAside;              // moved aside, as it was, and reported
    std::vector<std::string> reported = {};  // parts of the one error line at start; none: no such line
};

std::vector<DamagedSave> damagedSaves() {
    std::vector<DamagedSave> cases = {
        {"zero length", [](const fs::path& f) { writeBytes(f, ""); }, {}, false},
        {"one byte", [](const fs::path& f) { cutTo(f, 1); }, {}, true, {"is damaged"}},
        {"random bytes", [](const fs::path& f) { writeBytes(f, randomBytes(20000, 7)); }, {}, true, {"is damaged"}},
        {"a page of random bytes", [](const fs::path& f) { writeBytes(f, randomBytes(4096, 8)); }, {}, true,
         {"is damaged"}},
        {"SQLite's header over random pages",
         [](const fs::path& f) {
             makeSave(f, kProgress);
             std::string bytes = readBytes(f);
             const std::string noise = randomBytes(bytes.size() - 100, 9);
             bytes.replace(100, noise.size(), noise);
             writeBytes(f, bytes);
         },
         {}, true, {"is damaged"}},
        {"cut by its last page", [](const fs::path& f) { cutBy(f, 4096); }, {}, true, {{"is damaged"}}},
        {"a valid database with a foreign table beside ours",
         [](const fs::path& f) {
             makeSave(f, kProgress);
             withDatabase(f, [](sqlite3* db) {
                 exec(db, "CREATE TABLE notes(text TEXT)");
                 exec(db, "INSERT INTO notes VALUES('left by another tool')");
             });
         },
         kProgress, false},
        {"a valid database with only a foreign table",
         [](const fs::path& f) { withDatabase(f, [](sqlite3* db) { exec(db, "CREATE TABLE notes(text TEXT)"); }); },
         {}, false},
        {"a progress table of another shape",
         [](const fs::path& f) {
             withDatabase(f, [](sqlite3* db) { exec(db, "CREATE TABLE progress(name TEXT, amount REAL)"); });
         },
         {}, true, {"is damaged"}},
        {"a progress that is a view",
         [](const fs::path& f) {
             withDatabase(f, [](sqlite3* db) {
                 exec(db, "CREATE TABLE other(key TEXT, value INTEGER)");
                 exec(db, "INSERT INTO other VALUES('GK_door01', 1)");
                 exec(db, "CREATE VIEW progress AS SELECT key, value FROM other");
             });
         },
         {}, true, {"is damaged (progress is a view, not a table)"}},
        {"a schema that does not parse",
         [](const fs::path& f) {
             makeSave(f, kProgress);
             withDatabase(f, [](sqlite3* db) {
                 exec(db, "PRAGMA writable_schema=ON");
                 exec(db, "UPDATE sqlite_master SET sql = 'CREATE TABLE progress(' WHERE name = 'progress'");
             });
         },
         {}, true, {"is damaged"}},
        {"values outside the 32-bit range, text, reals and a null key",
         [](const fs::path& f) {
             makeSave(f, kProgress);
             withDatabase(f, [](sqlite3* db) {
                 exec(db, "INSERT INTO progress VALUES('too_big', 2147483648), ('too_small', -2147483649),"
                          " ('huge', 9223372036854775807), ('words', 'abc'), ('half', 0.5), (NULL, 1)");
             });
         },
         kProgress, false, {"6 values that are no 32-bit integers, read as 0: ", "too_big", "too_small", "huge", "words",
                            "half", "(null)"}},
        {"a left-over -wal of a killed game", [](const fs::path& f) { killedAfterSaves(f, false); },
         [] {
             Values v = kProgress;
             v["item_apple01"] = 1;
             v["item_okasi01"] = 1;
             return v;
         }(),
         false},
        {"a left-over -wal whose last save was cut short", [](const fs::path& f) { killedAfterSaves(f, true); },
         kProgress, false},
        {"a damaged file beside the -wal of a killed game", damagedBesideAWal, {}, true, {"is damaged"}},
        {"a hot rollback journal of another program", hotJournal, kProgress, false},
        {"a stray empty journal beside a good save",
         [](const fs::path& f) {
             makeSave(f, kProgress);
             writeBytes(f.string() + "-journal", "");
         },
         kProgress, false},
        {"a stray journal of random bytes beside a good save",
         [](const fs::path& f) {
             makeSave(f, kProgress);
             writeBytes(f.string() + "-journal", randomBytes(3000, 10));
         },
         kProgress, false},
    };
    for (size_t cut : {50, 100, 101, 512, 4096, 8192, 26624}) {
        cases.push_back({"cut to " + std::to_string(cut) + " bytes", [cut](const fs::path& f) { cutTo(f, cut); }, {},
                         true, {"is damaged"}});
    }
    return cases;
}

std::vector<fs::path> asideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("progress.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

TEST(DamagedSaves, TheGameStartsOnEachAndKeepsWhatItCanOrSetsTheFileAsideWithOneLine) {
    for (const DamagedSave& c : damagedSaves()) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const fs::path data = scratch.path / "data", save = data / "progress.db", err = scratch.path / "game.err";
        fs::create_directories(data);
        c.make(save);
        if (::testing::Test::HasFatalFailure()) return;
        const std::string original = readBytes(save), originalWal = readBytes(save.string() + "-wal");

        GameProcess game(data, kRoom, err);
        const auto loaded = storeOfDump(game.ask("dump -", 20s).value_or(""));
        ASSERT_TRUE(loaded) << "the game did not start:\n" << readBytes(err);
        EXPECT_TRUE(sameValues(*loaded, c.loaded));
        const auto atStart = linesStartingWith(err, "error: ");
        if (c.reported.empty()) {
            EXPECT_TRUE(atStart.empty()) << atStart.front();
        } else {
            ASSERT_EQ(atStart.size(), 1u) << readBytes(err);
            for (const auto& part : c.reported) EXPECT_NE(atStart[0].find(part), std::string::npos) << atStart[0];
        }
        const auto aside = asideFiles(data);
        if (c.keptAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(readBytes(aside[0]) == original) << "the damaged save is kept as it was";
            EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == originalWal) << "and so is its -wal";
            ASSERT_FALSE(atStart.empty());
            EXPECT_NE(atStart[0].find(aside[0].string()), std::string::npos) << atStart[0];
        } else {
            EXPECT_TRUE(aside.empty());
        }

        EXPECT_EQ(game.ask(kStep), "ok");
        const auto status = game.finish();
        ASSERT_TRUE(status && *status == 0) << describeStatus(status.value_or(-1)) << "\n" << readBytes(err);
        EXPECT_EQ(linesStartingWith(err, "error: ").size(), atStart.size()) << "the step's save failed:\n"
                                                                           << readBytes(err);
        Values expected = c.loaded;
        expected.insert(kStepSaves.begin(), kStepSaves.end());
        EXPECT_TRUE(sameValues(readSave(save), expected));
    }
}

TEST(DamagedSaves, AnotherToolsTableOutlivesTheGamesSaves) {
    ScratchFolder scratch;
    const fs::path data = scratch.path / "data", save = data / "progress.db";
    fs::create_directories(data);
    makeSave(save, kProgress);
    withDatabase(save, [](sqlite3* db) {
        exec(db, "CREATE TABLE notes(text TEXT)");
        exec(db, "INSERT INTO notes VALUES('left by another tool')");
    });
    GameProcess game(data, kRoom, scratch.path / "game.err");
    EXPECT_EQ(game.ask(kStep), "ok");
    EXPECT_EQ(game.finish(), 0);
    withDatabase(save, [](sqlite3* db) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT text FROM notes", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "left by another tool");
        sqlite3_finalize(s);
    });
}

// Another program holds the save's lock from before the game starts until after its
// first steps: the game starts at once, plays on without waiting on the file, one error
// line for each save that found it locked, and the first save that gets through writes
// everything, over what the file held. The bounds are far above the store's waits
// (StoreWaits) and far below SQLite's busy timeout of seconds, which froze every step.
TEST(DamagedSaves, ASaveLockedByAnotherProgramNeverHoldsUpPlayAndCostsNothingOnceTheLockIsGone) {
    using Clock = std::chrono::steady_clock;
    ScratchFolder scratch;
    const fs::path data = scratch.path / "data", save = data / "progress.db", err = scratch.path / "game.err";
    fs::create_directories(data);
    makeSave(save, kProgress);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &other), SQLITE_OK);
    exec(other, "PRAGMA locking_mode=EXCLUSIVE");
    exec(other, "BEGIN EXCLUSIVE");
    exec(other, "INSERT INTO progress VALUES('from_the_other_program', 7)");

    GameProcess game(data, kRoom, err);
    auto started = Clock::now();
    const auto loaded = storeOfDump(game.ask("dump -", 30s).value_or(""));
    ASSERT_TRUE(loaded) << "the game did not start:\n" << readBytes(err);
    EXPECT_LT(Clock::now() - started, 1500ms) << "the start waited on the lock";
    EXPECT_TRUE(sameValues(*loaded, {})) << "nothing can be read through the lock";
    ASSERT_EQ(linesStartingWith(err, "error: ").size(), 1u) << readBytes(err);

    const std::vector<std::pair<std::string, Values>> steps = {
        {kStep, kStepSaves},
        {"press objBtnGet_sissor01", {{"item_sissor01", 1}}},
        {"press objBtnGet_backet01", {{"item_backet01", 1}}},
    };
    Values played;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].first);
        started = Clock::now();
        EXPECT_EQ(game.ask(steps[i].first, 30s), "ok");
        EXPECT_LT(Clock::now() - started, 1000ms) << "the step waited on the lock";
        EXPECT_EQ(linesStartingWith(err, "error: ").size(), i + 2) << "one line for the save that failed\n"
                                                                    << readBytes(err);
        played.insert(steps[i].second.begin(), steps[i].second.end());
        EXPECT_TRUE(sameValues(storeOfDump(game.ask("dump -").value_or("")).value_or(Values{}), played))
            << "the game plays on the values in memory";
    }

    exec(other, "ROLLBACK");
    sqlite3_close(other);
    EXPECT_EQ(game.ask("store item_okasi01 1", 30s), "ok");
    EXPECT_EQ(linesStartingWith(err, "error: ").size(), steps.size() + 1) << readBytes(err);
    Values expected = kProgress;
    expected.insert(played.begin(), played.end());
    expected["item_okasi01"] = 1;
    EXPECT_TRUE(sameValues(storeOfDump(game.ask("dump -").value_or("")).value_or(Values{}), expected));
    EXPECT_EQ(game.finish(), 0);
    EXPECT_TRUE(sameValues(readSave(save), expected));
}

}  // namespace
}  // namespace wr::faults
