// Frame overhead of the engine core and the stored-settings store.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreKey.h"

using namespace platform;

namespace {

// Both hooks bump the same counter and do nothing else, so a frame's time is nearly all the
// engine's own cost of reaching the scripts.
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
    // One frame is run before counting, so whatever the engine does only on its first frame stays
    // out of both the time and the allocation count.
    engine.runFrame(1.0 / 60);
    long long before = bench::allocations.load();
    for (auto _ : state) engine.runFrame(1.0 / 60);
    // Read straight after the loop, before the counters below are filled in, since storing them
    // may allocate too.
    long long allocs = bench::allocations.load() - before;
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
    // The rate flag divides by the elapsed seconds and the invert flag turns the result over,
    // giving seconds per script. With 10,000 frames in 0.5 s: 10,000,000 / 0.5 = 20,000,000 per
    // second, inverted 0.00000005 s, or 50 ns.
    state.counters["ns/script"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith1000Scripts);

void BM_StoreReadInt(benchmark::State& state) {
    SettingsStore store;
    for (int i = 0; i < 200; ++i) store.setInt("key" + std::to_string(i), i);
    store.setInt("iPauseStatus", 2);
    // Taken after the fill, so the key strings built there are not charged to the reads.
    long long before = bench::allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("iPauseStatus", 0));
    state.counters["allocs/read"] =
        benchmark::Counter(static_cast<double>(bench::allocations.load() - before) / state.iterations());
}
BENCHMARK(BM_StoreReadInt);

// The reads and writes a running game frame makes of the run's keys (the session controller,
// the blink, the HUD's controller and labels, the sound switches), by name: each call hashes
// the key's text.
const char* const kFrameReads[] = {"iPauseStatus",    "iResumeStatus", "iReviveStatus", "isPlayerTrigger",
                                   "isPlayerTrigger", "iPauseStatus",  "iResumeStatus", "isHidePlayMenu",
                                   "iReviveStatus",   "isPowerUp",     "levelScore",    "levelCurrency",
                                   "iResumeStatus",   "DiamondCount",  "isMusicPause",  "isSoundPause"};
// Each of these is also among the reads above, so the benchmarks' zeroing pass has already created
// them and a timed write adds no key.
const char* const kFrameWrites[] = {"levelScore", "levelCurrency", "isPlayerTrigger"};

void BM_StoreFrameKeysByName(benchmark::State& state) {
    SettingsStore store;
    for (int i = 0; i < 60; ++i) store.setInt("key" + std::to_string(i), i);
    for (const char* k : kFrameReads) store.setInt(k, 0);
    int v = 0;
    for (auto _ : state) {
        int sum = 0;
        for (const char* k : kFrameReads) sum += store.getInt(k, 0);
        // Moves on every iteration, so a write never repeats the value already stored.
        ++v;
        for (const char* k : kFrameWrites) store.setInt(k, v);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StoreFrameKeysByName);

// The same through key handles.
void BM_StoreFrameKeysByHandle(benchmark::State& state) {
    SettingsStore store;
    for (int i = 0; i < 60; ++i) store.setInt("key" + std::to_string(i), i);
    // Static because the library may call this function several times while settling on an
    // iteration count; later calls find the handles already made.
    static std::vector<std::unique_ptr<StoreKey>> handles;
    std::vector<const StoreKey*> reads, writes;
    // Gives one handle per distinct name: the 16 reads name 11 keys, and the 3 writes reuse
    // handles from those.
    auto handle = [&](const char* k) {
        for (auto& h : handles)
            if (h->name() == k) return h.get();
        // The vector may move its elements as it grows, but each handle stays at its own heap
        // address, so the pointers handed out earlier remain valid.
        return handles.emplace_back(std::make_unique<StoreKey>(k)).get();
    };
    for (const char* k : kFrameReads) reads.push_back(handle(k));
    for (const char* k : kFrameWrites) writes.push_back(handle(k));
    for (const StoreKey* k : reads) store.setInt(*k, 0);
    int v = 0;
    for (auto _ : state) {
        int sum = 0;
        for (const StoreKey* k : reads) sum += store.getInt(*k, 0);
        ++v;
        for (const StoreKey* k : writes) store.setInt(*k, v);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StoreFrameKeysByHandle);

void BM_StoreWriteInt(benchmark::State& state) {
    SettingsStore store;
    // The key written below is not among these, so the first timed write adds it and the later
    // ones overwrite it.
    for (int i = 0; i < 200; ++i) store.setInt("key" + std::to_string(i), i);
    int v = 0;
    for (auto _ : state) store.setInt("levelScore", ++v);
}
BENCHMARK(BM_StoreWriteInt);

// A save of 100 changed keys to a real database file.
void BM_StoreSave100Keys(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    // The process id keeps benchmark programs running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("runaway-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // Lives in an inner block so that the store is destroyed before its folder is removed.
        SettingsStore store((dir / "settings.db").string());
        std::vector<std::string> keys;
        for (int i = 0; i < 100; ++i) keys.push_back("key" + std::to_string(i));
        int round = 0;
        for (auto _ : state) {
            // A new number each round makes all 100 values differ from those last saved; with the
            // same number again, the save would have no changed values to write.
            ++round;
            for (auto& k : keys) store.setInt(k, round);
            store.save();
        }
    }
    // Repeated calls in one process use the same path, so this also lets the next call start
    // without the old database.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSave100Keys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
