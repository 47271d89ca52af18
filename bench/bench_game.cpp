// The running game scene: one frame with its fixed steps, populating a track piece, and how fast
// minutes of play simulate headless. The player bot plays, as in the soak tests.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include "game/AutoPlayer.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "run/ElementsGenerator.h"

namespace run {
// Reaches the generator's population step directly.
struct ElementsGeneratorProbe {
    ElementsGenerator& g;
    void populateNext() { g.populate(0.0f, false); }
};
}  // namespace run

namespace {

struct Game {
    platform::Engine engine;
    game::AutoPlayer bot;
    Game() {
        platform::Log::setConsoleEnabled(false);
        engine.random().setSeed(7);
        engine.setInputSource(&bot);
        game::registerScenes(engine);
        restart();
    }
    void restart() {
        engine.store().setInt("iReviveStatus", 0);
        engine.scenes().loadSceneNow(game::kGameScene);
        for (int i = 0; i < 4 * 60; ++i) engine.runFrame(1.0 / 60);  // past the countdown
    }
    bool runOver() { return engine.store().getInt("iReviveStatus", 0) != 0; }
};

void BM_GameFrame(benchmark::State& state) {
    Game g;
    long long allocs = 0;
    for (auto _ : state) {
        long long before = bench::allocations.load();
        g.engine.runFrame(1.0 / 60);
        allocs += bench::allocations.load() - before;
        if (g.runOver()) {
            state.PauseTiming();
            g.restart();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

void BM_PopulateTrackPiece(benchmark::State& state) {
    Game g;
    auto* gen = g.engine.find("Player")->getComponent<run::ElementsGenerator>();
    run::ElementsGeneratorProbe probe{*gen};
    for (auto _ : state) probe.populateNext();
}
BENCHMARK(BM_PopulateTrackPiece)->Unit(benchmark::kMicrosecond);

// Ten minutes of play at 60 frames per second, runs restarting as they end.
void BM_TenMinutesOfPlay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Game g;
        state.ResumeTiming();
        for (int f = 0; f < 10 * 60 * 60; ++f) {
            g.engine.runFrame(1.0 / 60);
            if (g.runOver()) g.restart();
        }
    }
}
BENCHMARK(BM_TenMinutesOfPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
