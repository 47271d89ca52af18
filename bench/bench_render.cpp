// Rendering offscreen at 720×1280 on whatever OpenGL this machine has (here Mesa's llvmpipe
// software renderer through SDL's offscreen driver). Each iteration renders one frame and waits
// for it to finish (glFinish), so the rate is the real frame rate of the renderer.
//   - GameScene: the game's own scene after a few seconds of play (the frame held still);
//   - GameSceneWithLoop: the whole desktop frame: the engine's frame, then the render;
//   - PooledBoxes: a synthetic scene of 2000 pooled boxes in 4 meshes × 8 colours;
//   - Queue*: the CPU side alone, without OpenGL: the render queue of the same two scenes built
//     (culling, batching, sorting, packing instances), as the renderer builds it each frame.
// Counters: draw calls per frame, instances drawn, renderers culled, CPU milliseconds of one
// render() call without the wait (submit_ms: on a software renderer this includes the driver's
// vertex work, done on the calling thread) and of that the renderer's own part (prepare_ms:
// culling, batching, sorting, packing instances). The queue benchmarks also count the heap
// allocations of a build (allocs_per_build; a steady scene should take none) and, in the game
// scene, the joints whose matrices it packs for the skinned runner and bear (joints).
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "game/Scenes.h"
#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

constexpr int kWidth = 720, kHeight = 1280;

std::unique_ptr<WindowApp> offscreenApp(Engine& engine, int msaa) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowAppOptions o;
    o.window.width = kWidth;
    o.window.height = kHeight;
    o.window.hidden = true;
    o.window.vsync = false;
    o.window.msaaSamples = msaa;
    o.fixedFrameSeconds = 1.0 / 60.0;
    o.audio = false;
    std::string error;
    auto app = WindowApp::create(engine, o, error);
    if (!app) std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
    return app;
}

std::shared_ptr<Mesh> boxMesh(int segments) {
    // A box split into segments² quads per face, to vary the vertex load between meshes.
    auto m = std::make_shared<Mesh>();
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        Vector3 u = std::abs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 v = Vector3::cross(n, u);
        uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (int j = 0; j <= segments; ++j)
            for (int i = 0; i <= segments; ++i) {
                float a = static_cast<float>(i) / segments - 0.5f, b = static_cast<float>(j) / segments - 0.5f;
                m->positions.push_back(n * 0.5f + u * a + v * b);
                m->normals.push_back(n);
            }
        for (int j = 0; j < segments; ++j)
            for (int i = 0; i < segments; ++i) {
                uint32_t k = base + static_cast<uint32_t>(j * (segments + 1) + i);
                uint32_t r = static_cast<uint32_t>(segments + 1);
                m->indices.insert(m->indices.end(), {k, k + 1, k + r + 1, k, k + r + 1, k + r});
            }
    }
    m->ensureSubMesh();
    m->recalculateBounds();
    return m;
}

void buildPooledBoxes(Engine& engine) {
    Node* cam = engine.createNode(Camera::kMainCameraName);
    cam->setLocalPosition({0, 8, -20});
    cam->setLocalEulerAngles({15, 0, 0});
    cam->addComponent<Camera>()->setClipPlanes(0.3f, 400);
    engine.createNode("Sun")->addComponent<DirectionalLight>()->node()->setLocalEulerAngles({50, 30, 0});
    RenderSettings::setFog(true);
    RenderSettings::setFogColor({0.7f, 0.8f, 0.95f, 1});
    RenderSettings::setFogMode(FogMode::Linear);
    RenderSettings::setFogStartDistance(50);
    RenderSettings::setFogEndDistance(300);
    std::shared_ptr<Mesh> meshes[4] = {boxMesh(1), boxMesh(2), boxMesh(3), boxMesh(4)};
    std::vector<std::shared_ptr<Material>> mats;
    for (int c = 0; c < 8; ++c)
        mats.push_back(
            std::make_shared<Material>("M" + std::to_string(c), Color{0.2f + 0.1f * c, 0.9f - 0.1f * c, 0.5f, 1}));
    auto ground = std::make_shared<Material>("Ground", Color{0.4f, 0.4f, 0.45f, 1});
    Node* g = engine.createNode("Ground");
    g->setLocalPosition({0, -0.5f, 200});
    g->setLocalScale({30, 1, 420});
    g->addComponent<MeshRenderer>(meshes[0], std::vector{ground});
    for (int i = 0; i < 2000; ++i) {
        Node* n = engine.createNode("Box");
        n->setLocalPosition({static_cast<float>(i % 5) * 4 - 8, 0.5f, static_cast<float>(i / 5) * 1.5f - 100});
        n->setLocalEulerAngles({0, static_cast<float>(i * 17 % 360), 0});
        n->addComponent<MeshRenderer>(meshes[i % 4], std::vector{mats[i % 8]});
    }
    auto shadow = std::make_shared<Material>("Shadow", Color{0, 0, 0, 0.4f}, BlendMode::Alpha);
    for (int i = 0; i < 20; ++i) {
        Node* n = engine.createNode("Shadow");
        n->setLocalPosition({0, 0.02f, static_cast<float>(i) * 6});
        n->setLocalScale({1.5f, 0.01f, 1.5f});
        n->addComponent<MeshRenderer>(meshes[0], std::vector{shadow});
    }
}

void report(benchmark::State& state, WindowApp& app, double submitTotal, double prepareTotal) {
    const RenderStats& s = app.renderer().stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["submit_ms"] = submitTotal / static_cast<double>(state.iterations());
    state.counters["prepare_ms"] = prepareTotal / static_cast<double>(state.iterations());
    state.counters["msaa"] = app.window().msaaSamples();
    state.counters["meshes_on_gpu"] = static_cast<double>(app.renderer().cachedMeshCount());
}

void renderLoop(benchmark::State& state, Engine& engine, WindowApp& app, bool withFrame) {
    RenderWorld& world = engine.system<RenderWorld>();
    double submit = 0, prepare = 0;
    for (auto _ : state) {
        if (withFrame) engine.runFrame(1.0 / 60.0);
        app.renderer().render(world, kWidth, kHeight);
        submit += app.renderer().stats().submitMilliseconds;
        prepare += app.renderer().stats().prepareMilliseconds;
        glFinish();
    }
    report(state, app, submit, prepare);
}

bool startGameScene(Engine& engine) {
    game::registerScenes(engine);
    if (!engine.scenes().hasScene("GameScene")) return false;
    engine.scenes().loadSceneNow("GameScene");
    for (int i = 0; i < 240; ++i) engine.runFrame(1.0 / 60.0);  // past the countdown, running
    return true;
}

void BM_GameScene(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine engine;
    auto app = offscreenApp(engine, static_cast<int>(state.range(0)));
    if (!app) return state.SkipWithError("no OpenGL context");
    if (!startGameScene(engine)) return state.SkipWithError("no GameScene yet");
    renderLoop(state, engine, *app, false);
}

void BM_GameSceneWithLoop(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine engine;
    auto app = offscreenApp(engine, static_cast<int>(state.range(0)));
    if (!app) return state.SkipWithError("no OpenGL context");
    if (!startGameScene(engine)) return state.SkipWithError("no GameScene yet");
    renderLoop(state, engine, *app, true);
}

void BM_PooledBoxes(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine engine;
    auto app = offscreenApp(engine, static_cast<int>(state.range(0)));
    if (!app) return state.SkipWithError("no OpenGL context");
    buildPooledBoxes(engine);
    renderLoop(state, engine, *app, false);
}

void queueLoop(benchmark::State& state, Engine& engine) {
    Camera* cam = Camera::main();
    if (!cam) return state.SkipWithError("no main camera");
    RenderWorld& world = engine.system<RenderWorld>();
    RenderQueue queue;
    const CameraView view = RenderQueue::view(*cam, static_cast<float>(kWidth) / kHeight);
    queue.build(world, view);  // the first build makes the room
    const long long before = bench::threadAllocations;
    for (auto _ : state) {
        queue.build(world, view);
        benchmark::DoNotOptimize(queue.instances().data());
    }
    state.counters["allocs_per_build"] =
        static_cast<double>(bench::threadAllocations - before) / static_cast<double>(state.iterations());
    state.counters["joints"] = static_cast<double>(queue.jointRows().size() / kJointRowFloats);
    state.counters["instances"] = static_cast<double>(queue.instances().size());
    state.counters["opaque_batches"] = static_cast<double>(queue.opaque().size());
    state.counters["transparent_runs"] = static_cast<double>(queue.transparent().size());
    state.counters["culled"] = queue.culled();
}

void BM_QueueGameScene(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine engine;
    if (!startGameScene(engine)) return state.SkipWithError("no GameScene yet");
    queueLoop(state, engine);
}

void BM_QueuePooledBoxes(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    Engine engine;
    buildPooledBoxes(engine);
    queueLoop(state, engine);
}

}  // namespace

// The argument is the multisampling asked for (4 as the game runs, 0 for comparison).
BENCHMARK(BM_GameScene)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GameSceneWithLoop)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PooledBoxes)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_QueueGameScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueuePooledBoxes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
