// The player bot, run by hand: build/release/bench/bench_bot
//
// BM_BotSurvival: how long the bot lasts: 50 seeds of the game scene headless, each run until
// the bot's first death (no revive) or 600 s of play. Reports the distribution of the seconds
// survived (from the end of the first countdown), the runs shorter than a minute, and what ended
// each run that did not reach the cap (the sensor and obstacle, or a gap; tools/bot_autopsy tells
// more about one seed). One iteration takes a few minutes.
//
// BM_BotPlans/SEED: the bot's planning as the executable runs it (`--headless --scene GameScene
// --seed SEED --autoplay --duration 600`, a fresh data folder): every frame's bot poll timed,
// five rounds, each plan's time the least of its rounds (the runs are seeded, so plan k is the
// same plan in every round; the least is its own cost, the rest is the machine's load). A "plan"
// here is every poll that plans: one that starts a plan, or goes on with a search spread over
// polls. Reports the worst plan (worst_us, and its moment in game seconds worst_at_s), the
// 99.9th and 50th percentiles of plans, and the longest poll of any round as it came
// (raw_max_us); prints the five worst plans. Under callgrind (`valgrind --tool=callgrind
// --instr-atstart=no bench_bot --benchmark_filter=BotPlans`) it runs one round and dumps the
// instructions of each poll at and in the five frames after the known hard moments
// (kHardMoments) in a profile of its own, named by seed and moment (and "_slice" for a poll that
// went on with a spread search): its "summary:" line is that poll's instruction count.
#include <benchmark/benchmark.h>
// The client requests for callgrind come with valgrind's headers; without them the plans are
// timed only.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "game/AutoPlayer.h"
#include "game/BotTrial.h"
#include "game/GameEngine.h"
#include "game/MenuPilot.h"
#include "game/RunRecords.h"
#include "game/RunnerOptions.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr int kSeeds = 50;
constexpr double kCap = 600;

void BM_BotSurvival(benchmark::State& state) {
    platform::Log::setConsoleEnabled(false);
    std::vector<game::BotTrial> trials;
    for (auto _ : state) {
        trials.clear();
        for (int s = 1; s <= kSeeds; ++s) trials.push_back(game::runBotTrial(static_cast<uint64_t>(s), kCap));
    }
    std::vector<double> sorted;
    for (const auto& t : trials) sorted.push_back(t.seconds);
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[static_cast<size_t>(q * (sorted.size() - 1))]; };
    state.counters["min_s"] = sorted.front();
    state.counters["p25_s"] = at(0.25);
    state.counters["median_s"] = (sorted[kSeeds / 2 - 1] + sorted[kSeeds / 2]) / 2;
    state.counters["p75_s"] = at(0.75);
    state.counters["max_s"] = sorted.back();
    state.counters["under60"] =
        static_cast<double>(std::count_if(sorted.begin(), sorted.end(), [](double x) { return x < 60; }));
    state.counters["capped"] =
        static_cast<double>(std::count_if(trials.begin(), trials.end(), [](const auto& t) { return !t.died; }));
    std::map<std::string, int> causes;
    for (const auto& t : trials) {
        std::printf("seed %llu: %.1f s", static_cast<unsigned long long>(t.seed), t.seconds);
        if (t.died) {
            std::string cause = t.cause + (t.obstacle.empty() ? "" : " " + t.obstacle);
            std::printf(", %s, lane %d, speed %.0f%s%s, %d plans found no way through", cause.c_str(), t.lane,
                        t.walkSpeed, t.inAir ? ", in the air" : "", t.sliding ? ", sliding" : "", t.plansWithoutAnswer);
            causes[cause] += 1;
        }
        std::printf("\n");
    }
    for (const auto& [cause, n] : causes) std::printf("ended by %s: %d\n", cause.c_str(), n);
}
BENCHMARK(BM_BotSurvival)->Unit(benchmark::kSecond)->Iterations(1);

// Plans that were among the longest of their seed's 600 s (game seconds, to the frame).
struct HardMoment {
    int seed;
    double at;
};
constexpr HardMoment kHardMoments[] = {
    {2, 199.933},  {2, 510.933},  {2, 536.633},  {2, 563.133},  {5, 231.233},  {5, 278.733},  {5, 328.033},
    {5, 364.233},  {7, 204.933},  {7, 238.133},  {7, 290.233},  {11, 211.033}, {11, 253.033}, {11, 491.933},
    {13, 279.433}, {13, 351.633}, {13, 418.633}, {13, 423.633}, {13, 529.183},
};

// Times the bot's poll in every frame; the menu pilot polls it as in the executable.
class TimedBot : public platform::InputSource {
public:
    TimedBot(game::AutoPlayer& bot, int seed, bool dump) : bot_(bot), seed_(seed), dump_(dump) {}
    void poll(platform::Engine& engine, platform::InputState& state) override {
        const int before = bot_.plans, slicesBefore = bot_.slices;
        const double now = engine.time().time;
        const bool hard = dump_ && isHard(now);
        if (hard) {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
        }
        const auto start = std::chrono::steady_clock::now();
        bot_.poll(engine, state);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (hard) {
            char name[64];
            std::snprintf(name, sizeof name, "seed%d_at_%.3f%s", seed_, now,
                          bot_.plans > before ? "" : (bot_.slices > slicesBefore ? "_slice" : "_no_plan"));
            CALLGRIND_DUMP_STATS_AT(name);
            CALLGRIND_STOP_INSTRUMENTATION;
        }
        rawMax = std::max(rawMax, us);
        if (bot_.plans > before || bot_.slices > slicesBefore) plans.push_back({now, us});
    }
    struct Sample {
        double at, us;
    };
    std::vector<Sample> plans;
    double rawMax = 0;

private:
    bool isHard(double now) const {
        for (const HardMoment& m : kHardMoments)
            if (m.seed == seed_ && now > m.at - 0.5 / 60 && now < m.at + 5.5 / 60) return true;
        return false;
    }
    game::AutoPlayer& bot_;
    int seed_;
    bool dump_;
};

TimedBot::Sample worstOf(const std::vector<TimedBot::Sample>& v) {
    TimedBot::Sample w{0, 0};
    for (const auto& s : v)
        if (s.us > w.us) w = s;
    return w;
}

// One seeded run of the game scene with the bot, as the executable's headless loop runs it.
std::vector<TimedBot::Sample> runSeed(int seed, double seconds, bool dump, double& rawMax) {
    char pattern[] = "/tmp/bench-bot-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) return {};
    game::RunnerOptions o;
    o.headless = true;
    o.scene = "GameScene";
    o.seed = static_cast<unsigned long long>(seed);
    o.seedGiven = true;
    o.autoplay = true;
    o.dataDir = dir;
    std::vector<TimedBot::Sample> plans;
    {
        std::string error, dataDir;
        if (!game::mountAssets(o, error)) return {};
        auto engine = game::makeGameEngine(o, dataDir);
        engine->system<game::RunRecords>().enableRecording(std::filesystem::path(dataDir) / "replays", o.frameTime);
        game::AutoPlayer bot;
        TimedBot timed(bot, seed, dump);
        game::MenuPilot pilot(&timed);
        engine->setInputSource(&pilot);
        engine->scenes().loadSceneNow(o.scene);
        const long long frames = std::llround(seconds / o.frameTime);
        for (long long i = 0; i < frames && !engine->quitRequested(); ++i) {
            if (auto* ui = engine->findSystem<platform::UiSystem>()) ui->setDrawing(false);
            engine->runFrame(o.frameTime);
        }
        engine->sendApplicationQuit();
        engine->system<game::RunRecords>().finish();
        rawMax = timed.rawMax;
        plans = std::move(timed.plans);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return plans;
}

void BM_BotPlans(benchmark::State& state) {
    platform::Log::setConsoleEnabled(false);
    const int seed = static_cast<int>(state.range(0));
    const bool underValgrind = RUNNING_ON_VALGRIND != 0;
    const int rounds = underValgrind ? 1 : 5;
    std::vector<TimedBot::Sample> least;
    double rawMax = 0;
    bool same = true;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            double roundMax = 0;
            auto plans = runSeed(seed, 600, underValgrind, roundMax);
            rawMax = std::max(rawMax, roundMax);
            if (r == 0) {
                least = plans;
                continue;
            }
            same = same && plans.size() == least.size();
            for (size_t i = 0; i < std::min(plans.size(), least.size()); ++i) {
                same = same && plans[i].at == least[i].at;
                least[i].us = std::min(least[i].us, plans[i].us);
            }
        }
    }
    if (!same) state.SkipWithError("the rounds planned at different moments");
    if (least.empty()) return;
    std::vector<double> us;
    for (const auto& p : least) us.push_back(p.us);
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) { return us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))]; };
    const TimedBot::Sample worst = worstOf(least);
    state.counters["plans"] = static_cast<double>(least.size());
    state.counters["worst_us"] = worst.us;
    state.counters["worst_at_s"] = worst.at;
    state.counters["p999_us"] = at(0.999);
    state.counters["p50_us"] = at(0.5);
    state.counters["raw_max_us"] = rawMax;
    std::sort(least.begin(), least.end(), [](const auto& a, const auto& b) { return a.us > b.us; });
    std::printf("seed %d, worst plans:", seed);
    for (size_t i = 0; i < std::min<size_t>(5, least.size()); ++i)
        std::printf(" %.1f us at %.3f s;", least[i].us, least[i].at);
    std::printf("\n");
}
BENCHMARK(BM_BotPlans)->Arg(2)->Arg(5)->Arg(7)->Arg(11)->Arg(13)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
