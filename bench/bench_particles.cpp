// The particle system's CPU cost per frame: aging, moving, births and the draw list.
#include <benchmark/benchmark.h>

#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// `live` particles of four effects in four materials, dying at random ages and replaced by
// bursts each frame, as a busy run with a magnet, dust and sparkles would keep them.
void BM_ParticlesUpdateAndQueue(benchmark::State& state) {
    const int live = static_cast<int>(state.range(0));
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    ps.setCapacity(static_cast<size_t>(live) + 512);
    ParticleEffect e;
    e.lifeMin = 0.5f;
    e.lifeMax = 2.0f;
    e.spread = 1.0f;
    e.drag = 0.5f;
    int fx[4];
    const ParticleShape shapes[4] = {ParticleShape::SoftDot, ParticleShape::Spark, ParticleShape::Square,
                                     ParticleShape::Ring};
    for (int i = 0; i < 4; ++i) {
        e.shape = shapes[i];
        e.blend = i % 2 ? ParticleBlend::Additive : ParticleBlend::Alpha;
        fx[i] = ps.defineEffect("fx" + std::to_string(i), e);
    }
    for (int i = 0; i < 4; ++i) ps.burst(fx[i], {0, 1, 5}, live / 4);
    ParticleDrawList list;
    const float dt = 1.0f / 60.0f;
    int k = 0;
    for (auto _ : state) {
        ps.frameUpdate(dt);
        const int missing = live - static_cast<int>(ps.liveCount());
        if (missing > 0) ps.burst(fx[k++ % 4], {0, 1, 5}, missing);
        ps.buildDrawList(list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["live"] = static_cast<double>(ps.liveCount());
}
BENCHMARK(BM_ParticlesUpdateAndQueue)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
