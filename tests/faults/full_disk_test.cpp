// A full disk and an unwritable folder: saves that fail leave the game playing on the
// values in memory, with one error line per failed save, and the next save that can
// get through writes everything. Twice over: on a small real filesystem that fills up
// or turns read-only (where this machine lets the test mount one), and with a layer
// under SQLite that fails a save at each of its writes in turn.

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/engine.h"
#include "faults_support.h"
#include "game/components.h"
#include "hosts/desktop/sqlite_store.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

namespace wr::faults {
namespace {

// The relative assets path works because GameProcess starts the game in the source tree.
const std::vector<std::string> kRoom = {"--assets", "tests/faults/assets", "--scene", "FaultRoom"};

// The game's error file is only appended to, so this is a running total. The tests compare it
// before and after a step.
size_t errorLines(const fs::path& err) { return linesStartingWith(err, "error: ").size(); }

// ---- a small filesystem of the test's own ----------------------------------------------

// A tmpfs that only this test process and its children see: it goes away with them.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& where) : path_(where) {
        fs::create_directories(path_);
        // The private namespace has to come first, or the tmpfs could show up in the rest of the
        // system. If either step fails, mounted_ stays false and why_ holds the reason a test
        // gives for skipping.
        if (!privateMounts(why_)) return;
        if (mount("wr-faults", path_.c_str(), "tmpfs", 0, "size=1m") != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        // A lazy unmount detaches the tree even if something in it is still open. The tests
        // declare the disk after the scratch folder, so it is unmounted before that folder is
        // removed.
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const fs::path& path() const { return path_; }

    // Writes a file until the filesystem has no room left.
    void fill() {
        std::ofstream filler(path_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // The flush pushes each 4096-byte block to the filesystem, so that a full disk shows up as
        // a failed stream and ends the loop. All of it goes into one file, so makeRoom() frees
        // everything at once.
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    void makeRoom() { fs::remove(path_ / "filler"); }
    bool setReadOnly(bool readOnly) {
        // Linux refuses to turn a filesystem read-only while a file on it is open for writing, so
        // a game that used the disk must have ended before this is called with true.
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return mount("wr-faults", path_.c_str(), "tmpfs", flags, "size=1m") == 0;
    }

private:
    static bool privateMounts(std::string& why) {
        // A static initialiser runs once, so the process leaves its old namespace a single time
        // and later disks get the same answer, including the same reason for a failure.
        static const std::string failure = [] {
            if (unshare(CLONE_NEWNS) != 0) return std::string("cannot unshare the mount namespace: ") + std::strerror(errno);
            // A new namespace can still share mount events with the old one. Making the whole tree
            // private stops a later mount from spreading back.
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("cannot make mounts private: ") + std::strerror(errno);
            return std::string();
        }();
        why = failure;
        return failure.empty();
    }

    fs::path path_;
    bool mounted_ = false;
    std::string why_;
};

TEST(FullDisk, SavesOnAFullDiskFailOneLineEachAndTheFirstOneWithRoomWritesEverything) {
    ScratchFolder scratch;
    SmallDisk disk(scratch.path / "disk");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    // The error file lies outside the small disk, so the game can still report a failed save when
    // that disk is full.
    const fs::path data = disk.path() / "data", save = data / "progress.db", err = scratch.path / "game.err";
    fs::create_directories(data);

    GameProcess game(data, kRoom, err);
    // The answer also shows that the game has started. Checking the error file right after an
    // answer relies on the game writing its error line before it replies.
    ASSERT_EQ(game.ask("press objBtnGet_backet01"), "ok") << readBytes(err);
    ASSERT_EQ(errorLines(err), 0u) << readBytes(err);

    disk.fill();
    // The placement hands out the second bucket: two keys in the save that fails.
    EXPECT_EQ(game.ask("press objBtnSet_nabe"), "ok");
    // This save would have changed item_backet01 from 1 to -1 and added item_backet02. Neither may
    // reach the file, as the check of the save further down shows.
    EXPECT_EQ(errorLines(err), 1u) << readBytes(err);
    EXPECT_EQ(game.ask("press objBtnGet_hoki01"), "ok");
    EXPECT_EQ(errorLines(err), 2u) << "one line per failed save\n" << readBytes(err);
    for (const char* check : {"expect store item_backet01 -1", "expect store item_backet02 1",
                              "expect store item_hoki01 1", "expect hidden objBtnGet_hoki01"})
        EXPECT_EQ(game.ask(check), "ok") << "the game plays on the values in memory: " << check;
    // The copy that readSave() makes goes to the system's temporary folder, not to the full disk,
    // so the reading itself does not run out of room.
    EXPECT_TRUE(sameValues(readSave(save), {{"item_backet01", 1}})) << "the save keeps its last whole step";

    disk.makeRoom();
    // Only the scissors key is new in this step, but its save must also bring the three values
    // left over from the two failed ones, with no further error line.
    EXPECT_EQ(game.ask("press objBtnGet_sissor01"), "ok");
    EXPECT_EQ(errorLines(err), 2u) << readBytes(err);
    const Values everything = {{"item_backet01", -1}, {"item_backet02", 1}, {"item_hoki01", 1}, {"item_sissor01", 1}};
    EXPECT_TRUE(sameValues(readSave(save), everything));
    EXPECT_EQ(game.finish(), 0);

    // A second process has nothing in memory from the first, so what it dumps can only come from
    // the file.
    GameProcess again(data, kRoom, scratch.path / "again.err");
    const auto loaded = storeOfDump(again.ask("dump -").value_or(""));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(sameValues(*loaded, everything));
}

// The data folder is read-only when the game starts (with or without a save in it) and
// becomes writable later on.
TEST(FullDisk, AReadOnlyFolderKeepsTheGamePlayingUntilASaveCanReachIt) {
    const Values earlier = {{"GK_door01", 1}, {"item_wand01", 1}};
    for (const bool withSave : {false, true}) {
        SCOPED_TRACE(withSave ? "a save in the folder" : "no save yet");
        // Both rounds get their own folder and disk, so the round with a save starts from nothing
        // as well.
        ScratchFolder scratch;
        SmallDisk disk(scratch.path / "disk");
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const fs::path data = disk.path() / "data", save = data / "progress.db", err = scratch.path / "game.err";
        fs::create_directories(data);
        if (withSave) {
            GameProcess before(data, kRoom, scratch.path / "before.err");
            for (const auto& [key, value] : earlier) before.ask("store " + key + " " + std::to_string(value));
            // The game must be gone before the remount, since its open save files could make that
            // fail. The status 0 also shows that it closed normally.
            ASSERT_EQ(before.finish(), 0);
        }
        ASSERT_TRUE(disk.setReadOnly(true)) << std::strerror(errno);

        GameProcess game(data, kRoom, err);
        const auto loaded = storeOfDump(game.ask("dump -").value_or(""));
        ASSERT_TRUE(loaded) << "the game did not start:\n" << readBytes(err);
        EXPECT_TRUE(sameValues(*loaded, withSave ? earlier : Values{})) << "what can be read is read";
        // Opening a store in a read-only folder may or may not log a line of its own, so later
        // counts start from here: with one line at the start, the two failed saves must make
        // three.
        const size_t atStart = errorLines(err);
        EXPECT_LE(atStart, 1u) << readBytes(err);
        EXPECT_EQ(game.ask("press objBtnGet_hoki01"), "ok");
        EXPECT_EQ(game.ask("press objBtnGet_sissor01"), "ok");
        EXPECT_EQ(errorLines(err), atStart + 2) << "one line per failed save\n" << readBytes(err);
        EXPECT_EQ(game.ask("expect store item_sissor01 1"), "ok");

        ASSERT_TRUE(disk.setReadOnly(false)) << std::strerror(errno);
        // One press after the folder becomes writable must save three items: its own and the two
        // whose saves failed.
        EXPECT_EQ(game.ask("press objBtnGet_backet01"), "ok");
        EXPECT_EQ(errorLines(err), atStart + 2) << readBytes(err);
        EXPECT_EQ(game.finish(), 0);
        Values expected = withSave ? earlier : Values{};
        // insert() would not replace a key that exists, but none of these are in the earlier save.
        // The result is 3 keys without a save before, or 5 with one.
        expected.insert({{"item_backet01", 1}, {"item_hoki01", 1}, {"item_sissor01", 1}});
        EXPECT_TRUE(sameValues(readSave(save), expected));
    }
}

// ---- a failing layer under SQLite ------------------------------------------------------

// Wraps the default VFS; once armed, the Nth write, sync or truncate from then on and
// every one after it fail, as on a disk that has just filled up.
class FailingVfs {
public:
    // Copies the default VFS and replaces only its name, file size and xOpen, so deleting files,
    // checking paths and telling the time stay as they were. Registered as the default, it is used
    // by every connection that names no VFS, which includes the one in readSaveBytes().
    FailingVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "wr-failing";
        // SQLite allocates this many bytes for each open file: the wrapper first, with room for
        // the real VFS's own file object right behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &open;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Connections opened through the wrapper must be closed by now, because their calls lead into
    // this object. The test declares it before its games, so it is destroyed after them.
    ~FailingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // 0: nothing fails.
    static void failFrom(int nth) {
        // The count restarts at each call, so NTH is relative to this moment: failFrom(3) lets two
        // calls through and fails the third and all that follow.
        calls_ = 0;
        failFrom_ = nth;
    }
    static int calls() { return calls_; }

private:
    struct File {
        // Must stay the first member, since SQLite knows only a sqlite3_file pointer and real()
        // casts that same address back to File.
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    // Counts even when nothing is to fail, which is how the test learns how many calls a save
    // makes. It must run exactly once for each write, truncate or sync.
    static bool fails() { return ++calls_ >= failFrom_ && failFrom_ > 0; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* file = reinterpret_cast<File*>(f);
        // Points just past the wrapper, into the extra room that szOsFile asked for. The real
        // xOpen fills that part and gets its own VFS as the first argument.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = real_->xOpen(real_, name, file->real, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open, so the wrapper
        // sets it exactly when the real file did.
        if (file->real->pMethods) {
            // The copy keeps the real iVersion, which tells SQLite whether the shared-memory and
            // mapping methods exist. Every function is then replaced, because the real ones would
            // take the wrapper for their own file type.
            methods_ = *file->real->pMethods;
            // The lambdas capture nothing, as C function pointers require, and find the real
            // methods through the file they are given. So one table can serve all open files.
            methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                return real(f)->pMethods->xRead(real(f), p, n, at);
            };
            methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                // A failing write passes nothing on, so no part of its block reaches the file.
                return fails() ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), p, n, at);
            };
            methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return fails() ? SQLITE_FULL : real(f)->pMethods->xTruncate(real(f), size);
            };
            methods_.xSync = [](sqlite3_file* f, int flags) {
                // The writes before a failing sync have already reached the real file and can be
                // read back. This is why a step may be on disk in full although its save reported
                // an error.
                return fails() ? SQLITE_IOERR_FSYNC : real(f)->pMethods->xSync(real(f), flags);
            };
            methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            methods_.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
            methods_.xUnlock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
            methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
            methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            // The shared-memory calls, like reads and locks, pass straight through and are not
            // counted; only writes, truncates and syncs can fail.
            methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
            };
            methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            methods_.xShmUnmap = [](sqlite3_file* f, int drop) { return real(f)->pMethods->xShmUnmap(real(f), drop); };
            methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
                return real(f)->pMethods->xFetch(real(f), at, n, p);
            };
            methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            };
            file->base.pMethods = &methods_;
        } else {
            file->base.pMethods = nullptr;
        }
        return rc;
    }

    // Static because SQLite's callbacks get no pointer to this object, so only one FailingVfs can
    // be in use at a time.
    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline sqlite3_io_methods methods_{};
    static inline int calls_ = 0;
    static inline int failFrom_ = 0;
};

// Keeps the error lines in order and drops the others, so a test in the same process can count
// failed saves without an error file.
class ErrorLog : public Log {
public:
    std::vector<std::string> errors;

protected:
    void emit(bool isError, const std::string& line) override {
        if (isError) errors.push_back(line);
    }
};

// The game in this process: the fault room over the real store on FILE.
struct InProcessGame {
    // Takes the host's in-memory services but puts in the log, the SQLite store and the sprites of
    // this object. The components are registered before the scene is loaded, and the scene factory
    // keeps this, so the object must not move.
    explicit InProcessGame(const fs::path& file) {
        registerGameComponents(registry);
        store = SqliteStore::open(file, log);
        Services services = host.services();
        services.log = &log;
        services.store = store.get();
        services.sprites = &catalog;
        engine = std::make_unique<Engine>(registry, services);
        engine->setSceneFactory(
            [this](const std::string& name, std::vector<std::string>& errors) { return loader.load(name, errors); });
        std::vector<std::string> errors;
        EXPECT_TRUE(engine->loadSceneNow("FaultRoom", errors)) << (errors.empty() ? "" : errors.front());
        engine->frame(1.0 / 60);
    }
    void press(const std::string& name) {
        Object* button = engine->findShown(name);
        // A failed ASSERT leaves only this function, not the test that called it, so the test goes
        // on with the step not done.
        ASSERT_NE(button, nullptr) << name << " is not shown";
        engine->press(*button);
        engine->frame(1.0 / 60);
    }

    // The order matters: the loader needs the registry and catalog built before it, and
    // destruction runs backwards, so the engine goes before the store, host and log it has
    // pointers to.
    Registry registry;
    AssetCatalog catalog = AssetCatalog::scan(WR_TEST_DIR "/faults/assets");
    SceneLoader loader{registry, catalog};
    ErrorLog log;
    MemoryHost host;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<Engine> engine;
};

// The steps before the one under test, and the step itself with what it saves.
struct FailingStep {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> step;
    // Final values, not differences: the test lays them over the state from before the step.
    Values saved;      // the keys the step changes, as it leaves them
    std::string next;  // a later step, whose save gets through
    Values nextSaved;
};

// Both steps change several keys in one go, two in the first and four in the second, so a save
// that wrote only some of them would be noticed.
const FailingStep kFailingSteps[] = {
    {.name = "placement that hands out an item",
     .before = {"objBtnGet_backet01"},
     .step = {"objBtnSet_nabe"},
     .saved = {{"item_backet01", -1}, {"item_backet02", 1}},
     .next = "objBtnGet_hoki01",
     .nextSaved = {{"item_hoki01", 1}}},
    {.name = "first combination",
     .before = {"objBtnGet_hoki01", "objBtnGet_sissor01", "ButtonItem (0)", "ButtonItem (0)", "ButtonItem (1)"},
     .step = {"ItemPanelUse"},
     .saved = {{"item_boo01", 1}, {"item_hoki01", -1}, {"item_sissor01", -1}, {"item_taba01", 1}},
     .next = "objBtnGet_backet01",
     .nextSaved = {{"item_backet01", 1}}},
};

TEST(FullDisk, ASaveThatFailsAtAnyOfItsWritesLeavesAWholeStepAndTheNextSaveWritesEverything) {
    // Registered before any game opens its store, and kept for the whole test.
    FailingVfs vfs;
    for (const FailingStep& s : kFailingSteps) {
        SCOPED_TRACE(s.name);
        // How many writes, syncs and truncates the step's save makes when nothing fails.
        int writes = 0;
        {
            // A trial run in its own scope: its store is closed and its folder removed before the
            // rounds with failures start.
            ScratchFolder scratch;
            InProcessGame game(scratch.path / "progress.db");
            for (const auto& b : s.before) game.press(b);
            // Nothing fails, but the count goes back to zero, so the steps that lead up to this
            // one are left out.
            FailingVfs::failFrom(0);
            for (const auto& b : s.step) game.press(b);
            // Read while the game is still open, since closing the store could add writes that do
            // not belong to the step.
            writes = FailingVfs::calls();
        }
        ASSERT_GT(writes, 0);
        // Each round repeats the trial run in a fresh folder, so the step should make the same
        // calls. If there were 3, the rounds would fail all three, then the last two, then only
        // the last.
        for (int nth = 1; nth <= writes; ++nth) {
            SCOPED_TRACE("failing from write " + std::to_string(nth) + " of " + std::to_string(writes));
            ScratchFolder scratch;
            const fs::path file = scratch.path / "progress.db";
            InProcessGame game(file);
            for (const auto& b : s.before) game.press(b);
            const Values before = game.store->all();
            ASSERT_TRUE(game.log.errors.empty()) << game.log.errors.front();

            FailingVfs::failFrom(nth);
            for (const auto& b : s.step) game.press(b);
            // Switched off before anything else: readSave() also goes through this VFS, and the
            // next step's save has to succeed.
            FailingVfs::failFrom(0);
            EXPECT_EQ(game.log.errors.size(), 1u) << "one line for the failed save";
            // For the placement, {item_backet01=1} becomes {item_backet01=-1, item_backet02=1}.
            Values after = before;
            for (const auto& [key, value] : s.saved) after[key] = value;
            EXPECT_TRUE(sameValues(game.store->all(), after)) << "the game plays on the values in memory";
            // Whatever reached the file is a whole step: the one before, or (when only the
            // last sync failed) the step itself.
            const Values onDisk = readSave(file);
            EXPECT_TRUE(onDisk == before || onDisk == after) << "half a step on disk: " << show(onDisk);

            // This save carries the step that failed as well as its own. After the placement the
            // file must hold item_backet01=-1, item_backet02=1 and item_hoki01=1.
            game.press(s.next);
            Values everything = after;
            for (const auto& [key, value] : s.nextSaved) everything[key] = value;
            // The list is never cleared, so a size of still 1 means that this save added no error.
            EXPECT_EQ(game.log.errors.size(), 1u) << game.log.errors.back();
            EXPECT_FALSE(game.store->hasPendingChanges());
            // Compares the file with memory, and the next check compares memory with the expected
            // values; only both together show that the file is right.
            EXPECT_TRUE(sameValues(readSave(file), game.store->all())) << "the next good save writes everything";
            EXPECT_TRUE(sameValues(game.store->all(), everything));
        }
    }
}

}  // namespace
}  // namespace wr::faults
