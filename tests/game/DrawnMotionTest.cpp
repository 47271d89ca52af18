// The runner and the camera move in 0.02-s fixed steps; drawn between them, they must move in
// every frame and by an even amount. Two minutes of the bot's play at 60 and at 144 frames a
// second, traced by the headless runner with --trace-drawn: every running frame's step (along
// the ground) is compared with the mean step around it. The real positions, traced beside, show
// what an undrawn-between-steps runner looks like.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/HeadlessRunner.h"
#include "game/RunnerOptions.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
    double realX = 0, realZ = 0;            // the runner as scripts see it
    double drawnX[2] = {}, drawnZ[2] = {};  // the runner and the camera as drawn
    double cameraX = 0, cameraZ = 0;        // the camera as scripts see it
    bool running = false;
};

// Three numbers after `key` from `at` on: the first "[x,y,z]" that follows it.
bool vectorAfter(const std::string& line, const std::string& key, size_t at, double& x, double& z) {
    size_t k = line.find(key, at);
    if (k == std::string::npos) return false;
    size_t b = line.find('[', k);
    if (b == std::string::npos) return false;
    char* end = nullptr;
    x = std::strtod(line.c_str() + b + 1, &end);
    std::strtod(end + 1, &end);
    z = std::strtod(end + 1, &end);
    return true;
}

std::vector<Frame> readTrace(const fs::path& file) {
    std::vector<Frame> frames;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        Frame f;
        const size_t nodes = line.find("\"nodes\":"), drawn = line.find("\"drawn\":"), run = line.find("\"run\":");
        // Frames of other scenes (the menus after a run) count as not running.
        if (nodes == std::string::npos || drawn == std::string::npos || run == std::string::npos ||
            line.find("\"Player\"", drawn) == std::string::npos) {
            frames.push_back(f);
            continue;
        }
        vectorAfter(line, "\"Player\"", nodes, f.realX, f.realZ);
        vectorAfter(line, "\"Main Camera\"", nodes, f.cameraX, f.cameraZ);
        vectorAfter(line, "\"Player\"", drawn, f.drawnX[0], f.drawnZ[0]);
        vectorAfter(line, "\"Main Camera\"", drawn, f.drawnX[1], f.drawnZ[1]);
        // Running: launched, not frozen, alive, not falling into a pit.
        f.running = line.find("\"paused\":false", run) != std::string::npos &&
                    line.find("\"pit\":false", run) != std::string::npos &&
                    line.find("\"energy\":0,", run) == std::string::npos &&
                    line.find("\"cameraState\":1", run) != std::string::npos;
        frames.push_back(f);
    }
    return frames;
}

struct Smoothness {
    int frames = 0;    // running frames judged
    int still = 0;     // of which drawn where the frame before was
    int uneven = 0;    // of which off the mean step around them by more than 15 %
    double worst = 0;  // largest relative deviation
};

// Steps along the ground between frames, each against the mean of the steps within `half`
// frames of it. Judged only where the motion itself is even: a fixed step that moves the real
// position by a tenth more or less than the steps before and after it is the game's own doing
// (at every track-piece boundary the overshoot and the step both count; a stumble drops the
// speed; the camera takes up the follow at the launch), and drawing must show it, not smooth it
// away.
Smoothness judge(const std::vector<Frame>& t, int who, int half, bool drawn) {
    auto real = [&](size_t i) {
        return who == 0 ? std::pair{t[i].realX, t[i].realZ} : std::pair{t[i].cameraX, t[i].cameraZ};
    };
    auto shown = [&](size_t i) { return drawn ? std::pair{t[i].drawnX[who], t[i].drawnZ[who]} : real(i); };
    auto dist = [](std::pair<double, double> a, std::pair<double, double> b) {
        return std::hypot(b.first - a.first, b.second - a.second);
    };
    const size_t n = t.size();
    std::vector<double> step(n, -1), moved(n, 0);
    for (size_t i = 1; i < n; ++i) {
        moved[i] = dist(real(i - 1), real(i));
        if (t[i].running && t[i - 1].running) step[i] = dist(shown(i - 1), shown(i));
    }
    // Fixed steps out of line with their neighbours, and the frames that may show them.
    std::vector<bool> uneven(n, false);
    for (size_t i = 1; i < n; ++i) {
        if (moved[i] <= 0) continue;
        size_t a = i - 1, b = i + 1;
        while (a > 0 && moved[a] <= 0) --a;
        while (b < n && moved[b] <= 0) ++b;
        if (a == 0 || b >= n) continue;
        const double around = 0.5 * (moved[a] + moved[b]);
        if (std::fabs(moved[i] - around) > 0.1 * around)
            for (size_t j = a; j <= b; ++j) uneven[j] = true;
    }
    Smoothness s;
    for (size_t i = static_cast<size_t>(half) + 1; i + static_cast<size_t>(half) + 1 < n; ++i) {
        bool judged = true;
        for (size_t j = i - half - 1; j <= i + half + 1; ++j) judged = judged && step[j] >= 0 && !uneven[j];
        if (!judged) continue;
        double sum = 0;
        for (size_t j = i - half; j <= i + half; ++j) sum += step[j];
        const double mean = sum / (2 * half + 1);
        if (mean < 0.05) continue;  // standing (the first moments after a launch)
        ++s.frames;
        if (step[i] < 1e-6) ++s.still;
        const double dev = std::fabs(step[i] - mean) / mean;
        s.worst = std::max(s.worst, dev);
        if (dev > 0.15) ++s.uneven;
    }
    return s;
}

// Steps onto a new track piece: the real position moves a whole extra step there (the step
// counts twice on the step of a switch). Drawn, each frame within half a second of such a step
// must move by no more than a tenth off its neighbours' mean. Returns the number of switches
// seen; `worst` gets the largest deviation.
int switchesDrawn(const std::vector<Frame>& t, int who, int half, double& worst) {
    auto dist = [](double ax, double az, double bx, double bz) { return std::hypot(bx - ax, bz - az); };
    const size_t n = t.size();
    std::vector<double> real(n, -1), shown(n, -1);
    for (size_t i = 1; i < n; ++i) {
        if (!t[i].running || !t[i - 1].running) continue;
        real[i] = dist(t[i - 1].realX, t[i - 1].realZ, t[i].realX, t[i].realZ);
        shown[i] = dist(t[i - 1].drawnX[who], t[i - 1].drawnZ[who], t[i].drawnX[who], t[i].drawnZ[who]);
    }
    // The frames in which the real position moved (at 144 Hz most do not: fixed steps are 50 Hz).
    std::vector<size_t> moving;
    for (size_t i = 1; i < n; ++i)
        if (real[i] > 1e-6) moving.push_back(i);
    int switches = 0;
    worst = 0;
    const size_t window = static_cast<size_t>(10 * half);  // half a second each way
    for (size_t k = 1; k + 1 < moving.size(); ++k) {
        // A real step half as long again as the steps on both sides of it.
        const size_t i = moving[k];
        if (i < window + 2 || i + window + 2 >= n || real[i] < 1.4 * real[moving[k - 1]] ||
            real[i] < 1.4 * real[moving[k + 1]])
            continue;
        bool steady = true;
        for (size_t j = i - window - 1; j <= i + window + 1; ++j) steady = steady && shown[j] > 0.05;
        if (!steady) continue;
        ++switches;
        for (size_t j = i - window; j <= i + window; ++j) {
            const double around = 0.5 * (shown[j - 1] + shown[j + 1]);
            worst = std::max(worst, std::fabs(shown[j] - around) / around);
        }
    }
    return switches;
}

}  // namespace

TEST(DrawnMotion, RunnerAndCameraMoveEvenlyInEveryFrameAt60And144Hz) {
    const fs::path dir = fs::temp_directory_path() / ("runaway-drawn-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    platform::Log::setConsoleEnabled(false);
    for (int hz : {60, 144}) {
        SCOPED_TRACE(hz);
        const fs::path trace = dir / ("t" + std::to_string(hz) + ".jsonl");
        std::string error, summary;
        char frameTime[32];
        std::snprintf(frameTime, sizeof frameTime, "%.17g", 1.0 / hz);
        auto o = game::parseRunnerOptions(
            {"--headless", "--scene", "GameScene", "--autoplay", "--seed", "3", "--frames", std::to_string(120 * hz),
             "--frame-time", frameTime, "--data-dir", (dir / std::to_string(hz)).string(), "--trace", trace.string(),
             "--trace-nodes", "Player,Main Camera", "--trace-drawn", "Player,Main Camera"},
            error);
        ASSERT_TRUE(o) << error;
        ASSERT_EQ(game::runHeadless(*o, summary), 0) << summary;
        const std::vector<Frame> t = readTrace(trace);
        ASSERT_EQ(t.size(), static_cast<size_t>(120 * hz)) << summary;
        const int half = static_cast<int>(std::lround(0.05 * hz));  // a tenth of a second of frames
        const char* names[] = {"runner", "camera"};
        for (int who = 0; who < 2; ++who) {
            const Smoothness drawn = judge(t, who, half, true), real = judge(t, who, half, false);
            std::printf(
                "[ %d Hz %s ] %d running frames; drawn: %d still, %d uneven, worst %.0f %%; "
                "undrawn: %d still, %d uneven\n",
                hz, names[who], drawn.frames, drawn.still, drawn.uneven, 100 * drawn.worst, real.still, real.uneven);
            EXPECT_GT(drawn.frames, 100 * hz) << names[who];  // most of the two minutes is running
            EXPECT_EQ(drawn.still, 0) << names[who];
            EXPECT_EQ(drawn.uneven, 0) << names[who];
            EXPECT_GT(real.still, drawn.frames / 10) << names[who];  // what the test tells apart
            double worst = 0;
            const int switches = switchesDrawn(t, who, half, worst);
            std::printf("[ %d Hz %s ] %d piece switches, worst drawn step off its neighbours by %.0f %%\n", hz,
                        names[who], switches, 100 * worst);
            if (who == 0) {
                EXPECT_GE(switches, 4);  // two minutes cover a switch every 14-17 s
            }
            EXPECT_LE(worst, 0.10) << names[who] << ": a piece switch drawn as a hop";
        }
    }
    platform::Log::setConsoleEnabled(true);
    fs::remove_all(dir);
}
