// The backend reporter's costs on the main thread: adding a log entry while many wait to be
// uploaded (the whole pending list is written to the store each time), and its per-frame step
// when there is nothing to send.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/net/Network.h"
#include "platform/scene/Engine.h"
#include "plugin/VelmoGameCenter/VelmoGameCenter.h"

using VelmoPlugin::JObject;
using VelmoPlugin::JObjectPtr;
using VelmoPlugin::VelmoGameCenter::VelmoGameCenter;
using VelmoPlugin::VelmoGameCenter::VelmoGameConfig;

namespace {

struct BenchConfig : VelmoGameConfig {
    std::string AppID() const override { return "0123456789ABCDEF0123456789ABCDEF"; }
    std::string UDID() const override { return "bench-device"; }
    std::string PkgType() const override { return "bench"; }
    std::string PkgVersion() const override { return "1.0"; }
    JObjectPtr DeviceInfo() const override { return VelmoPlugin::MakeToken<JObject>(); }
};

// A started reporter with no backend, so nothing leaves the process.
struct Reporter {
    Reporter() {
        platform::Log::setConsoleEnabled(false);
        platform::Network::setReachabilityOverride(platform::NetworkReachability::NotReachable);
        VelmoGameCenter::ResetProcessState();
        VelmoGameCenter::SetBackend({});
        VelmoGameCenter::Init(std::make_shared<BenchConfig>());
        engine.runFrame(1.0 / 60);
    }
    ~Reporter() { VelmoGameCenter::ResetProcessState(); }
    platform::Engine engine;
};

// One daily-valid entry (made and added, the list stored) with 1,000 to 1,200 entries pending:
// the run is held to 200 iterations so the list cannot grow far past 1,000.
void BM_AddLogWith1000Pending(benchmark::State& state) {
    Reporter reporter;
    VelmoGameCenter::SetAccount("bench-user", "bench-user");
    while (VelmoGameCenter::PendingCount() < 1000) VelmoGameCenter::SetTodayValid();
    const long long before = bench::allocations.load();
    for (auto _ : state) VelmoGameCenter::SetTodayValid();
    state.counters["pending"] = static_cast<double>(VelmoGameCenter::PendingCount());
    state.counters["allocs/add"] =
        benchmark::Counter(static_cast<double>(bench::allocations.load() - before) / state.iterations());
}
BENCHMARK(BM_AddLogWith1000Pending)->Iterations(200)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The reporter's per-frame step with nothing to send and no heartbeat; every 600th call (10 s
// of 60 Hz frames) also stamps "VELMO_ALIVE".
void BM_IdleFrameStep(benchmark::State& state) {
    Reporter reporter;
    // Delivered: nothing pending.
    VelmoGameCenter::ResetProcessState();
    VelmoGameCenter* script = VelmoGameCenter::Instance();
    if (!script) {
        state.SkipWithError("no reporter node");
        return;
    }
    const long long before = bench::allocations.load();
    for (auto _ : state) script->update();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::allocations.load() - before) / state.iterations());
}
BENCHMARK(BM_IdleFrameStep);

}  // namespace

BENCHMARK_MAIN();
