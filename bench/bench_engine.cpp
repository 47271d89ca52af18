// Frame overhead of the engine core and the stored-settings store.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"

using namespace platform;

namespace {

// The hooks do next to nothing, so the measured time is mostly the engine's cost of calling them.
struct Trivial : Script {
    int n = 0;
    void update() override { ++n; }
    void fixedUpdate() override { ++n; }
};

// A frame of 1,000 nodes each carrying a trivial script; counters give the per-script cost
// and the heap allocations made by the engine per frame.
void BM_FrameWith1000Scripts(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine engine;
    for (int i = 0; i < 1000; ++i) engine.createNode("N" + std::to_string(i))->addComponent<Trivial>();
    // An unmeasured first frame keeps one-time work out of the timing and the allocation count.
    engine.runFrame(1.0 / 60);
    long long before = bench::allocations.load();
    for (auto _ : state) engine.runFrame(1.0 / 60);
    long long allocs = bench::allocations.load() - before;
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
    // kIsRate divides the number of script frames by the elapsed time and kInvert turns that into
    // seconds per script. A million script frames in 0.02 s give 2e-8, which the console prints as
    // 20n.
    state.counters["ns/script"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith1000Scripts);

void BM_StoreReadInt(benchmark::State& state) {
    SettingsStore store;
    // Filler keys, so the lookup runs against a populated store.
    for (int i = 0; i < 200; ++i) store.setInt("key" + std::to_string(i), i);
    // The key exists before the loop, so the reads find a stored value instead of falling back to
    // the default 0.
    store.setInt("iPauseStatus", 2);
    long long before = bench::allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("iPauseStatus", 0));
    state.counters["allocs/read"] =
        benchmark::Counter(static_cast<double>(bench::allocations.load() - before) / state.iterations());
}
BENCHMARK(BM_StoreReadInt);

void BM_StoreWriteInt(benchmark::State& state) {
    SettingsStore store;
    for (int i = 0; i < 200; ++i) store.setInt("key" + std::to_string(i), i);
    int v = 0;
    // The value rises with each write, so no write repeats what is already stored.
    for (auto _ : state) store.setInt("levelScore", ++v);
}
BENCHMARK(BM_StoreWriteInt);

// A save of 100 changed keys to a real database file.
void BM_StoreSave100Keys(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    // The process id keeps simultaneous runs out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("runaway-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        SettingsStore store((dir / "settings.db").string());
        std::vector<std::string> keys;
        // Key names are built up front, so the loop doesn't time string building.
        for (int i = 0; i < 100; ++i) keys.push_back("key" + std::to_string(i));
        int round = 0;
        for (auto _ : state) {
            // A new number each round means all 100 keys really change before every save.
            ++round;
            for (auto& k : keys) store.setInt(k, round);
            store.save();
        }
    }
    // Runs after the inner block has destroyed the store, so the folder isn't deleted under a live
    // one.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSave100Keys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
