// A kill at any moment: the real game plays a script on a real save and is killed
// (SIGKILL) at a few hundred moments that a seeded generator picks; each time it is
// started again on the same save, and what it reads there must be the save as it stood
// after some whole step of an uninterrupted run of the same script, and no earlier
// than the last step the game had finished.
//
// The script is WR_KILL_SCRIPT in the environment, else the one this folder's
// CMakeLists.txt names; its first line may carry witchroom's options
// ("#! --assets tests/faults/assets --scene FaultRoom"), as for tests/e2e.
// WR_KILL_POINTS and WR_KILL_SEED change how many kills and which.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "faults_support.h"
#include "qa/script.h"

namespace wr::faults {
namespace {

using Clock = std::chrono::steady_clock;

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Short waits spin: a sleep would round most of them up past the step we aim at.
void pause(double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    if (seconds > 0.003) std::this_thread::sleep_for(std::chrono::duration<double>(seconds - 0.002));
    while (Clock::now() < until) {
    }
}

bool isOk(const std::optional<std::string>& answer) {
    return answer && answer->rfind("failed: ", 0) != 0 && answer->rfind("error: ", 0) != 0;
}

std::optional<long> frameOfDump(const std::string& json) {
    const std::string marker = "\"frame\":";
    const size_t at = json.find(marker);
    if (at == std::string::npos) return std::nullopt;
    return std::strtol(json.c_str() + at + marker.size(), nullptr, 10);
}

// The uninterrupted run. Whole steps are the states between two commands, and a command
// may save once at most: a second save inside one command would be a step that cannot
// be told from half of one. Waits are run as single frames for that reason.
struct Recording {
    std::vector<std::string> options;
    std::vector<std::string> commands;  // one frame each, at most one save each
    std::vector<std::string> lines;     // the script's line each command comes from
    std::vector<Values> states;         // states[k]: the save once k commands have run
    std::vector<Values> bootStates;     // what the save went through while the game started
    std::vector<double> seconds;        // each command's run time
    double bootSeconds = 0;
};

struct Snapshot {
    std::string db, wal;
    WalLog log;
};

// What tells whether the save's content changed since it was last read: every commit
// appends to the write-ahead log, and the log's header (its salts) changes whenever the
// log starts over; the database file alone changes only by checkpoints, which move what
// the log holds into it.
struct Stamp {
    std::string walHeader;
    off_t walSize = -1, dbSize = -1;
    bool operator==(const Stamp&) const = default;
};

off_t sizeOf(const fs::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

Stamp stampOf(const fs::path& save) {
    const fs::path wal = save.string() + "-wal";
    std::ifstream in(wal, std::ios::binary);
    std::string header(32, '\0');
    header.resize(in.read(header.data(), 32) ? 32 : static_cast<size_t>(in.gcount()));
    return {header, sizeOf(wal), sizeOf(save)};
}

Snapshot snapshot(const fs::path& save) {
    Snapshot s{readBytes(save), readBytes(fs::path(save.string() + "-wal")), {}};
    s.log = readWal(s.wal);
    return s;
}

// A snapshot that reads the save again only when its content may have changed.
class SaveWatch {
public:
    explicit SaveWatch(fs::path save) : save_(std::move(save)) {}
    bool changed() {
        Stamp now = stampOf(save_);
        if (now == stamp_) return false;
        stamp_ = std::move(now);
        return true;
    }
    Snapshot take() { return snapshot(save_); }

private:
    fs::path save_;
    Stamp stamp_;
};

bool isExpectation(const std::string& line) {
    std::vector<std::string> words;
    std::string error;
    return splitScriptLine(line, words, error) && !words.empty() && words[0] == "expect";
}

// The saves committed between two moments at which the game was idle. SQLite's
// write-ahead log keeps every commit until a checkpoint starts it over, so each
// commit's state is the database file read with the log cut just after that commit.
std::vector<Values> commitsBetween(const Snapshot& before, const Snapshot& after) {
    std::vector<Values> states;
    const bool sameLog = before.log.valid && after.log.valid && before.log.salt1 == after.log.salt1 &&
                         before.log.salt2 == after.log.salt2 && before.db == after.db;
    size_t first = before.log.commitEnds.size();
    if (!sameLog) {
        if (after.db != before.db) states.push_back(readSaveBytes(after.db, ""));
        first = 0;
    }
    for (size_t i = first; i < after.log.commitEnds.size(); ++i)
        states.push_back(readSaveBytes(after.db, after.wal.substr(0, after.log.commitEnds[i])));
    return states;
}

bool isFrameCommand(const std::string& line) {
    std::vector<std::string> words;
    std::string error;
    return splitScriptLine(line, words, error) && !words.empty() && (words[0] == "wait" || words[0] == "frames");
}

// The script with every wait and frames command replaced by as many "frames 1" as it
// ran in a first, plain run.
void expand(const Script& script, const fs::path& scratch, Recording& r) {
    const fs::path data = scratch / "plain", err = scratch / "plain.err";
    fs::create_directories(data);
    GameProcess game(data, script.options, err);
    auto frame = [&]() -> long {
        const auto f = frameOfDump(game.ask("dump -").value_or(""));
        return f.value_or(-1);
    };
    ASSERT_GE(frame(), 0) << "the game did not start:\n" << readBytes(err);
    for (const std::string& line : script.commands) {
        const bool frames = isFrameCommand(line);
        const long before = frames ? frame() : 0;
        const auto answer = game.ask(line);
        ASSERT_TRUE(isOk(answer)) << "\"" << line << "\": " << answer.value_or("no answer") << "\n" << readBytes(err);
        if (frames) {
            for (long f = before, after = frame(); f < after; ++f) {
                r.commands.push_back("frames 1");
                r.lines.push_back(line);
            }
        } else {
            r.commands.push_back(line);
            r.lines.push_back(line);
        }
    }
    game.finish();
}

void record(const fs::path& scriptFile, Recording& r) {
    const Script script = readScript(scriptFile);
    ASSERT_FALSE(script.commands.empty()) << scriptFile << " holds no command";
    r.options = script.options;
    ScratchFolder scratch;
    expand(script, scratch.path, r);
    if (::testing::Test::HasFatalFailure()) return;

    const fs::path data = scratch.path / "data", save = data / "progress.db", err = scratch.path / "record.err";
    fs::create_directories(data);
    GameProcess game(data, r.options, err);
    const auto booting = Clock::now();
    ASSERT_EQ(game.ask("frames 0"), "ok") << "the game did not start:\n" << readBytes(err);
    r.bootSeconds = secondsSince(booting);
    SaveWatch watch(save);
    watch.changed();
    Snapshot last = watch.take();
    r.bootStates = commitsBetween(Snapshot{}, last);
    r.bootStates.insert(r.bootStates.begin(), Values{});
    r.states.push_back(readSaveBytes(last.db, last.wal));

    for (size_t k = 0; k <= r.commands.size(); ++k) {
        const std::string where = k == 0 ? "at start" : "after \"" + r.lines[k - 1] + "\"";
        if (k > 0) {
            const auto started = Clock::now();
            const auto answer = game.ask(r.commands[k - 1]);
            r.seconds.push_back(secondsSince(started));
            ASSERT_TRUE(isOk(answer)) << "\"" << r.lines[k - 1] << "\": " << answer.value_or("no answer") << "\n"
                                      << readBytes(err);
            std::vector<Values> commits;
            if (watch.changed()) {
                Snapshot now = watch.take();
                commits = commitsBetween(last, now);
                ASSERT_LE(commits.size(), 1u) << where << ": one command saved " << commits.size()
                                              << " times, which the kill test cannot tell from a step saved in parts:"
                                              << " a step must save once (split a wait that spans two saves)";
                r.states.push_back(commits.empty() ? r.states.back() : readSaveBytes(now.db, now.wal));
                last = std::move(now);
            } else {
                r.states.push_back(r.states.back());
            }
            // The game's own view is checked after each line of the script that may write,
            // once its last frame has run.
            const bool lineGoesOn = k < r.commands.size() && r.lines[k] == r.lines[k - 1];
            if (commits.empty() && (lineGoesOn || isExpectation(r.lines[k - 1]))) continue;
        }
        // Every step saves what it wrote before it returns.
        const auto memory = storeOfDump(game.ask("dump -").value_or(""));
        ASSERT_TRUE(memory) << where << ": no store in the dump";
        EXPECT_TRUE(sameValues(*memory, r.states.back())) << where << ": the game holds values that are not saved";
    }
    const auto status = game.finish();
    ASSERT_TRUE(status && *status == 0) << describeStatus(status.value_or(-1)) << "\n" << readBytes(err);
}

// One kill: during COMMAND (-1: while the game starts), DELAY seconds after it was sent;
// and, if RESTART_DELAY is set, once more while the game starts again on that save.
struct KillPoint {
    int command;
    double delay;
    std::optional<double> restartDelay;
};

std::vector<KillPoint> pickKillPoints(const Recording& r, size_t count, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<int> saving;  // the commands that change the save
    for (size_t k = 0; k < r.commands.size(); ++k)
        if (r.states[k + 1] != r.states[k]) saving.push_back(static_cast<int>(k));
    std::vector<KillPoint> points;
    for (size_t i = 0; i < count; ++i) {
        KillPoint p{};
        const double kind = unit(random);
        if (kind < 0.1) {
            p.command = -1;
            p.delay = unit(random) * r.bootSeconds * 1.5;
        } else {
            p.command = kind < 0.7 && !saving.empty() ? saving[random() % saving.size()]
                                                       : static_cast<int>(random() % r.commands.size());
            p.delay = unit(random) * (r.seconds[static_cast<size_t>(p.command)] * 1.2 + 0.0002);
        }
        if (unit(random) < 0.3) p.restartDelay = unit(random) * r.bootSeconds * 1.5;
        points.push_back(p);
    }
    return points;
}

std::string describe(const KillPoint& p, const Recording& r) {
    std::string out = p.command < 0 ? "while starting" : "during \"" + r.lines[size_t(p.command)] + "\"";
    if (p.command >= 0) out += " (command " + std::to_string(p.command) + ")";
    out += ", " + std::to_string(p.delay * 1e3) + " ms in";
    if (p.restartDelay) out += ", then once more " + std::to_string(*p.restartDelay * 1e3) + " ms into the restart";
    return out;
}

// Sends the first COUNT commands, a batch at a time, and checks every answer.
std::string play(GameProcess& game, const Recording& r, size_t count, const fs::path& err) {
    constexpr size_t kBatch = 256;
    for (size_t start = 0; start < count; start += kBatch) {
        const size_t end = std::min(count, start + kBatch);
        for (size_t k = start; k < end; ++k) game.send(r.commands[k]);
        for (size_t k = start; k < end; ++k) {
            const auto answer = game.answer();
            if (!isOk(answer))
                return "\"" + r.lines[k] + "\" went otherwise than recorded: " + answer.value_or("no answer") + "\n" +
                       readBytes(err);
        }
    }
    return {};
}

// Runs one kill point; empty when all held, else what went wrong. LANDED says whether
// the interrupted command's own save made it.
std::string runKill(const Recording& r, const KillPoint& p, bool& landed) {
    ScratchFolder scratch;
    const fs::path data = scratch.path / "data", err = scratch.path / "game.err";
    fs::create_directories(data);
    {
        GameProcess game(data, r.options, err);
        if (p.command >= 0) {
            if (game.ask("frames 0") != "ok") return "the game did not start:\n" + readBytes(err);
            if (auto problem = play(game, r, size_t(p.command), err); !problem.empty()) return problem;
            game.send(r.commands[size_t(p.command)]);
        }
        pause(p.delay);
        game.kill();
    }
    if (p.restartDelay) {
        GameProcess again(data, r.options, err);
        pause(*p.restartDelay);
        again.kill();
    }

    const fs::path checkErr = scratch.path / "check.err";
    GameProcess check(data, r.options, checkErr);
    const auto found = storeOfDump(check.ask("dump -").value_or(""));
    const auto status = check.finish();
    if (!found || !status || *status != 0)
        return "the game did not start again on the save (" + describeStatus(status.value_or(-1)) + "):\n" +
               readBytes(checkErr);
    const auto storeErrors = linesStartingWith(checkErr, "error: progress store");
    if (!storeErrors.empty()) return "starting again: " + storeErrors.front();
    const Values onDisk = readSave(data / "progress.db");
    if (onDisk != *found) return "the game read " + show(*found) + " but the save holds " + show(onDisk);

    std::vector<Values> allowed;
    if (p.command < 0) {
        allowed = r.bootStates;
    } else {
        allowed = {r.states[size_t(p.command)], r.states[size_t(p.command) + 1]};
    }
    if (std::find(allowed.begin(), allowed.end(), *found) != allowed.end()) {
        landed = p.command >= 0 && *found == allowed.back() && allowed.front() != allowed.back();
        return {};
    }
    std::string message = "the save holds " + show(*found) +
                          ", which is neither the step before nor the step after (a finished step lost, or half of"
                          " one kept); those are:";
    for (const auto& v : allowed) message += "\n  " + show(v);
    return message;
}

TEST(KillAtAnyMoment, TheSaveIsAlwaysSomeWholeStepAndNoFinishedStepIsLost) {
    const fs::path scriptFile = fs::path(WR_SOURCE_DIR) / envOr("WR_KILL_SCRIPT", WR_KILL_SCRIPT);
    const size_t count = std::stoul(envOr("WR_KILL_POINTS", "240"));
    const uint64_t seed = std::stoull(envOr("WR_KILL_SEED", "20261223"));
    SCOPED_TRACE("script " + scriptFile.string() + ", seed " + std::to_string(seed));

    Recording r;
    record(scriptFile, r);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
    ASSERT_GT(std::set<Values>(r.states.begin(), r.states.end()).size(), 3u) << "the script saves too little";

    const auto points = pickKillPoints(r, count, seed);
    std::atomic<size_t> next{0};
    std::atomic<size_t> landed{0};
    std::mutex guard;
    std::vector<std::string> failures;
    auto worker = [&] {
        for (size_t i; (i = next++) < points.size();) {
            bool saved = false;
            const std::string problem = runKill(r, points[i], saved);
            if (saved) ++landed;
            if (!problem.empty()) {
                std::lock_guard lock(guard);
                failures.push_back("kill " + std::to_string(i) + " (" + describe(points[i], r) + "): " + problem);
            }
        }
    };
    const unsigned parallel = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const auto started = Clock::now();
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < parallel; ++i) workers.emplace_back(worker);
    for (auto& w : workers) w.join();

    std::cout << "[ kills    ] " << points.size() << " kills over " << r.commands.size() << " commands in " << secondsSince(started) << " s; " << landed
              << " came after the interrupted command's save\n";
    for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace wr::faults
