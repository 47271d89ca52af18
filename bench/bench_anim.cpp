// Cost of clip sampling and tweens per frame, with the heap allocations they make.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

using namespace platform;

namespace {

// Every player gets kNodes bones with three tracks each, so one clip per player means 50 × 20 × 3
// = 3000 tracks to sample per frame.
constexpr int kPlayers = 50;
constexpr int kNodes = 20;
constexpr int kKeys = 12;
constexpr float kFrame = 1.0f / 60;

// A looping clip with translation, rotation and scale tracks on each of kNodes bones.
std::shared_ptr<AnimationClip> makeClip(const std::string& name, float phase) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->wrapMode = WrapMode::Loop;
    for (int n = 0; n < kNodes; ++n) {
        // The track path has to equal the child names Crowd creates under each root, "Bone0" to
        // "Bone19"; change the two together, or the tracks have no node to bind to.
        std::string path = "Bone" + std::to_string(n);
        Vector3Track t{path, {}, {}}, s{path, {}, {}};
        RotationTrack r{path, {}, {}};
        for (int k = 0; k < kKeys; ++k) {
            // Keys are 0.1 s apart in ascending order, so twelve of them run from 0 to 1.1 s.
            float time = k * 0.1f;
            // The bone index and phase shift the sine, so bones differ from one another and the
            // two clips differ from each other. v stays within -1 to 1, which keeps the x scale
            // below between 0.9 and 1.1. For phase 0, bone 0, key 0, v is 0: no offset, no
            // rotation, unit scale.
            float v = std::sin(phase + k * 0.7f + n);
            t.times.push_back(time);
            t.values.push_back({v, v * 0.5f, 0});
            r.times.push_back(time);
            r.values.push_back(Quaternion::euler({v * 30, v * 60, 0}));
            s.times.push_back(time);
            s.values.push_back({1 + v * 0.1f, 1, 1});
        }
        clip->translations.push_back(std::move(t));
        clip->rotations.push_back(std::move(r));
        clip->scales.push_back(std::move(s));
    }
    // Set only once all tracks are in the clip, because the length is computed from the clip
    // itself.
    clip->length = clip->computeLength();
    return clip;
}

// Test scene shared by the sampling and whole-frame benchmarks. The engine is a member, so the
// nodes live as long as the Crowd, and players holds plain pointers to components created through
// it.
struct Crowd {
    Engine engine;
    std::vector<ClipPlayer*> players;
    explicit Crowd(bool crossFading) {
        Log::setConsoleEnabled(false);
        // Only one pair of clips is built, and all fifty players are given the same two.
        auto run = makeClip("run", 0), jump = makeClip("jump", 1.3f);
        for (int p = 0; p < kPlayers; ++p) {
            Node* root = engine.createNode("Runner" + std::to_string(p));
            for (int n = 0; n < kNodes; ++n) root->createChild("Bone" + std::to_string(n));
            auto* player = root->addComponent<ClipPlayer>();
            player->addClip(run);
            player->addClip(jump);
            player->play("run");
            if (crossFading) player->crossFade("jump", 1e9f);  // stays mid-fade: both clips sampled
            players.push_back(player);
        }
        engine.system<AnimationSystem>().frameUpdate(kFrame);  // binds the paths
    }
};

// Call it after the timing loop, when the iteration count is final. allocs is the difference of
// two counter readings: 3000 allocations over 1000 iterations are reported as 3 per frame.
void report(benchmark::State& state, long long allocs, double itemsPerIteration) {
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * itemsPerIteration));
}

// 50 players × 20 nodes × 3 tracks, one clip each.
void BM_Sample50Players(benchmark::State& state) {
    Crowd crowd(state.range(0) != 0);
    auto& system = crowd.engine.system<AnimationSystem>();
    // Read after the crowd is built, so its set-up allocations stay out of the result. The counter
    // is process-wide and includes other threads' allocations during the loop.
    long long before = bench::allocations.load();
    for (auto _ : state) system.frameUpdate(kFrame);
    report(state, bench::allocations.load() - before, kPlayers);
}
BENCHMARK(BM_Sample50Players)->Arg(0)->Arg(1)->ArgNames({"crossfade"});

// The same crowd through the whole engine frame (scripts, systems, routines).
void BM_EngineFrameWith50Players(benchmark::State& state) {
    Crowd crowd(false);
    long long before = bench::allocations.load();
    for (auto _ : state) crowd.engine.runFrame(kFrame);
    report(state, bench::allocations.load() - before, kPlayers);
}
BENCHMARK(BM_EngineFrameWith50Players);

// 500 ping-pong tweens of every kind, one per node.
void BM_Tweens500(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine engine;
    // Gives the fades something to act on: Component lets it be attached to a node, Fadeable
    // exposes its alpha. Every node gets one, though only those with i % 6 == 5 are faded.
    struct Panel : Component, Fadeable {
        float a = 1;
        float alpha() const override { return a; }
        void setAlpha(float v) override { a = v; }
    };
    for (int i = 0; i < 500; ++i) {
        Node* n = engine.createNode("T" + std::to_string(i));
        n->addComponent<Panel>();
        TweenParams p;
        // Durations run from 0.5 to 1.1 s. The cycles of 7 durations, 13 eases and 6 kinds have no
        // common factor and repeat together only after 546, so no two of the 500 tweens share the
        // same combination.
        p.time = 0.5f + (i % 7) * 0.1f;
        p.ease = static_cast<Ease>(i % 13);
        p.loop = LoopType::PingPong;
        p.onComplete = [] {};
        switch (i % 6) {
            case 0: Tween::rotateBy(n, {0, 0, -0.07f}, p); break;
            case 1: Tween::scaleBy(n, {1.2f, 1.2f, 1}, p); break;
            case 2: Tween::moveTo(n, Axis::Y, 0.85f, p); break;
            case 3: Tween::moveToLocal(n, {1, 2, 3}, p); break;
            case 4: Tween::punchScale(n, {0.17f, 0.25f, 0}, p); break;
            case 5: Tween::fadeTo(n, 0.5f, p); break;
        }
    }
    auto& system = engine.system<TweenSystem>();
    // One step before the baseline keeps the tweens' first-advance work out of the timing and the
    // allocation count.
    system.advance(kFrame, kFrame);
    long long before = bench::allocations.load();
    for (auto _ : state) system.advance(kFrame, kFrame);
    report(state, bench::allocations.load() - before, 500);
}
BENCHMARK(BM_Tweens500);

}  // namespace
BENCHMARK_MAIN();
