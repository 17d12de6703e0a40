// Runs a command several times and reports the medians of what the kernel counted for
// it: CPU time (user + system), peak resident memory and wall time. hyperfine times
// whole processes well but reports CPU only as a mean and memory not at all.
//
//   wr_measure [--runs N] [--interrupt-after SECONDS] [--fresh DIR] -- COMMAND [ARGS...]
//
// --interrupt-after sends SIGINT after that many seconds (a windowed game quits on it)
// and counts the run as good when the command then exits 0. --fresh empties DIR before
// each run, so that every run starts from the same state (a new save). The command's output goes
// to /dev/null. Prints one line: runs=N cpu_s=... maxrss_kib=... wall_s=...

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
#include <string>
#include <thread>
#include <vector>

namespace {

struct Run {
    double cpu = 0, wall = 0;
    long maxRssKib = 0;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

bool runOnce(char** command, double interruptAfter, Run& run) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    if (interruptAfter > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(interruptAfter));
        kill(child, SIGINT);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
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
    std::fprintf(stderr, "usage: wr_measure [--runs N] [--interrupt-after SECONDS] [--fresh DIR] -- COMMAND [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double interruptAfter = 0;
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
        else if (arg == "--interrupt-after") interruptAfter = std::atof(argv[++i]);
        else if (arg == "--fresh") fresh = argv[++i];
        else return usage();
    }
    if (i >= argc || runs < 1) return usage();
    std::vector<double> cpu, wall;
    std::vector<long> rss;
    for (int r = 0; r < runs; ++r) {
        if (!fresh.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(fresh, ec);
            std::filesystem::create_directories(fresh, ec);
            if (ec) {
                std::fprintf(stderr, "wr_measure: cannot empty %s: %s\n", fresh.c_str(), ec.message().c_str());
                return 1;
            }
        }
        Run run;
        if (!runOnce(argv + i, interruptAfter, run)) return 1;
        cpu.push_back(run.cpu);
        wall.push_back(run.wall);
        rss.push_back(run.maxRssKib);
    }
    std::printf("runs=%d cpu_s=%.4f maxrss_kib=%ld wall_s=%.4f\n", runs, median(cpu), median(rss), median(wall));
    return 0;
}
