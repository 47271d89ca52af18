// Physics step and line casts on a track like the game's: two patches of ground along x, a
// couple of thousand pooled obstacles, diamonds and power-ups on three lanes, and the runner's
// two sensors moving forward every step. Heap allocations are counted by replacing the global
// operator new and reported per step / per cast.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"

namespace {
std::atomic<long long> allocations{0};
}

// The replacements below pair malloc with free on purpose; GCC cannot see that once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace platform;

namespace {

constexpr int kGround = 9, kSensor = 8, kObstacle = 10, kPickup = 11;

struct Track {
    Engine engine;
    PhysicsWorld* world = nullptr;
    Node* front = nullptr;
    Node* sides = nullptr;
    std::vector<Node*> elements;
    float runnerX = 100;

    explicit Track(int boxes) {
        Log::setConsoleEnabled(false);
        world = &engine.system<PhysicsWorld>();
        Physics::ignoreLayerCollision(kSensor, kGround);
        Physics::ignoreLayerCollision(kSensor, kPickup);
        for (int a : {kGround, kObstacle, kPickup})
            for (int b : {kGround, kObstacle, kPickup}) Physics::ignoreLayerCollision(a, b);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> along(0, 6000);
        // Two patches of ground, each a few long pieces, one a ramp.
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 3; ++k) {
                Node* g = engine.createNode("Ground");
                g->setPosition({3000.0f * p + 500 + 1000.0f * k, -0.5f, 0});
                if (k == 1) g->setLocalEulerAngles({0, 0, 2});
                g->addComponent<BoxCollider>(Vector3{1000, 1, 60})->setLayer(kGround);
            }
        for (int i = 0; i < boxes; ++i) {
            Node* n = engine.createNode("Element");
            bool obstacle = i % 4 == 0;
            n->setPosition({along(rng), obstacle ? 2.0f : 3.0f, 16.0f * static_cast<float>(i % 3 - 1)});
            auto* c = n->addComponent<BoxCollider>(obstacle ? Vector3{4, 4, 12} : Vector3{1, 1, 1});
            c->setLayer(obstacle ? kObstacle : kPickup);
            c->setTrigger(!obstacle);
            elements.push_back(n);
        }
        front = engine.createNode("PlayerFrontCollider");
        front->addComponent<BoxCollider>(Vector3{2, 4, 4})->setLayer(kSensor);
        sides = engine.createNode("PlayerSidesCollider");
        sides->addComponent<BoxCollider>(Vector3{4, 4, 6})->setLayer(kSensor);
        moveRunner();
        world->fixedStep(0.02f);
    }

    void moveRunner() {
        runnerX += 0.8f;  // about 40 units a second at 50 steps a second
        if (runnerX > 5900) runnerX = 100;
        sides->setPosition({runnerX, 5, 0});
        front->setPosition({runnerX + 7, 5, 0});
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Track track(static_cast<int>(state.range(0)));
    for (int i = 0; i < 200; ++i) {  // warm up: every buffer at its working size
        track.moveRunner();
        track.world->fixedStep(0.02f);
    }
    long long before = allocations.load();
    for (auto _ : state) {
        track.moveRunner();
        track.world->fixedStep(0.02f);
    }
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    state.counters["boxes"] = static_cast<double>(track.world->colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The patch stream moving a patch's worth of pooled elements 3000 units on in one step.
void BM_PhysicsStepRelocatingElements(benchmark::State& state) {
    Track track(2000);
    const size_t moved = static_cast<size_t>(state.range(0));
    size_t next = 0;
    long long before = allocations.load();
    for (auto _ : state) {
        for (size_t k = 0; k < moved; ++k) {
            Node* n = track.elements[next++ % track.elements.size()];
            Vector3 p = n->position();
            p.x = p.x > 3000 ? p.x - 3000 : p.x + 3000;
            n->setPosition(p);
        }
        track.moveRunner();
        track.world->fixedStep(0.02f);
    }
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepRelocatingElements)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// The runner's downward ground cast, on layer 9 only, in a world synced by the last step.
void BM_LineCastGround(benchmark::State& state) {
    Track track(2000);
    float x = 100;
    RaycastHit hit;
    long long before = allocations.load();
    for (auto _ : state) {
        x = x > 5900 ? 100 : x + 0.8f;
        benchmark::DoNotOptimize(Physics::lineCast({x, 20, 0}, {x, -100, 0}, hit, 0x200));
    }
    state.counters["allocs/cast"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LineCastGround)->Unit(benchmark::kNanosecond);

// The same cast right after a node moved: the cast first checks every box against its node.
void BM_LineCastAfterAMove(benchmark::State& state) {
    Track track(2000);
    float x = 100;
    RaycastHit hit;
    for (auto _ : state) {
        track.moveRunner();
        x = x > 5900 ? 100 : x + 0.8f;
        benchmark::DoNotOptimize(Physics::lineCast({x, 20, 0}, {x, -100, 0}, hit, 0x200));
    }
}
BENCHMARK(BM_LineCastAfterAMove)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
