// How long the player bot lasts: 50 seeds of the game scene headless, each run until the bot's
// first death (no revive) or 600 s of play. Reports the distribution of the seconds survived
// (from the end of the first countdown) and the runs shorter than a minute. One iteration takes
// about a minute; run it by hand: build/release/bench/bench_bot
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/AutoPlayer.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "run/InGameScript.h"

namespace {

constexpr int kSeeds = 50;
constexpr double kCap = 600;

double survive(uint64_t seed) {
    platform::Engine engine;
    game::AutoPlayer bot;
    engine.random().setSeed(seed);
    engine.setInputSource(&bot);
    game::registerScenes(engine);
    engine.scenes().loadSceneNow(game::kGameScene);
    auto* session = engine.find("Player")->getComponent<run::InGameScript>();
    double launched = -1;
    while (engine.time().time < kCap + 4) {
        engine.runFrame(1.0 / 60);
        if (launched < 0 && !session->isGamePaused()) launched = engine.time().time;
        if (session->isEnergyZero()) break;
    }
    return std::min(kCap, engine.time().time - std::max(0.0, launched));
}

void BM_BotSurvival(benchmark::State& state) {
    platform::Log::setConsoleEnabled(false);
    std::vector<double> t;
    for (auto _ : state) {
        t.clear();
        for (int s = 1; s <= kSeeds; ++s) t.push_back(survive(static_cast<uint64_t>(s)));
    }
    std::vector<double> sorted = t;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[static_cast<size_t>(q * (sorted.size() - 1))]; };
    state.counters["min_s"] = sorted.front();
    state.counters["p25_s"] = at(0.25);
    state.counters["median_s"] = (sorted[kSeeds / 2 - 1] + sorted[kSeeds / 2]) / 2;
    state.counters["p75_s"] = at(0.75);
    state.counters["max_s"] = sorted.back();
    state.counters["under60"] = static_cast<double>(std::count_if(t.begin(), t.end(), [](double x) { return x < 60; }));
    for (int s = 1; s <= kSeeds; ++s) std::printf("seed %d: %.1f s\n", s, t[s - 1]);
}
BENCHMARK(BM_BotSurvival)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
