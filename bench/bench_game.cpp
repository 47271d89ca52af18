// The running game scene: one frame with its fixed steps, populating a track piece, and how fast
// minutes of play simulate headless. The player bot plays, as in the soak tests, except in
// BM_GameFrameAsPlayed, which measures the frame as a player's session runs it.
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/AutoPlayer.h"
#include "game/GameEngine.h"
#include "game/RunnerOptions.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/scene/Engine.h"
#include "run/ElementsGenerator.h"
#include "run/PatchesRandomizer.h"
#include "session/StatusKeys.h"

namespace run {
// Reaches the generator's population step directly: populates the next piece afresh, as if
// nothing had been placed on it yet.
struct ElementsGeneratorProbe {
    ElementsGenerator& g;
    [[gnu::noinline]] void populateNext() {
        g.occupied_.clear();
        g.populate(0.0f, false);
    }
};
}  // namespace run

namespace {

struct Game {
    platform::Engine engine;
    game::AutoPlayer bot;
    Game() {
        platform::Log::setConsoleEnabled(false);
        engine.random().setSeed(7);
        engine.setInputSource(&bot);
        game::registerScenes(engine);
        restart();
    }
    void restart() {
        engine.store().setInt(session::key::iReviveStatus, static_cast<int>(session::ReviveStatus::None));
        engine.scenes().loadSceneNow(game::kGameScene);
        for (int i = 0; i < 4 * 60; ++i) engine.runFrame(1.0 / 60);  // past the countdown
    }
    bool runOver() {
        return engine.store().getInt(session::key::iReviveStatus, 0) != static_cast<int>(session::ReviveStatus::None);
    }
};

void BM_GameFrame(benchmark::State& state) {
    Game g;
    long long allocs = 0;
    for (auto _ : state) {
        long long before = bench::allocations.load();
        g.engine.runFrame(1.0 / 60);
        allocs += bench::allocations.load() - before;
        if (g.runOver()) {
            state.PauseTiming();
            g.restart();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

void BM_PopulateTrackPiece(benchmark::State& state) {
    Game g;
    auto* gen = g.engine.find("Player")->getComponent<run::ElementsGenerator>();
    run::ElementsGeneratorProbe probe{*gen};
    for (auto _ : state) probe.populateNext();
}
BENCHMARK(BM_PopulateTrackPiece)->Unit(benchmark::kMicrosecond);

// Ten minutes of play at 60 frames per second, runs restarting as they end.
void BM_TenMinutesOfPlay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Game g;
        state.ResumeTiming();
        for (int f = 0; f < 10 * 60 * 60; ++f) {
            g.engine.runFrame(1.0 / 60);
            if (g.runOver()) g.restart();
        }
    }
}
BENCHMARK(BM_TenMinutesOfPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the frame as a player's session runs it ---
//
// The engine the executable builds (settings in SQLite in a data folder of the benchmark's own,
// autosaving every 5 s) plays the game scene with the bot off. So that the runs still last, the
// input is the bot's key presses from a pilot session of the same seed, replayed as a script:
// the game is deterministic, so the replay runs the same runs as the pilot without paying for
// the bot. A run is over when the revive is offered (about 3 s after the fatal hit); the scene is
// then loaded afresh, as starting a new run from the menu does. The first run warms up; every
// frame of the later runs is timed and its allocations counted, except the first frame of each
// scene, which starts the scripts and builds the pools (shown apart as start_*). A first run
// that lasts more than 3 minutes is cut short there. Save frames hand
// the changed keys to the store's writer; piece-switch frames place the next track piece,
// populate it (the frame after), or hand the one behind back.

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long long kMeasuredFrames = 10 * 60 * 60;  // ten minutes of play at 60 Hz
constexpr long long kMaxWarmUpFrames = 3 * 60 * 60;
constexpr unsigned long long kSessionSeed = 7;

struct DataFolder {
    fs::path path;
    explicit DataFolder(const std::string& tag)
        : path(fs::temp_directory_path() / ("runaway-bench-" + tag + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The bot, with every key it presses noted as a script event at the time of its frame.
struct KeyRecorder : platform::InputSource {
    game::AutoPlayer bot;
    std::vector<platform::ScriptedInput::Event> events;
    void poll(platform::Engine& engine, platform::InputState& state) override {
        bot.poll(engine, state);
        for (size_t k = 0; k < state.keysPressed.size(); ++k) {
            if (!state.keysPressed.test(k)) continue;
            platform::ScriptedInput::Event e;
            e.time = engine.time().time;
            e.type = platform::ScriptedInput::Type::Key;
            e.key = static_cast<platform::Key>(k);
            events.push_back(e);
        }
    }
};

// Apart, so that a profiler can be told to look at the measured frames only
// (valgrind --tool=callgrind --toggle-collect='*measuredFrame*').
[[gnu::noinline]] void measuredFrame(platform::Engine& engine) { engine.runFrame(1.0 / 60); }

struct Session {
    DataFolder folder;
    std::unique_ptr<platform::Engine> engine;
    bool freshScene = true;
    int runsOver = 0;

    Session(const std::string& tag, platform::InputSource* input) : folder(tag) {
        platform::Log::setConsoleEnabled(false);
        game::RunnerOptions o;
        o.headless = true;
        o.seed = kSessionSeed;
        o.seedGiven = true;
        o.dataDir = folder.path.string();
        std::string dataDir;
        engine = game::makeGameEngine(o, dataDir);
        engine->setInputSource(input);
        newRun();
    }
    run::PatchesRandomizer* stream = nullptr;
    run::ElementsGenerator* generator = nullptr;

    void newRun() {
        engine->store().setInt(session::key::iReviveStatus, static_cast<int>(session::ReviveStatus::None));
        engine->scenes().loadSceneNow(game::kGameScene);
        freshScene = true;
        platform::Node* player = engine->find("Player");
        stream = player ? player->getComponent<run::PatchesRandomizer>() : nullptr;
        generator = player ? player->getComponent<run::ElementsGenerator>() : nullptr;
    }
    // One frame; a run that is over starts again, outside the frame (`between` brackets that).
    template <class Measure, class Between>
    void frame(Measure&& measure, Between&& between) {
        const bool start = freshScene;
        freshScene = false;
        measure(start, [&] { measuredFrame(*engine); });
        if (engine->store().getInt(session::key::iReviveStatus, 0) != static_cast<int>(session::ReviveStatus::None)) {
            ++runsOver;
            between(true);
            newRun();
            between(false);
        }
    }
    void frame() {
        frame([this](bool, auto&&) { engine->runFrame(1.0 / 60); }, [](bool) {});
    }
};

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void BM_GameFrameAsPlayed(benchmark::State& state) {
    // The pilot session, the bot playing: the first run, then as many frames as are measured.
    std::vector<platform::ScriptedInput::Event> keys;
    long long warmUp = 0;
    int pilotRuns = 0;
    {
        KeyRecorder recorder;
        Session pilot("pilot", &recorder);
        while (pilot.runsOver == 0 && warmUp < kMaxWarmUpFrames) {
            pilot.frame();
            ++warmUp;
        }
        if (pilot.runsOver == 0) pilot.newRun();  // a first run that lasts: the measured runs start afresh
        const int warmRuns = pilot.runsOver;
        for (long long f = 0; f < kMeasuredFrames; ++f) pilot.frame();
        keys = std::move(recorder.events);
        pilotRuns = pilot.runsOver - warmRuns;
    }
    platform::ScriptedInput replay;
    for (const auto& e : keys) replay.add(e);
    Session s("replay", &replay);
    for (long long f = 0; f < warmUp; ++f) s.frame();
    if (s.runsOver == 0) s.newRun();

    std::vector<double> all, saves, switches, places, populations, releases;
    all.reserve(kMeasuredFrames);
    for (auto* v : {&saves, &switches, &places, &populations, &releases}) v->reserve(1024);
    double startMax = 0;
    long long mainAllocs = 0, allAllocs = 0, startAllocs = 0, startFrames = 0, allocFrames = 0;
    const int runsBefore = s.runsOver;
    for (auto _ : state) {
        s.frame(
            [&](bool start, auto&& run) {
                run::PatchesRandomizer* stream = s.stream;
                run::ElementsGenerator* gen = s.generator;
                const int piece = stream ? stream->iCurrentPNum : 0;
                const platform::Node* ahead = stream ? stream->goNextPatch : nullptr;
                const bool populates = gen && gen->bGenerateElements;
                const uint64_t handOvers = s.engine->store().handOvers();
                const long long mainBefore = bench::threadAllocations, allBefore = bench::allocations.load();
                const auto t0 = Clock::now();
                run();
                const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                const long long mainGrew = bench::threadAllocations - mainBefore;
                const long long allGrew = bench::allocations.load() - allBefore;
                if (start) {
                    startMax = std::max(startMax, us);
                    startAllocs += mainGrew;
                    ++startFrames;
                    return;
                }
                all.push_back(us);
                mainAllocs += mainGrew;
                allAllocs += allGrew;
                if (mainGrew > 0) ++allocFrames;
                if (s.engine->store().handOvers() != handOvers) saves.push_back(us);
                if (!stream) return;
                const bool placed = stream->goNextPatch != ahead, released = stream->iCurrentPNum != piece;
                if (placed) places.push_back(us);
                if (populates) populations.push_back(us);
                if (released) releases.push_back(us);
                if (placed || populates || released) switches.push_back(us);
            },
            [&](bool pause) {
                if (pause)
                    state.PauseTiming();
                else
                    state.ResumeTiming();
            });
    }
    const double frames = static_cast<double>(all.size());
    state.counters["p50_us"] = percentile(all, 0.50);
    state.counters["p99_us"] = percentile(all, 0.99);
    state.counters["max_us"] = percentile(all, 1.0);
    state.counters["save_max_us"] = percentile(saves, 1.0);
    state.counters["save_frames"] = static_cast<double>(saves.size());
    state.counters["switch_max_us"] = percentile(switches, 1.0);
    state.counters["switch_frames"] = static_cast<double>(switches.size());
    // The kinds of switch frame: the next piece placed, populated, and the one behind handed back.
    state.counters["place_max_us"] = percentile(places, 1.0);
    state.counters["populate_max_us"] = percentile(populations, 1.0);
    state.counters["release_max_us"] = percentile(releases, 1.0);
    state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(mainAllocs) / frames : 0;
    state.counters["alloc_frames"] = static_cast<double>(allocFrames);
    state.counters["allocs/frame_all_threads"] = frames > 0 ? static_cast<double>(allAllocs) / frames : 0;
    state.counters["runs"] = static_cast<double>(s.runsOver - runsBefore);
    // The replay ran the pilot's runs when both ended as many.
    state.counters["pilot_runs"] = static_cast<double>(pilotRuns);
    state.counters["start_max_us"] = startMax;
    state.counters["start_allocs"] = startFrames > 0 ? static_cast<double>(startAllocs) / startFrames : 0;
}
BENCHMARK(BM_GameFrameAsPlayed)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

}  // namespace

BENCHMARK_MAIN();
