// How long the player bot lasts: 50 seeds of the game scene headless, each run until the bot's
// first death (no revive) or 600 s of play. Reports the distribution of the seconds survived
// (from the end of the first countdown), the runs shorter than a minute, and what ended each
// run that did not reach the cap (the sensor and obstacle, or a gap; tools/bot_autopsy tells
// more about one seed). One iteration takes a few minutes; run it by hand: build/release/bench/bench_bot
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/BotTrial.h"
#include "platform/core/Log.h"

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

}  // namespace

BENCHMARK_MAIN();
