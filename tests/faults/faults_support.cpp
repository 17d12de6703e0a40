/*
 * Runs the real game as a child process for the fault tests and reads back what it left on disk. A
 * test starts a GameProcess, trades one command line for one answer line over two pipes, then ends
 * it with finish() or kill(), both of which also reap it. Saves are judged from their bytes:
 * readSave() loads the database and its -wal, and readSaveBytes() lets SQLite open a throwaway
 * copy of them. Children get their arguments ready before fork() and change to the source tree
 * before exec, so relative asset paths work from wherever the test was started.
 */
#include "faults_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "hosts/desktop/sqlite_store.h"
#include "qa/script.h"

namespace wr::faults {

namespace {

// A game that dies under us must not take the test with it through a write to its input.
const bool kIgnoreBrokenPipes = [] {
    // Runs during static initialisation, before main(). With the signal ignored, a write to a dead
    // game fails with EPIPE and send() returns false. An ignored signal stays ignored across exec,
    // so children start that way too.
    signal(SIGPIPE, SIG_IGN);
    return true;
}();

// The caller must make sure that at + 3 is inside BYTES. The step through uint8_t keeps a byte of
// 0x80 or more from being sign-extended over the higher ones.
uint32_t bigEndian(const std::string& bytes, size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

fs::path makeTempFolder(const char* stem) {
    // mkdtemp() replaces the six X in place, so it needs a buffer it can write to, and the same
    // string then holds the real name. An empty path means that no folder was made.
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

std::string show(const Values& values) {
    constexpr size_t kShown = 12;
    std::string out = "{";
    size_t n = 0;
    for (const auto& [key, value] : values) {
        // The count goes up after the comparison, so twelve entries are printed and the thirteenth
        // ends the list: 13 keys give 12 pairs and then ", ... 13 keys in all".
        if (n++ == kShown) {
            out += ", ... " + std::to_string(values.size()) + " keys in all";
            break;
        }
        out += (n > 1 ? ", " : "") + key + "=" + std::to_string(value);
    }
    return out + "}";
}

::testing::AssertionResult sameValues(const Values& got, const Values& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::string diff;
    // The first pass finds keys that are missing or have another value, the second those that only
    // GOT has, so a key is reported at most once.
    for (const auto& [key, value] : want) {
        auto it = got.find(key);
        if (it == got.end()) diff += "\n  missing " + key + "=" + std::to_string(value);
        else if (it->second != value) diff += "\n  " + key + "=" + std::to_string(it->second) + ", wanted " + std::to_string(value);
    }
    for (const auto& [key, value] : got)
        if (!want.count(key)) diff += "\n  extra " + key + "=" + std::to_string(value);
    return ::testing::AssertionFailure() << "got " << show(got) << ", wanted " << show(want) << ":" << diff;
}

ScratchFolder::ScratchFolder() : path(makeTempFolder("wr-faults")) {}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code does not throw for a file that cannot be removed; an
    // exception leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path, ec);
}

void makeSave(const fs::path& file, const Values& values) {
    QuietLog log;
    // The store is declared after the log it was given, so it is destroyed first and closes while
    // the log still exists.
    auto store = SqliteStore::open(file, log);
    for (const auto& [key, value] : values) store->writeInt(key, value);
    store->save();
}

std::string readBytes(const fs::path& file) {
    // A file that cannot be opened gives an iterator already at its end, hence an empty string and
    // no error. Callers cannot tell a missing file from an empty one.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

Values readSaveBytes(const std::string& database, const std::string& wal) {
    const fs::path folder = makeTempFolder("wr-faults-read");
    const fs::path copy = folder / "save.db";
    writeBytes(copy, database);
    // SQLite finds the log by name, the database path plus "-wal", so the copy must be called
    // save.db-wal. Without it, only what is already in the main file would be read.
    if (!wal.empty()) writeBytes(fs::path(copy.string() + "-wal"), wal);
    Values values;
    sqlite3* db = nullptr;
    // Opened for writing because SQLite may have to recover the log, which here changes only the
    // copy. Without SQLITE_OPEN_CREATE a missing copy is an error, not a new database.
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        // A database without the progress table, such as an empty file, fails here and gives an
        // empty result.
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM progress", -1, &select, nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW) {
                const auto* key = sqlite3_column_text(select, 0);
                const sqlite3_int64 value = sqlite3_column_int64(select, 1);
                // Rows with a null key, a value that is not an integer or one outside the int32_t
                // range are left out, so they show up as missing keys in sameValues().
                if (key && sqlite3_column_type(select, 1) == SQLITE_INTEGER && value >= INT32_MIN && value <= INT32_MAX)
                    values[reinterpret_cast<const char*>(key)] = static_cast<int32_t>(value);
            }
        }
        sqlite3_finalize(select);
    }
    // Outside the if, since sqlite3_open_v2() usually hands out a handle even when it fails, and
    // that must be closed too. Closing a null handle does nothing.
    sqlite3_close_v2(db);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return values;
}

Values readSave(const fs::path& file) {
    // A save with no -wal beside it gives empty bytes for the second argument, which
    // readSaveBytes() takes as no log.
    return readSaveBytes(readBytes(file), readBytes(fs::path(file.string() + "-wal")));
}

WalLog readWal(const std::string& bytes) {
    WalLog log;
    constexpr size_t kHeader = 32, kFrameHeader = 24;
    if (bytes.size() < kHeader) return log;
    const uint32_t magic = bigEndian(bytes, 0);
    // The two magics differ in the lowest bit, which in SQLite's format tells the byte order of
    // the checksums. The header fields are big-endian in both cases.
    if (magic != 0x377f0682 && magic != 0x377f0683) return log;
    const uint32_t pageSize = bigEndian(bytes, 8);
    // Checked before the loop, which uses the page size as its stride. A header refused up to here
    // leaves valid false and the salts zero.
    if (pageSize < 512 || pageSize > 65536) return log;
    log.valid = true;
    log.salt1 = bigEndian(bytes, 16);
    log.salt2 = bigEndian(bytes, 20);
    // Frames of an earlier generation carry other salts: the log ends at the first one.
    for (size_t at = kHeader; at + kFrameHeader + pageSize <= bytes.size(); at += kFrameHeader + pageSize) {
        if (bigEndian(bytes, at + 8) != log.salt1 || bigEndian(bytes, at + 12) != log.salt2) break;
        // This field is the database size in pages after a commit, and zero in a transaction's
        // other frames. Cutting the file at one of these offsets therefore keeps whole
        // transactions.
        if (bigEndian(bytes, at + 4) != 0) log.commitEnds.push_back(at + kFrameHeader + pageSize);
    }
    return log;
}

std::optional<Values> storeOfDump(const std::string& json) {
    // Expects JSON without spaces around the punctuation. For "store":{"a":1,"b":-2} the loop
    // reads a and 1, steps over the comma, reads b and -2 and stops at the brace.
    const std::string marker = "\"store\":{";
    size_t at = json.find(marker);
    if (at == std::string::npos) return std::nullopt;
    at += marker.size();
    Values values;
    while (at < json.size() && json[at] != '}') {
        if (json[at] == ',') ++at;
        if (at >= json.size() || json[at] != '"') return std::nullopt;
        std::string key;
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            // Drops the backslash and takes the next character as it is, so an escaped quote does
            // not end the key.
            if (json[at] == '\\' && at + 1 < json.size()) ++at;
            key += json[at];
        }
        at += 2;  // the closing quote and the colon
        size_t used = 0;
        long long value = 0;
        try {
            // 24 characters are enough for any long long, which needs at most 20 with its sign.
            // Text that is no number, or an offset past the end, throws and ends as nullopt.
            value = std::stoll(json.substr(at, 24), &used);
        } catch (...) {
            return std::nullopt;
        }
        values[key] = static_cast<int32_t>(value);
        at += used;
    }
    return values;
}

Script readScript(const fs::path& file) {
    Script script;
    std::istringstream in(readBytes(file));
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // rfind() with position 0 only tests the start of the line. The options count on the first
        // line alone.
        if (first && line.rfind("#! ", 0) == 0) {
            std::istringstream words(line.substr(3));
            for (std::string word; words >> word;) script.options.push_back(word);
        }
        first = false;
        std::vector<std::string> words;
        std::string error;
        // The split only decides whether the line holds a command; the line itself is kept
        // unsplit, ready for GameProcess::send().
        if (splitScriptLine(line, words, error) && !words.empty()) script.commands.push_back(line);
    }
    return script;
}

namespace {

// The test's own environment with CHANGES made: "NAME=VALUE" set, "NAME" removed.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> out;
    // With no '=' find() gives npos and substr() the whole entry, so "NAME" and "NAME=VALUE" both
    // compare as NAME.
    auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool changed = false;
        for (const auto& c : changes) changed = changed || named(c) == named(entry);
        if (!changed) out.push_back(entry);
    }
    for (const auto& c : changes)
        if (c.find('=') != std::string::npos) out.push_back(c);
    return out;
}

// The pointers lead into STRINGS, which must outlive them and stay unchanged until exec. The null
// at the end is what execve() needs to find the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

GameProcess::GameProcess(const fs::path& data, const std::vector<std::string>& options, const fs::path& stderrFile,
                         const std::vector<std::string>& environment) {
    std::vector<std::string> args = {WR_WITCHROOM, "--headless", "--script", "-"};
    if (!data.empty()) args.insert(args.end(), {"--data", data.string()});
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv = pointersTo(args);
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char*> envp = pointersTo(variables);
    const std::string errPath = stderrFile.string();

    int toGame[2], fromGame[2];
    // Close-on-exec keeps these descriptors out of other children forked meanwhile. A stray copy
    // of the write end would keep the game from seeing the end of its input.
    if (pipe2(toGame, O_CLOEXEC) != 0) return;
    if (pipe2(fromGame, O_CLOEXEC) != 0) {
        close(toGame[0]);
        close(toGame[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on: other test threads may hold locks.
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err < 0 || chdir(WR_SOURCE_DIR) != 0) _exit(126);
        // The copies made by dup2() do not carry close-on-exec, so the game keeps 0, 1 and 2 while
        // the pipe's own descriptors close at execve().
        dup2(toGame[0], 0);
        dup2(fromGame[1], 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent must drop the child's ends: while it held fromGame[1] itself, read() would never
    // report the end of the output after the game dies.
    close(toGame[0]);
    close(fromGame[1]);
    in_ = toGame[1];
    out_ = fromGame[0];
    if (pid_ < 0) {
        close(in_);
        close(out_);
        in_ = out_ = -1;
    }
}

GameProcess::~GameProcess() {
    kill();
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
}

bool GameProcess::send(const std::string& line) {
    if (in_ < 0) return false;
    const std::string text = line + "\n";
    size_t done = 0;
    // A pipe may take only part of a long line, so the rest is sent from where the last write
    // stopped.
    while (done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> GameProcess::answer(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Looks at the buffer before the clock, so a line that has already been read is returned
        // even after the game has ended. Bytes behind the newline wait in pending_ for the next
        // call.
        const size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        // Worked out anew each round, so signals and partial lines do not stretch the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (out_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buf[65536];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

std::optional<std::string> GameProcess::ask(const std::string& line, std::chrono::milliseconds timeout) {
    if (!send(line)) return std::nullopt;
    return answer(timeout);
}

void GameProcess::kill() {
    // Also keeps 0 and -1 away from ::kill(), where they mean a whole process group or every
    // process the test may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the number may go to another process, so it is forgotten; a second kill() or
    // the destructor then does nothing.
    pid_ = -1;
}

std::optional<int> GameProcess::finish(std::chrono::milliseconds timeout) {
    if (in_ >= 0) {
        close(in_);
        in_ = -1;
    }
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // The raw wait status, not the exit code: exit 0 is 0, but exit 1 is 256.
            // describeStatus() turns it into words.
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill();
            return std::nullopt;
        }
        usleep(2000);
    }
}

std::optional<int> runToEnd(const std::vector<std::string>& args, const fs::path& output,
                            std::chrono::milliseconds timeout) {
    std::vector<std::string> all = {WR_WITCHROOM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = pointersTo(all);
    const std::string outPath = output.string();
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int none = open("/dev/null", O_RDONLY);
        if (out < 0 || none < 0 || chdir(WR_SOURCE_DIR) != 0) _exit(126);
        dup2(none, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        // WNOHANG gives 0 while the child runs, so the loop can watch the deadline and sleep 2 ms
        // between looks.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return status;
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return std::nullopt;
        }
        usleep(2000);
    }
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::vector<std::string> linesStartingWith(const fs::path& file, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(readBytes(file));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

}  // namespace wr::faults
