// The SQLite progress store: saves that survive a kill whole or not at all, damaged
// and foreign files, and saves that cannot reach the disk for a while.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <regex>
#include <thread>

#include "hosts/desktop/sqlite_store.h"
#include "service_test_support.h"

namespace wr {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::RecordingLog;
using testing::ScratchFolder;
using testing::writeFile;
using Values = std::map<std::string, int32_t>;

struct StoreTest : ::testing::Test {
    ScratchFolder scratch;
    fs::path db = scratch.path / "progress.db";
    RecordingLog log;

    std::unique_ptr<SqliteStore> open() { return SqliteStore::open(db, log); }

    // The moved-aside copies next to the save, by name.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(db.parent_path()))
            if (entry.path().filename().string().starts_with("progress.db.damaged-")) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
};

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
}

// Runs SQL on the file with SQLite directly, as another program would.
void withDatabase(const fs::path& file, const std::function<void(sqlite3*)>& body) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    body(db);
    sqlite3_close(db);
}

// ---- durability ----

TEST_F(StoreTest, WritesAfterTheLastSaveDieWithTheProcess) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordingLog childLog;
        auto store = SqliteStore::open(db, childLog);
        store->writeInt("item_hoki01", -1);
        store->writeInt("item_sissor01", -1);
        store->writeInt("item_taba01", 1);
        store->writeInt("item_boo01", 1);
        store->save();
        store->writeInt("item_taba01", -1);  // a saved key changed, then lost
        store->writeInt("item_brash01", 1);
        store->writeInt("Set_wand01_3", 1);
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: " << status;

    auto store = open();
    EXPECT_EQ(store->all(), (Values{{"item_boo01", 1}, {"item_hoki01", -1}, {"item_sissor01", -1}, {"item_taba01", 1}}));
    EXPECT_TRUE(log.errors.empty());
}

// What the file holds after batch N of the kill test below: every batch writes all of
// its keys with its own number, and even batches start with a clear-all that takes
// the odd batches' extra key away again.
Values afterBatch(int n) {
    Values expected;
    if (n == 0) return expected;
    expected["batch"] = n;
    for (int k = 0; k < 6; ++k) expected["k" + std::to_string(k)] = n;
    if (n % 2 == 1) expected["odd"] = n;
    return expected;
}

TEST_F(StoreTest, AKillDuringSavesKeepsEverySaveWholeOrNotAtAll) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(0, 25);
    for (int round = 0; round < 6; ++round) {
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(acks[0]);
            RecordingLog childLog;
            auto store = SqliteStore::open(db, childLog);
            for (int n = store->readInt("batch") + 1;; ++n) {
                if (n % 2 == 0) store->clearAll();
                for (const auto& [key, value] : afterBatch(n)) store->writeInt(key, value);
                store->save();
                if (write(acks[1], &n, sizeof n) != sizeof n) _exit(4);
            }
        }
        close(acks[1]);
        int lastAcked = 0;
        const bool started = read(acks[0], &lastAcked, sizeof lastAcked) == sizeof lastAcked;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        for (int n = 0; read(acks[0], &n, sizeof n) == sizeof n;) lastAcked = n;
        close(acks[0]);
        ASSERT_TRUE(started) << "round " << round << ": the child never saved";
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended on its own";

        auto store = open();
        const Values found = store->all();
        // A save that returned is on disk; the one under way when the kill came is
        // either all there or not at all.
        const int batch = store->readInt("batch");
        EXPECT_TRUE(batch == lastAcked || batch == lastAcked + 1) << "round " << round << ": batch " << batch
                                                                  << " on disk, " << lastAcked << " acknowledged";
        EXPECT_EQ(found, afterBatch(batch)) << "round " << round;
    }
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

// ---- damaged and foreign files ----

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& db)> make;
    bool movedAside;
    Values kept = {};                  // what the store still reads from the file
    std::vector<std::string> skipped = {};  // keys named by the one line about unreadable values
    bool anotherToolsTable = false;    // the file's other table must outlive our saves
};

std::string randomBytes(size_t size) {
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}

void makeTruncated(const fs::path& file) {
    {
        RecordingLog quiet;
        auto store = SqliteStore::open(file, quiet);
        for (int i = 0; i < 400; ++i) store->writeInt("item_" + std::string(40, 'x') + std::to_string(i), 1);
        store->save();
    }
    fs::resize_file(file, fs::file_size(file) / 2);
}

void makeForeign(const fs::path& file) {
    withDatabase(file, [](sqlite3* db) {
        exec(db, "CREATE TABLE notes(text TEXT)");
        exec(db, "INSERT INTO notes VALUES('left by another tool')");
        exec(db, "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        exec(db, "INSERT INTO progress VALUES('item_wand01', 1), ('item_rose01', -1), ('GK_door01', 1),"
                 " ('too_big', 4294967296), ('too_small', -2147483649), ('words', 'abc')");
    });
}

void makeOtherShape(const fs::path& file) {
    withDatabase(file, [](sqlite3* db) { exec(db, "CREATE TABLE progress(name TEXT, amount REAL)"); });
}

const DamageCase kDamageCases[] = {
    {.name = "empty file", .make = [](const fs::path& f) { writeFile(f, ""); }, .movedAside = false},
    {.name = "zeros",
     .make =
         [](const fs::path& f) {
             writeFile(f, std::string(8192, '\0'));
             writeFile(fs::path(f.string() + "-wal"), randomBytes(100));
         },
     .movedAside = true},
    {.name = "random bytes", .make = [](const fs::path& f) { writeFile(f, randomBytes(20000)); }, .movedAside = true},
    {.name = "truncated database", .make = makeTruncated, .movedAside = true},
    {.name = "progress table of another shape", .make = makeOtherShape, .movedAside = true},
    {.name = "foreign tables and out-of-range values",
     .make = makeForeign,
     .movedAside = false,
     .kept = {{"GK_door01", 1}, {"item_rose01", -1}, {"item_wand01", 1}},
     .skipped = {"too_big", "too_small", "words"},
     .anotherToolsTable = true},
};

TEST_F(StoreTest, DamagedFilesAreMovedAsideAndForeignOnesKeepWhatIsReadable) {
    const std::regex asideName(R"(progress\.db\.damaged-\d{8}T\d{6}Z)");
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        db = folder.path / "progress.db";
        log.errors.clear();
        c.make(db);
        const std::string original = readFile(db);
        const fs::path wal = db.string() + "-wal";
        const std::string originalWal = fs::exists(wal) ? readFile(wal) : "";

        auto store = open();
        EXPECT_EQ(store->all(), c.kept);
        EXPECT_TRUE(store->onDisk());
        std::vector<fs::path> aside;
        for (const auto& file : asideFiles())
            if (std::regex_match(file.filename().string(), asideName)) aside.push_back(file);
        if (c.movedAside) {
            ASSERT_EQ(log.errors.size(), 1u);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(readFile(aside[0]) == original) << "the damaged file is kept as it was";
            if (!originalWal.empty()) {
                EXPECT_TRUE(readFile(aside[0].string() + "-wal") == originalWal) << "its journal goes with it";
            }
            EXPECT_NE(log.errors[0].find(db.string()), std::string::npos) << log.errors[0];
            EXPECT_NE(log.errors[0].find(aside[0].string()), std::string::npos) << log.errors[0];
        } else {
            EXPECT_TRUE(asideFiles().empty());
            ASSERT_EQ(log.errors.size(), c.skipped.empty() ? 0u : 1u);
            for (const auto& key : c.skipped) EXPECT_NE(log.errors[0].find(key), std::string::npos) << log.errors[0];
        }

        store->writeInt("item_key01", 1);
        store->save();
        store.reset();
        log.errors.clear();
        Values expected = c.kept;
        expected["item_key01"] = 1;
        EXPECT_EQ(open()->all(), expected);
        // The unreadable values are still in the table, so they are reported again.
        EXPECT_EQ(log.errors.size(), c.skipped.empty() ? 0u : 1u);
        if (c.anotherToolsTable) {
            withDatabase(db, [](sqlite3* raw) {
                sqlite3_stmt* s = nullptr;
                ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM notes", -1, &s, nullptr), SQLITE_OK);
                ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
                EXPECT_EQ(sqlite3_column_int(s, 0), 1);
                sqlite3_finalize(s);
            });
        }
    }
}

// ---- saves that cannot reach the disk ----

// How a case stops saves from reaching the file, and lets them through again. Tests
// run as root, where folder permissions stop nothing, so the blocks are of other kinds.
struct Blocker {
    const char* name;
    std::function<fs::path(const fs::path& folder)> prepare;  // returns the save's path
    std::function<void(const fs::path& db)> block;
    std::function<void(const fs::path& db)> unblock;
    Values before = {};  // on disk before the store opens
    size_t errorsAtOpen;
};

// Another program holding the write lock, or (EXCLUSIVE) the whole file, readers shut out.
struct LockHolder {
    sqlite3* db = nullptr;
    void take(const fs::path& file, bool exclusive = false) {
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        if (exclusive) exec(db, "PRAGMA locking_mode=EXCLUSIVE");
        exec(db, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
        exec(db, "INSERT INTO progress VALUES('from_the_other_program', 7)");
    }
    void release() {
        exec(db, "ROLLBACK");
        sqlite3_close(db);
        db = nullptr;
    }
};

TEST_F(StoreTest, FailedSavesKeepPlayingFromMemoryAndTheNextGoodSaveWritesEverything) {
    static LockHolder lock;
    const Blocker blockers[] = {
        {.name = "the save's folder is a regular file",
         .prepare =
             [](const fs::path& folder) {
                 writeFile(folder / "blocker", "not a folder");
                 return folder / "blocker" / "progress.db";
             },
         .block = [](const fs::path&) {},
         .unblock =
             [](const fs::path& file) {
                 fs::remove(file.parent_path());
                 fs::create_directory(file.parent_path());
             },
         .errorsAtOpen = 1},
        {.name = "another program holds the write lock",
         .prepare =
             [](const fs::path& folder) {
                 const fs::path file = folder / "progress.db";
                 RecordingLog quiet;
                 auto earlier = SqliteStore::open(file, quiet);
                 earlier->writeInt("item_wand01", 1);
                 earlier->writeInt("item_flask01", -1);
                 earlier->save();
                 return file;
             },
         .block = [](const fs::path& file) { lock.take(file); },
         .unblock = [](const fs::path&) { lock.release(); },
         .before = {{"item_flask01", -1}, {"item_wand01", 1}},
         .errorsAtOpen = 0},
    };
    for (const Blocker& b : blockers) {
        SCOPED_TRACE(b.name);
        ScratchFolder folder;
        log.errors.clear();
        db = b.prepare(folder.path);

        auto store = open();
        EXPECT_EQ(store->all(), b.before);
        EXPECT_EQ(log.errors.size(), b.errorsAtOpen);
        b.block(db);

        store->clearAll();
        store->writeInt("item_apple01", 1);
        store->save();
        EXPECT_EQ(log.errors.size(), b.errorsAtOpen + 1) << "one line per failed save";
        store->writeInt("item_apple01", -1);
        store->writeInt("item_rose01", 1);
        store->save();
        EXPECT_EQ(log.errors.size(), b.errorsAtOpen + 2) << "one line per failed save";
        EXPECT_EQ(store->all(), (Values{{"item_apple01", -1}, {"item_rose01", 1}}));
        EXPECT_TRUE(store->hasPendingChanges());

        b.unblock(db);
        store->writeInt("GK_door01", 1);
        store->save();
        EXPECT_EQ(log.errors.size(), b.errorsAtOpen + 2) << (log.errors.empty() ? "" : log.errors.back());
        EXPECT_FALSE(store->hasPendingChanges());
        store.reset();

        // The clear-all went through too: nothing from before the failures is left.
        const Values expected{{"GK_door01", 1}, {"item_apple01", -1}, {"item_rose01", 1}};
        EXPECT_EQ(open()->all(), expected);
    }
}

// A lock that another program keeps for minutes must not stall the game: the start-up
// gives up on the file after StoreWaits::open, every save after StoreWaits::save. The
// bounds below are far above those waits, so that only a store that waits on the lock
// (SQLite's busy timeout, seconds) fails them on a loaded machine.
TEST_F(StoreTest, ALockHeldByAnotherProgramHoldsUpNeitherTheStartNorASave) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kStartBound = std::chrono::milliseconds(1000), kSaveBound = std::chrono::milliseconds(250);
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "the whole file locked" : "the write lock held");
        ScratchFolder folder;
        db = folder.path / "progress.db";
        {
            auto earlier = open();
            earlier->writeInt("item_wand01", 1);
            earlier->save();
        }
        log.errors.clear();
        LockHolder lock;
        lock.take(db, exclusive);

        auto started = Clock::now();
        auto store = open();
        EXPECT_LT(Clock::now() - started, kStartBound);
        // Through the write lock the file can still be read; through the whole file's, not.
        EXPECT_EQ(store->all(), (exclusive ? Values{} : Values{{"item_wand01", 1}}));
        const size_t errorsAtOpen = log.errors.size();
        EXPECT_EQ(errorsAtOpen, exclusive ? 1u : 0u);

        for (int step = 0; step < 5; ++step) {
            store->writeInt("step" + std::to_string(step), 1);
            started = Clock::now();
            store->save();
            EXPECT_LT(Clock::now() - started, kSaveBound) << "step " << step;
            EXPECT_EQ(log.errors.size(), errorsAtOpen + step + 1) << "one line per save that found the lock";
        }
        lock.release();
        store->save();
        EXPECT_FALSE(store->hasPendingChanges());
        EXPECT_EQ(log.errors.size(), errorsAtOpen + 5);
        store.reset();
        Values expected{{"item_wand01", 1}};
        for (int step = 0; step < 5; ++step) expected["step" + std::to_string(step)] = 1;
        EXPECT_EQ(open()->all(), expected);
    }
}

}  // namespace
}  // namespace wr
