// The front end's costs. Start-up: from nothing to the first presented frame of the menu scene,
// offscreen at 540×960 on whatever OpenGL the machine has (Mesa's llvmpipe here): engine and
// settings in a fresh data directory, the client's start-up, the UI atlas and fonts, the menu
// scene's build and its first frame's render. Not in it: process start and dynamic linking.
// HUD: the CPU time per frame of the in-run HUD's scripts plus the UI system's layout and draw
// list while a run goes on, with the score label changing every frame (the worst case) or
// steady, and the allocations and draw calls of those frames. The run's own scripts, physics and
// the GPU's work are not in the HUD figures.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/GameEngine.h"
#include "game/RunnerOptions.h"
#include "game/Scenes.h"
#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/UiSystem.h"
#include "run/InGameScript.h"
#include "session/StatusKeys.h"

using namespace platform;

namespace {

void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto dir = std::filesystem::temp_directory_path() / ("runaway-bench-start-" + std::to_string(::getpid()));
    double total = 0;
    int presented = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        const auto t0 = std::chrono::steady_clock::now();
        game::RunnerOptions o;
        o.dataDir = dir.string();
        o.screenWidth = 540;
        o.screenHeight = 960;
        std::string dataDir, error;
        auto engine = game::makeGameEngine(o, dataDir);
        WindowAppOptions a;
        a.window.width = 540;
        a.window.height = 960;
        a.window.hidden = true;
        a.window.vsync = false;
        a.fixedFrameSeconds = 1.0 / 60.0;
        a.audio = false;
        auto app = WindowApp::create(*engine, a, error);
        if (!app) {
            state.SkipWithError(("no OpenGL context: " + error).c_str());
            return;
        }
        engine->scenes().loadSceneNow(game::kStartScene);
        // The menu scene is built at the end of the first frame; the next frame presents it.
        bool inMenu = false;
        for (int i = 0; i < 10; ++i) {
            app->step();
            if (inMenu) {
                ++presented;
                break;
            }
            inMenu = engine->scenes().activeSceneName() == game::kMenuScene;
        }
        const auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.PauseTiming();
        app.reset();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["ms_to_first_menu_frame"] = total / static_cast<double>(state.iterations());
    state.counters["menu_frames_presented"] = presented;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// A run under way, headless, with the HUD on its play menu.
struct Run {
    Engine engine;
    std::vector<Script*> hud;
    UiSystem* ui = nullptr;
    Run() {
        Log::setConsoleEnabled(false);
        engine.input().screenWidth = 540;
        engine.input().screenHeight = 960;
        game::registerScenes(engine);
        engine.scenes().loadSceneNow(game::kGameScene);
        auto* session = engine.find("Player")->getComponent<run::InGameScript>();
        for (int i = 0; i < 400 && session->isGamePaused(); ++i) engine.runFrame(1.0 / 60);
        engine.runFrame(1.0 / 60);
        engine.find("HUD")->getComponentsInChildren<Script>(hud);
        ui = &engine.system<UiSystem>();
    }
};

void hudFrame(benchmark::State& state, bool scoreChanges) {
    Run run;
    Store::setInt(session::key::isPowerUp, 1);  // the power-up bar shows too
    int score = 1000;
    for (int i = 0; i < 60; ++i) {  // warm: glyphs rasterised, buffers grown
        Store::setInt(session::key::levelScore, ++score);
        for (Script* s : run.hud) s->update();
        run.ui->layoutNow();
    }
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        if (scoreChanges) Store::setInt(session::key::levelScore, ++score);
        Store::setFloat(session::key::PowerUpTime, 0.5f);
        for (Script* s : run.hud)
            if (s->isActiveAndEnabled()) s->update();
        run.ui->layoutNow();
        benchmark::DoNotOptimize(run.ui->drawList());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = run.ui->stats().batches;
    state.counters["hud_scripts"] = static_cast<double>(run.hud.size());
}

void BM_HudFrameScoreChanging(benchmark::State& state) { hudFrame(state, true); }
void BM_HudFrameSteady(benchmark::State& state) { hudFrame(state, false); }
BENCHMARK(BM_HudFrameScoreChanging)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudFrameSteady)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
