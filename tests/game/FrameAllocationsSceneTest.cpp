// Frames of the running game take no heap allocation once a first run has been played: a
// second run (a fresh scene, as a new run from the menu is) goes through its countdown, piece
// switches, populations and autosaves with the settings in SQLite (the run's own keys are held in
// memory, so a saved setting changes every second), and none of its frames after
// the first (which starts the scripts and builds the pools) allocates on the main thread. The
// bot plays so that the run lasts; its own work is not counted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "game/AutoPlayer.h"
#include "game/GameEngine.h"
#include "game/RunnerOptions.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "run/PatchesRandomizer.h"
#include "session/StatusKeys.h"

namespace {
// Allocations of this thread while counting is on (a store's writer thread is not counted).
thread_local bool counting = false;
thread_local long long counted = 0;
}  // namespace

// GCC pairs our new with the library's delete when it inlines; both are malloc and free here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
    if (counting) ++counted;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The library's temporary buffers use the nothrow forms; they must come from malloc too.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++counted;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

// The bot, with its own work left out of the count.
struct UncountedBot : platform::InputSource {
    game::AutoPlayer bot;
    void poll(platform::Engine& engine, platform::InputState& state) override {
        const bool was = counting;
        counting = false;
        bot.poll(engine, state);
        counting = was;
    }
};

TEST(FrameAllocations, ARunAfterTheFirstAllocatesNothingInItsFrames) {
    platform::Log::setConsoleEnabled(false);
    const fs::path dir = fs::temp_directory_path() / ("runaway-frame-allocs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        game::RunnerOptions o;
        o.headless = true;
        o.seed = 7;
        o.seedGiven = true;
        o.dataDir = dir.string();
        std::string used;
        auto engine = game::makeGameEngine(o, used);
        UncountedBot input;
        engine->setInputSource(&input);
        auto newRun = [&] {
            engine->store().setInt(session::key::iReviveStatus, static_cast<int>(session::ReviveStatus::None));
            ASSERT_TRUE(engine->scenes().loadSceneNow(game::kGameScene));
        };
        auto over = [&] {
            return engine->store().getInt(session::key::iReviveStatus, 0) !=
                   static_cast<int>(session::ReviveStatus::None);
        };

        // The first run, up to a minute of it.
        ASSERT_NO_FATAL_FAILURE(newRun());
        for (int f = 0; f < 60 * 60 && !over(); ++f) engine->runFrame(1.0 / 60);

        ASSERT_NO_FATAL_FAILURE(newRun());
        engine->runFrame(1.0 / 60);  // starts the scripts, builds the pools
        auto* stream = engine->find("Player")->getComponent<run::PatchesRandomizer>();
        ASSERT_NE(stream, nullptr);
        const uint64_t savesBefore = engine->store().handOvers();
        engine->store().setInt("frameAllocationsProbe", 0);
        std::vector<std::pair<int, long long>> allocating;  // frame, allocations
        int frames = 0;
        for (; frames < 100 * 60 && !over(); ++frames) {
            if (frames % 60 == 0) engine->store().setInt("frameAllocationsProbe", frames / 60 + 1);
            counted = 0;
            counting = true;
            engine->runFrame(1.0 / 60);
            counting = false;
            if (counted > 0) allocating.emplace_back(frames, counted);
        }
        std::string which;
        for (auto& [frame, n] : allocating) which += " frame " + std::to_string(frame) + ": " + std::to_string(n);
        EXPECT_TRUE(allocating.empty()) << allocating.size() << " of " << frames << " frames allocated:" << which;
        // The run went through what is to be covered: pieces switched and autosaves.
        EXPECT_GE(stream->iCurrentPNum, 4) << "frames: " << frames;
        EXPECT_GE(engine->store().handOvers() - savesBefore, 5u);
    }
    fs::remove_all(dir);
}

}  // namespace
