#pragma once
// What the fault tests share: a scratch folder, the real game as a child process that
// answers one script command per line, and a way to read a save without touching it.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"

namespace wr::faults {

namespace fs = std::filesystem;
using Values = std::map<std::string, int32_t>;
using namespace std::chrono_literals;

std::string show(const Values& values);
// Equal values, or a failure that names the keys that differ.
::testing::AssertionResult sameValues(const Values& got, const Values& want);

struct ScratchFolder {
    fs::path path;
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// A log that keeps nothing, for the stores a test opens itself.
class QuietLog : public Log {
protected:
    void emit(bool, const std::string&) override {}
};

// A save as the game leaves it when it closes.
void makeSave(const fs::path& file, const Values& values);

std::string readBytes(const fs::path& file);  // empty when missing
void writeBytes(const fs::path& file, const std::string& bytes);

// The rows of the save as SQLite reads them: FILE and its -wal are copied first, so that
// the save itself is not touched (no recovery, no checkpoint, no new -shm).
Values readSave(const fs::path& file);
// The same from a save's bytes: the database file and what its -wal holds (may be empty).
Values readSaveBytes(const std::string& database, const std::string& wal);

// What a -wal file holds: its generation (salts) and where each committed transaction ends.
struct WalLog {
    bool valid = false;
    uint32_t salt1 = 0, salt2 = 0;
    std::vector<size_t> commitEnds;  // byte offsets just past each commit frame, in order
};
WalLog readWal(const std::string& bytes);

// The store in the JSON that `dump -` prints.
std::optional<Values> storeOfDump(const std::string& json);

// A script for witchroom: the options of its "#! ..." first line and its command lines.
struct Script {
    std::vector<std::string> options;
    std::vector<std::string> commands;  // comments and blank lines dropped
};
Script readScript(const fs::path& file);

// witchroom --headless --script - as a child, its answers read line by line, its standard
// error in a file. Killed (SIGKILL) when dropped while still running.
class GameProcess {
public:
    // Runs in the source tree, as the e2e scripts do; DATA is its data folder (save, log),
    // none: the game finds its own. ENVIRONMENT: "NAME=VALUE" sets a variable for the game,
    // "NAME" takes it away.
    GameProcess(const fs::path& data, const std::vector<std::string>& options, const fs::path& stderrFile,
                const std::vector<std::string>& environment = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool send(const std::string& line);
    // The next answer line, or nothing if none came within TIMEOUT or the game ended.
    std::optional<std::string> answer(std::chrono::milliseconds timeout = 60s);
    // send() and answer() together.
    std::optional<std::string> ask(const std::string& line, std::chrono::milliseconds timeout = 60s);
    void kill();
    // Closes the game's input, which ends it; the exit status as waitpid() says it, or
    // nothing (and the game killed) if it had not ended within TIMEOUT.
    std::optional<int> finish(std::chrono::milliseconds timeout = 60s);
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

// witchroom ARGS (nothing added) in the source tree, its input empty and its output and
// errors in OUTPUT: the exit status, or nothing if it had not ended by itself within
// TIMEOUT (it is killed then).
std::optional<int> runToEnd(const std::vector<std::string>& args, const fs::path& output,
                            std::chrono::milliseconds timeout = 120s);

// "exit 0", "killed by signal 6" ...
std::string describeStatus(int status);
// The lines of FILE that start with PREFIX.
std::vector<std::string> linesStartingWith(const fs::path& file, const std::string& prefix);

}  // namespace wr::faults
