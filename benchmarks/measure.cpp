// Runs a command several times and reports the medians of what the kernel counted for
// it: CPU time (user + system), peak resident memory and wall time. hyperfine times
// whole processes well but reports CPU only as a mean and memory not at all.
//
//   wr_measure [--runs N] [--fresh DIR] [--window FROM TO] -- COMMAND [ARGS...]
//
// --fresh empties DIR before each run, so that every run starts from the same state (a
// new save). --window reads the CPU time of all the command's threads FROM and TO
// seconds after its start, then sends SIGINT (a windowed game quits on it) and counts
// the run as good when the command exits 0: the CPU share of a steady state, without
// the start-up's cost or its noise. The command's output goes to /dev/null.
//
// Prints one line: runs=N cpu_s=... maxrss_kib=... wall_s=... [window_share=...]

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double cpu = 0, wall = 0, windowShare = 0;
    long maxRssKib = 0;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Nanoseconds that every thread of PID has run so far (the first field of schedstat).
double threadSeconds(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns / 1e9;
    }
    return total;
}

void sleepUntil(Clock::time_point start, double secondsAfter) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(secondsAfter)));
}

bool runOnce(char** command, double from, double to, Run& run) {
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A shell without job control starts background commands with SIGINT ignored,
        // and an ignored signal stays ignored across exec: the game would never hear it.
        signal(SIGINT, SIG_DFL);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    if (to > 0) {
        sleepUntil(started, from);
        const double before = threadSeconds(child);
        const auto at = Clock::now();
        sleepUntil(started, to);
        const double after = threadSeconds(child);
        run.windowShare = (after - before) / std::chrono::duration<double>(Clock::now() - at).count();
        kill(child, SIGINT);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    run.wall = std::chrono::duration<double>(Clock::now() - started).count();
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.maxRssKib = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "wr_measure: %s exited with %s %d\n", command[0], WIFEXITED(status) ? "status" : "signal",
                     WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        return false;
    }
    return true;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int usage() {
    std::fprintf(stderr, "usage: wr_measure [--runs N] [--fresh DIR] [--window FROM TO] -- COMMAND [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double from = 0, to = 0;
    std::string fresh;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return usage();
        if (arg == "--runs") runs = std::atoi(argv[++i]);
        else if (arg == "--fresh") fresh = argv[++i];
        else if (arg == "--window" && i + 2 < argc) {
            from = std::atof(argv[++i]);
            to = std::atof(argv[++i]);
        } else return usage();
    }
    if (i >= argc || runs < 1 || from < 0 || (to > 0 && to <= from)) return usage();
    std::vector<double> cpu, wall, share;
    std::vector<long> rss;
    for (int r = 0; r < runs; ++r) {
        if (!fresh.empty()) {
            std::error_code ec;
            fs::remove_all(fresh, ec);
            fs::create_directories(fresh, ec);
            if (ec) {
                std::fprintf(stderr, "wr_measure: cannot empty %s: %s\n", fresh.c_str(), ec.message().c_str());
                return 1;
            }
        }
        Run run;
        if (!runOnce(argv + i, from, to, run)) return 1;
        cpu.push_back(run.cpu);
        wall.push_back(run.wall);
        rss.push_back(run.maxRssKib);
        share.push_back(run.windowShare);
    }
    std::printf("runs=%d cpu_s=%.4f maxrss_kib=%ld wall_s=%.4f", runs, median(cpu), median(rss), median(wall));
    if (to > 0) std::printf(" window_share=%.5f", median(share));
    std::printf("\n");
    return 0;
}
