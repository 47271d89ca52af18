// Cost of mixing one 60 Hz frame (800 stereo frames at 48 kHz), with the heap allocations made.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// Sources at assorted pitches and clip rates (so every one resamples), some muted, all looping.
struct Scene {
    Engine engine;
    std::vector<AudioSource*> sources;
    explicit Scene(int count) {
        auto a = AudioClip::sine("a", 440, 2.0f, 44100, 0.1f, 2);
        auto b = AudioClip::sine("b", 220, 2.0f, 22050, 0.1f, 1);
        for (int i = 0; i < count; ++i) {
            auto* s = engine.createNode("S")->addComponent<AudioSource>(i % 2 ? a : b);
            s->setLoop(true);
            s->setPitch(0.5f + 0.1f * static_cast<float>(i % 20));
            s->setMute(i % 5 == 4);
            s->play();
            sources.push_back(s);
        }
        engine.runFrame(1.0 / 60);
    }
};

void BM_MixFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    auto& mixer = scene.engine.system<AudioMixer>();
    long long before = bench::allocations.load();
    for (auto _ : state) {
        mixer.endOfFrame(1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 800);  // source-frames mixed
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
