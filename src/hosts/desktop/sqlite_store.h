#pragma once
// The desktop progress store: one SQLite file, table progress(key, value).
//
// The game reads from memory only (everything is loaded when the store opens) and its
// writes collect in memory until save(), which commits all of them, a clear-all
// included, in one transaction. A save therefore lands whole or not at all, and it is
// on disk when save() returns. When the file cannot be reached the game keeps
// playing on the values in memory; the next save that gets through writes
// everything since the last one that did.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

#include "engine/services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace wr {

// How long the store waits on a file that another program has locked before it goes on
// without it. A save runs inside a frame, so its wait has to stay within a frame's slack;
// a save that gives up keeps its changes for the next one.
struct StoreWaits {
    std::chrono::milliseconds open{100};  // the start-up's opening and reading, together
    std::chrono::milliseconds save{4};    // each save
};

class SqliteStore : public ProgressStore {
public:
    // Never fails: a damaged file, or one that cannot take our saves, is moved aside (and a
    // fresh one started); an unreachable one, or anything but a file at FILE or beside it
    // (a FIFO, a folder), leaves the store working from memory. An empty FILE: memory only.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, Log& log, StoreWaits waits = {});

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    // Unsaved writes die with the store, as they would with the process.
    ~SqliteStore() override;

    int32_t readInt(const std::string& key) const override;
    void writeInt(const std::string& key, int32_t value) override;
    void save() override;
    void clearAll() override;
    std::map<std::string, int32_t> all() const override;

    const std::filesystem::path& file() const { return file_; }
    // False while the store works from memory only (the file could not be opened).
    bool onDisk() const { return db_ != nullptr; }
    // Changes that no save has made durable yet.
    bool hasPendingChanges() const { return clearPending_ || !pending_.empty(); }

private:
    enum class Outcome { Ready, Damaged, Unreachable };

    SqliteStore(std::filesystem::path file, Log& log, StoreWaits waits);

    // SQLite's busy handler: retries a locked file until waitUntil_.
    static int retryUntilDeadline(void* store, int attempts);
    void allowWaiting(std::chrono::milliseconds wait);

    // Opens the file and loads its rows into DISK; on failure says why in WHY.
    Outcome connect(std::map<std::string, int32_t>& disk, std::string& why);
    // connect(), moving a damaged file aside and starting afresh.
    bool attach(std::map<std::string, int32_t>& disk, std::string& why);
    // The rows of a file that cannot be opened for writing, read without keeping it open.
    std::map<std::string, int32_t> peek();
    bool commitPending(std::string& why);
    void close();
    // The file SQLite holds no longer stands at its name.
    bool heldFileIsGone() const;

    std::filesystem::path file_;
    Log& log_;
    StoreWaits waits_;
    std::chrono::steady_clock::time_point waitUntil_{};

    struct Identity {
        dev_t device;
        ino_t inode;
    };
    std::optional<Identity> held_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;

    std::map<std::string, int32_t> values_;
    // What the next save has to write: every write since the last good save, and
    // whether a clear-all came first.
    std::map<std::string, int32_t> pending_;
    bool clearPending_ = false;
};

}  // namespace wr
