// Cost of one 60 Hz frame of sound (800 stereo frames at 48 kHz), with the heap allocations
// made: on the main thread with the null device (nothing to mix, the clocks move on) and with a
// device (the frame's changes handed over), and on the device's thread (the mix itself).
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// Renders when the benchmark says, as a device thread would.
class PullDevice : public AudioDevice {
public:
    int sampleRate() const override { return 48000; }
    bool open(AudioRenderer& renderer) override {
        renderer_ = &renderer;
        return true;
    }
    void close() override { renderer_ = nullptr; }
    void pull(float* out, size_t frames) { renderer_->render(out, frames); }

private:
    AudioRenderer* renderer_ = nullptr;
};

// Sources at assorted pitches and clip rates (so every one resamples), some muted, all looping.
struct Scene {
    Engine engine;
    std::vector<AudioSource*> sources;
    PullDevice* device = nullptr;
    explicit Scene(int count, bool withDevice = false) {
        if (withDevice) {
            auto d = std::make_unique<PullDevice>();
            device = d.get();
            engine.system<AudioMixer>().setDevice(std::move(d));
        }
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

// The main thread's share per frame.
void BM_MixFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    auto& mixer = scene.engine.system<AudioMixer>();
    long long before = bench::allocations.load();
    for (auto _ : state) {
        mixer.endOfFrame(1.0f / 60);
        if (scene.device) scene.device->pull(nullptr, 0);  // takes the commands in, as the device would
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 800);  // source-frames mixed
}
BENCHMARK(BM_MixFrame)->ArgNames({"sources", "device"})->ArgsProduct({{1, 8, 32}, {0, 1}});

// The device thread's mix of one frame's worth.
void BM_RenderFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    auto& renderer = scene.engine.system<AudioMixer>().renderer();
    std::vector<float> out(800 * 2);
    long long before = bench::allocations.load();
    for (auto _ : state) {
        renderer.render(out.data(), 800);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 800);
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(8)->Arg(32);

// Loading the game's music as the game does (kept encoded, streamed when played) and decoded
// whole, with what each keeps in memory.
void BM_LoadMusic(benchmark::State& state) {
    const AudioKeep keep = state.range(0) ? AudioKeep::Decoded : AudioKeep::Auto;
    size_t kept = 0;
    for (auto _ : state) {
        auto clip = AudioClip::load(Resources::assetsRoot() / "sounds" / "music_game.ogg", keep);
        if (!clip) {
            state.SkipWithError("no music");
            return;
        }
        kept = clip->bytes();
        benchmark::DoNotOptimize(clip);
    }
    state.counters["MB kept"] = static_cast<double>(kept) / 1e6;
}
BENCHMARK(BM_LoadMusic)->ArgName("decoded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The game's music streamed: the device thread's mix of one frame's worth and the worker's
// decoding of it (waited for, so the time is both), with the device thread's own allocations.
void BM_RenderStreamedMusic(benchmark::State& state) {
    Engine engine;
    auto d = std::make_unique<PullDevice>();
    PullDevice* device = d.get();
    auto& mixer = engine.system<AudioMixer>();
    mixer.setDevice(std::move(d));
    auto clip = AudioClip::load(Resources::assetsRoot() / "sounds" / "music_game.ogg");
    if (!clip || !clip->streamed()) {
        state.SkipWithError("no streamed music");
        return;
    }
    auto* s = engine.createNode("Music")->addComponent<AudioSource>(clip);
    s->setLoop(true);
    s->play();
    engine.runFrame(1.0 / 60);
    std::vector<float> out(800 * 2);
    const long long before = bench::threadAllocations;
    for (auto _ : state) {
        mixer.streamer()->waitFilled();
        device->pull(out.data(), 800);
        benchmark::ClobberMemory();
    }
    state.counters["device allocs/frame"] = benchmark::Counter(static_cast<double>(bench::threadAllocations - before) /
                                                               static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_RenderStreamedMusic)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
