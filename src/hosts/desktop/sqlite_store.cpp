#include "hosts/desktop/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/safe_files.h"
#include "base/utc_text.h"

namespace wr {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSideFiles[] = {"-wal", "-shm", "-journal"};

std::string describe(const fs::path& p) { return p.string(); }

std::string count(size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// "20261223T014500Z": sorts by time and is safe in any file name.
std::string utcStamp() { return utcText("%Y%m%dT%H%M%SZ"); }

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

bool anyExists(const fs::path& p) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec))) return true;
    for (auto side : kSideFiles)
        if (fs::exists(fs::symlink_status(withSuffix(p, side), ec))) return true;
    return false;
}

// Keeps a damaged save, and the journal files that belong to it, for whoever wants to
// look at it later. The side files have to go with it: a stale -wal left next to a
// fresh database would be replayed into it.
bool moveAside(const fs::path& file, fs::path& aside, std::string& why) {
    const fs::path base = withSuffix(file, ".damaged-" + utcStamp());
    aside = base;
    for (int n = 2; anyExists(aside); ++n) aside = withSuffix(base, "-" + std::to_string(n));
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    for (auto side : kSideFiles) {
        const fs::path from = withSuffix(file, side);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, withSuffix(aside, side), ec);
        if (ec && !fs::remove(from, ec)) {
            why = "cannot move " + describe(from) + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// What stands beside the save where SQLite would open its -wal, -shm or journal: a FIFO
// or a folder there, or a link, is no file of SQLite's, and a FIFO would hold its open
// forever. Nothing there is fine, and so is what SQLite itself cannot reach (it says why).
std::optional<std::string> sideFileProblem(const fs::path& file) {
    for (auto side : kSideFiles) {
        const fs::path path = withSuffix(file, side);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return describe(path) + ": " + notAFile(info.st_mode);
    }
    return std::nullopt;
}

// What stands at the save's name, looked at without waiting on it before SQLite opens it
// the usual way. A link there is not followed: SQLite would write through it, and make
// its -wal beside whatever it leads to. SQLite takes a one-byte file for a new, empty
// database and writes over it; any non-empty file that does not begin with SQLite's
// header is no save of ours.
enum class Found { Usable, NotAFile, NotADatabase };
Found inspect(const fs::path& file, std::string& why) {
    if (auto problem = sideFileProblem(file)) {
        why = *problem;
        return Found::NotAFile;
    }
    const OpenedFile opened = openRegularFile(file, O_RDONLY | O_NOFOLLOW);
    if (opened.notRegular()) {
        why = opened.why;
        return Found::NotAFile;
    }
    if (!opened) return Found::Usable;  // nothing there yet, or SQLite says why it cannot open it
    char head[16] = {};
    const ssize_t got = ::pread(opened.fd.get(), head, sizeof head, 0);
    if (got == 0 || (got == sizeof head && std::memcmp(head, "SQLite format 3", sizeof head) == 0))
        return Found::Usable;
    why = "file is not a database";
    return Found::NotADatabase;
}

// Side files left beside no save belong to one that is gone: a -wal there would be
// replayed into the new file made under its name.
void removeOrphanedSideFiles(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 || errno != ENOENT) return;
    for (auto side : kSideFiles) {
        const fs::path path = withSuffix(file, side);
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
}

// The type of what the schema holds under NAME other than a table ("view", "index"), if anything.
std::string otherThanATable(sqlite3* db, const char* name) {
    sqlite3_stmt* select = nullptr;
    std::string type;
    const char* const sql =
        "SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE AND type IN ('view', 'index')";
    if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(select, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(select) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(select, 0)) type = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(select);
    return type;
}

// FILE as a URI that opens it read-only without locks, write-ahead log or -shm.
std::string immutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// SQLite's integrity report puts each finding on a line of its own; the log's line is one.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "; ";
        else if (c != '\r') out += c;
    }
    return out;
}

// Runs a statement that returns no rows we need, keeping it ready for the next run.
int run(sqlite3_stmt* statement) {
    int rc;
    do rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW);
    sqlite3_reset(statement);
    return rc;
}

bool damagedContent(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT: return true;
        default: return false;
    }
}

// Reads every row into DISK; SKIPPED collects the rows that are not ours to read (a value
// that is no 32-bit integer, a missing key).
int loadRows(sqlite3* db, std::map<std::string, int32_t>& disk, std::vector<std::string>& skipped) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM progress", -1, &select, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(select, 0);
        const std::string key = text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(select, 0))
                                     : std::string("(null)");
        const sqlite3_int64 value = sqlite3_column_int64(select, 1);
        if (!text || sqlite3_column_type(select, 1) != SQLITE_INTEGER || value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            skipped.push_back(key);
            continue;
        }
        disk[key] = static_cast<int32_t>(value);
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& file, Log& log, StoreWaits waits) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(file, log, waits));
    if (file.empty()) return store;
    store->allowWaiting(waits.open);
    std::map<std::string, int32_t> disk;
    std::string why;
    if (store->attach(disk, why)) {
        store->values_ = std::move(disk);
        log.info("progress store: " + describe(file) + " holds " + count(store->values_.size(), "key"));
    } else {
        log.error("progress store: cannot open " + describe(file) + " (" + why +
                  "); keeping progress in memory until a save can reach it");
        store->values_ = store->peek();
    }
    return store;
}

SqliteStore::SqliteStore(fs::path file, Log& log, StoreWaits waits)
    : file_(std::move(file)), log_(log), waits_(waits) {}

void SqliteStore::allowWaiting(std::chrono::milliseconds wait) { waitUntil_ = std::chrono::steady_clock::now() + wait; }

// One deadline for everything an open or a save does, however many statements meet the
// lock on the way: SQLite's own busy timeout would start afresh for each of them.
int SqliteStore::retryUntilDeadline(void* store, int) {
    const auto left = static_cast<SqliteStore*>(store)->waitUntil_ - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(1)));
    return 1;
}

SqliteStore::~SqliteStore() { close(); }

int32_t SqliteStore::readInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void SqliteStore::writeInt(const std::string& key, int32_t value) {
    values_[key] = value;
    pending_[key] = value;
}

void SqliteStore::clearAll() {
    values_.clear();
    pending_.clear();
    clearPending_ = true;
}

std::map<std::string, int32_t> SqliteStore::all() const { return values_; }

bool SqliteStore::heldFileIsGone() const {
    if (!held_) return false;
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
    return info.st_dev != held_->device || info.st_ino != held_->inode;
}

void SqliteStore::save() {
    if (!hasPendingChanges()) return;
    if (file_.empty()) {  // no file to keep them in: the values in memory are all there is
        pending_.clear();
        clearPending_ = false;
        return;
    }
    allowWaiting(waits_.save);
    std::string why;
    bool saved = false;
    if (db_ && heldFileIsGone()) {
        // Deleted, or another file put in its place, while the game ran: SQLite would go on
        // saving into the file it holds, which no start will ever read again.
        close();
        removeOrphanedSideFiles(file_);
        log_.error("progress store: " + describe(file_) + " is gone (deleted or replaced while the game ran); " +
                   "making it again with the " + count(values_.size(), "key") + " held");
        pending_ = values_;
        clearPending_ = true;
    }
    if (db_) {
        saved = commitPending(why);
    } else {
        std::map<std::string, int32_t> disk;
        if (attach(disk, why)) {
            // The file is back: what it holds now is the truth, under our own changes.
            if (clearPending_) disk.clear();
            for (const auto& [key, value] : pending_) disk[key] = value;
            values_ = std::move(disk);
            saved = commitPending(why);
        }
    }
    if (!saved) {
        log_.error("progress store: cannot save to " + describe(file_) + " (" + why + "); keeping " +
                   count(pending_.size(), "change") + (clearPending_ ? " and a clear-all" : "") +
                   " in memory for the next save");
        return;
    }
    pending_.clear();
    clearPending_ = false;
}

SqliteStore::Outcome SqliteStore::connect(std::map<std::string, int32_t>& disk, std::string& why) {
    close();
    disk.clear();
    switch (inspect(file_, why)) {
        case Found::NotAFile: return Outcome::Unreachable;
        case Found::NotADatabase: return Outcome::Damaged;
        case Found::Usable: break;
    }
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Until the file's content has been read, only a file that is not a database counts
    // as damaged; after that, a progress table we cannot use does too.
    bool schemaStep = false;
    auto fail = [&](int code) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        const bool damaged = damagedContent(code) || (schemaStep && (code & 0xff) == SQLITE_ERROR);
        close();
        return damaged ? Outcome::Damaged : Outcome::Unreachable;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_handler(db_, &SqliteStore::retryUntilDeadline, this);
    // Nothing is written before the file has been judged, so that a file we move aside
    // is kept exactly as we found it: closing this connection must neither copy the
    // -wal into the file nor delete it, as SQLite otherwise does on the last close.
    int persistWal = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // A truncated file can open and even answer simple reads; the check finds it.
    sqlite3_stmt* check = nullptr;
    if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK) return fail(rc);
    std::string verdict;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(check, 0);
        if (verdict.empty() && text) verdict = oneLine(reinterpret_cast<const char*>(text));
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) return fail(rc);
    if (verdict != "ok") {
        close();
        why = "integrity check: " + verdict;
        return Outcome::Damaged;
    }

    schemaStep = true;
    // A view by our table's name reads, but takes no save: a file we can never save to.
    if (const std::string other = otherThanATable(db_, "progress"); !other.empty()) {
        close();
        why = "progress is " + std::string(other == "index" ? "an index" : "a view") + ", not a table";
        return Outcome::Damaged;
    }
    const char* const kUpsert =
        "INSERT INTO progress(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    std::vector<std::string> skipped;
    if (sqlite3_table_column_metadata(db_, "main", "progress", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
        SQLITE_OK) {
        if ((rc = loadRows(db_, disk, skipped)) != SQLITE_OK) return fail(rc);
        // A table of that name whose key is not unique cannot take our saves.
        if ((rc = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr)) != SQLITE_OK) return fail(rc);
    }
    schemaStep = false;

    persistWal = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // WAL with a full sync on every commit: a save is durable once it returns, and a
    // kill in the middle of one leaves the previous save intact.
    if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
                           nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"}, {&commit_, "COMMIT"},   {&rollback_, "ROLLBACK"},
        {&deleteAll_, "DELETE FROM progress"}, {&upsert_, kUpsert},
    };
    for (auto [slot, sql] : statements)
        if (!*slot && (rc = sqlite3_prepare_v2(db_, sql, -1, slot, nullptr)) != SQLITE_OK) return fail(rc);
    // The file SQLite holds, to tell at each save that it still stands at its name.
    struct stat info {};
    held_ = ::stat(file_.c_str(), &info) == 0 ? std::optional(Identity{info.st_dev, info.st_ino}) : std::nullopt;

    if (!skipped.empty()) {
        std::string keys;
        for (const auto& key : skipped) keys += (keys.empty() ? "" : ", ") + key;
        log_.error("progress store: " + describe(file_) + " has " + count(skipped.size(), "value") +
                   " that are no 32-bit integers, read as 0: " + keys);
    }
    return Outcome::Ready;
}

bool SqliteStore::attach(std::map<std::string, int32_t>& disk, std::string& why) {
    Outcome outcome = connect(disk, why);
    if (outcome == Outcome::Damaged) {
        fs::path aside;
        std::string moveWhy;
        if (!moveAside(file_, aside, moveWhy)) {
            why = "damaged (" + why + ") and cannot be moved aside: " + moveWhy;
            return false;
        }
        log_.error("progress store: " + describe(file_) + " is damaged (" + why + "); moved it to " +
                   describe(aside) + " and started a new one");
        outcome = connect(disk, why);
    }
    return outcome == Outcome::Ready;
}

std::map<std::string, int32_t> SqliteStore::peek() {
    std::map<std::string, int32_t> disk;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file_, ec)) || sideFileProblem(file_)) return disk;
    // A save in write-ahead mode cannot be read without its -shm, which a read-only
    // folder cannot hold: there it is read as a file that nothing changes meanwhile.
    // Only then: a file that is merely locked is left alone.
    for (const std::string& name : {file_.string(), immutableUri(file_)}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_handler(db, &SqliteStore::retryUntilDeadline, this);
            std::vector<std::string> skipped;
            rc = loadRows(db, disk, skipped);
        }
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK) return disk;
        disk.clear();
        if ((rc & 0xff) != SQLITE_CANTOPEN) break;
    }
    return disk;
}

bool SqliteStore::commitPending(std::string& why) {
    auto step = [&](sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) why = sqlite3_errmsg(db_);
        sqlite3_reset(statement);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    };
    auto fail = [&] {
        if (!sqlite3_get_autocommit(db_)) run(rollback_);
        return false;
    };
    if (!step(begin_)) return fail();
    if (clearPending_ && !step(deleteAll_)) return fail();
    for (const auto& [key, value] : pending_) {
        sqlite3_clear_bindings(upsert_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsert_, 2, value);
        if (!step(upsert_)) return fail();
    }
    if (!step(commit_)) return fail();
    return true;
}

void SqliteStore::close() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &deleteAll_, &upsert_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    held_.reset();
}

}  // namespace wr
