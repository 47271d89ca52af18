// The game's executable as a person or a script runs it, each run a fresh process with a fresh
// data folder:
//   TenMinutesOfPlay   headless, the bot playing whole games through the menus for 600 s of
//                      game time; the time is the process's wall time from start to exit, and
//                      the executable's own --frame-stats give its loop's p50, p99 and maximum
//                      frame times and its start-up; peak_rss_mb is the process's peak resident
//                      memory (getrusage of the child).
//   StartUp/headless   start-up to the first frame and out again (one frame), headless
//   StartUp/window     the same with a window on SDL's offscreen driver (software OpenGL)
//   WindowFiveMinutes  a window (offscreen driver, dummy audio) with the bot for 300 s of game
//                      time: its peak resident memory and frame times. Several minutes under a
//                      software renderer; --benchmark_filter=TenMinutes|StartUp leaves it out.
//   PhoneFiveMinutes   the same under OpenGL ES at 1080 x 2400, touch only, with a cutout (the
//                      software renderer's own memory, most of the peak, is counted too).
// The executable is the one built beside this program, or $RUNAWAY_EXE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string executable() {
    const char* e = std::getenv("RUNAWAY_EXE");
    return e && *e ? e : RUNAWAY_EXECUTABLE;
}

struct Run {
    bool ok = false;
    std::string error;
    double wallSeconds = 0;
    double peakRssMb = 0;
    std::map<std::string, double> stats;  // the executable's "frame stats" fields
};

// Runs the executable with `args` (and `env` added to the environment) in a fresh data folder
// and reads its frame-stats line from its standard output.
Run runExecutable(std::vector<std::string> args, const std::vector<std::string>& env) {
    Run run;
    const fs::path data = fs::temp_directory_path() / ("runaway-bench-exe-" + std::to_string(::getpid()));
    fs::remove_all(data);
    args.insert(args.begin(), executable());
    args.insert(args.end(), {"--data-dir", data.string(), "--frame-stats"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        run.error = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.error = "cannot start " + args[0];
        return run;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    fs::remove_all(data);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "the executable failed: " + text;
        return run;
    }
    const std::string marker = "runaway: frame stats: ";
    const size_t at = text.find(marker);
    if (at == std::string::npos) {
        run.error = "no frame stats in: " + text;
        return run;
    }
    std::istringstream fields(text.substr(at + marker.size(), text.find('\n', at) - at - marker.size()));
    for (std::string field; fields >> field;)
        if (size_t eq = field.find('='); eq != std::string::npos)
            run.stats[field.substr(0, eq)] = std::strtod(field.c_str() + eq + 1, nullptr);
    run.ok = true;
    return run;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the executable once per iteration and reports the median of each figure over them (and
// the minimum wall time, the least disturbed by other work on the machine).
void measure(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<double> wall, rss;
    std::map<std::string, std::vector<double>> stats;
    for (auto _ : state) {
        Run run = runExecutable(args, env);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        wall.push_back(run.wallSeconds);
        rss.push_back(run.peakRssMb);
        for (auto& [k, v] : run.stats) stats[k].push_back(v);
    }
    state.counters["wall_min_s"] = *std::min_element(wall.begin(), wall.end());
    state.counters["wall_median_s"] = median(wall);
    state.counters["peak_rss_mb"] = median(rss);
    for (const char* k : {"startup_ms", "total_s", "p50_us", "p99_us", "max_us", "frames"})
        if (stats.count(k)) state.counters[k] = median(stats[k]);
}

const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

void BM_TenMinutesOfPlay(benchmark::State& state) {
    measure(state, {"--headless", "--autoplay", "--duration", "600"}, {});
}
BENCHMARK(BM_TenMinutesOfPlay)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state) {
    if (state.range(0) == 0)
        measure(state, {"--headless", "--frames", "1"}, {});
    else
        measure(state, {"--frames", "1"}, kOffscreen);
}
BENCHMARK(BM_StartUp)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_WindowFiveMinutes(benchmark::State& state) { measure(state, {"--autoplay", "--duration", "300"}, kOffscreen); }
BENCHMARK(BM_WindowFiveMinutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// As a phone runs it: OpenGL ES through EGL, a 1080 x 2400 screen, fingers only, a cutout.
void BM_PhoneFiveMinutes(benchmark::State& state) {
    measure(
        state,
        {"--gles", "--touch", "--screen", "1080x2400", "--safe-area", "0,130,0,70", "--autoplay", "--duration", "300"},
        kOffscreen);
}
BENCHMARK(BM_PhoneFiveMinutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
