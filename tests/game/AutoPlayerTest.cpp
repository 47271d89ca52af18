// The player bot lasts where it used to fail: on these seeds it once kept a plan whose keys it
// had half forgotten (a slide under a gate dropped while a later key was tried) and ran into
// the gate, or met a police car head on. A death prints the bot's own account of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/AutoPlayer.h"
#include "game/BotTrial.h"
#include "game/GameEngine.h"
#include "game/MenuPilot.h"
#include "game/RunnerOptions.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiSystem.h"
#include "run/InGameScript.h"
#include "session/Classic.h"

namespace {

TEST(AutoPlayerTest, LastsFourMinutesOnSeedsThatOnceEndedSooner) {
    platform::Log::setConsoleEnabled(false);
    for (uint64_t seed : {33u, 40u}) {
        const game::BotTrial t = game::runBotTrial(seed, 250);
        EXPECT_FALSE(t.died) << game::describeTrial(t);
        EXPECT_GT(t.plans, 0);
    }
    platform::Log::setConsoleEnabled(true);
}

}  // namespace

namespace {

// A bot that goes before its engine leaves nothing behind that a later scene load would call
// (it once left a listener that wrote into the freed bot; the sanitizer build shows it).
TEST(AutoPlayerTest, ABotGoneBeforeItsEngineLeavesNothingBehind) {
    platform::Engine engine;
    engine.scenes().registerScene("Bare", [](platform::Engine& e) { e.createNode("Player"); });
    auto bot = std::make_unique<game::AutoPlayer>();
    engine.setInputSource(bot.get());
    engine.scenes().loadSceneNow("Bare");
    engine.runFrame(1.0 / 60);
    engine.setInputSource(nullptr);
    bot.reset();
    engine.scenes().loadSceneNow("Bare");
    engine.runFrame(1.0 / 60);
    EXPECT_NE(engine.find("Player"), nullptr);
}

}  // namespace

namespace {

// The search's shortcuts (the outcome of a run from a state met before, the fixed steps that
// the keys tried in one frame share, the forecast's kept path steps and ground copy, sensors
// turned only near an obstacle) change no plan: two runs of a seed, one with them and one that
// forecasts every frame it counts, press the same keys in the same frames, so the runner is
// in the same place to the bit in every frame, and count the same forecast frames. The seeds
// and lengths take in the bot's longest searches.
TEST(AutoPlayerTest, TheSearchShortcutsChangeNoPlan) {
    platform::Log::setConsoleEnabled(false);
    struct Run {
        std::vector<platform::Vector3> at;  // the runner in every frame
        int plans = 0, keys = 0, withoutMargin = 0, offCourse = 0;
        uint64_t searched = 0, known = 0;
    };
    // As the executable plays a seed (its menus, a fresh data folder), one engine at a time:
    // the run's path lengths are shared by all.
    auto play = [](uint64_t seed, double seconds, bool shortcuts) {
        Run r;
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("runaway-bot-shortcuts-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        {
            game::RunnerOptions o;
            o.headless = true;
            o.scene = game::kGameScene;
            o.seed = seed;
            o.seedGiven = true;
            o.autoplay = true;
            o.dataDir = dir.string();
            std::string error, used;
            EXPECT_TRUE(game::mountAssets(o, error)) << error;
            auto engine = game::makeGameEngine(o, used);
            game::AutoPlayer bot;
            bot.shortcuts = shortcuts;
            game::MenuPilot pilot(&bot);
            engine->setInputSource(&pilot);
            engine->scenes().loadSceneNow(o.scene);
            for (long long i = 0; i < std::llround(seconds / o.frameTime); ++i) {
                if (auto* ui = engine->findSystem<platform::UiSystem>()) ui->setDrawing(false);
                engine->runFrame(o.frameTime);
                const platform::Node* player = engine->find("Player");
                r.at.push_back(player ? player->position() : platform::Vector3());
            }
            r.plans = bot.plans;
            r.keys = bot.jumps + bot.slides + bot.dodges;
            r.withoutMargin = bot.plansWithoutMargin;
            r.offCourse = bot.offCourse;
            r.searched = bot.searched;
            r.known = bot.knownFrames;
        }
        std::filesystem::remove_all(dir);
        return r;
    };
    struct Case {
        uint64_t seed;
        double seconds;
    } cases[] = {{11, 212}, {5, 365}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const Run quick = play(c.seed, c.seconds, true), full = play(c.seed, c.seconds, false);
        ASSERT_EQ(quick.at.size(), full.at.size());
        for (size_t i = 0; i < quick.at.size(); ++i)
            ASSERT_EQ(std::memcmp(&quick.at[i], &full.at[i], sizeof quick.at[i]), 0)
                << "frame " << i << ": " << quick.at[i].x << " against " << full.at[i].x;
        EXPECT_EQ(quick.plans, full.plans);
        EXPECT_EQ(quick.keys, full.keys);
        EXPECT_EQ(quick.withoutMargin, full.withoutMargin);
        EXPECT_EQ(quick.offCourse, full.offCourse);
        EXPECT_EQ(quick.searched, full.searched);
        EXPECT_GT(quick.plans, 1000);
        // The shortcuts were taken, and only where they are allowed.
        EXPECT_GT(quick.known, quick.searched / 20);
        EXPECT_EQ(full.known, 0u);
    }
    platform::Log::setConsoleEnabled(true);
}

}  // namespace

namespace {

// The bot's planning in one frame stays within its bound outside classic mode (a search that
// needs more goes on over the next frames while the runner keeps to its plan), and classic
// mode searches whole in the frame, as the game first shipped. A small bound makes many plans
// spread over frames within a minute of play.
TEST(AutoPlayerTest, APollPlansWithinItsBoundOutsideClassicOnly) {
    platform::Log::setConsoleEnabled(false);
    struct Played {
        int mostInAPoll = 0, mostInAPlan = 0, spread = 0, tooLate = 0, plans = 0;
        bool alive = false;
    };
    auto play = [](bool classic) {
        Played p;
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("runaway-bot-bound-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        {
            game::RunnerOptions o;
            o.headless = true;
            o.scene = game::kGameScene;
            o.seed = 11;
            o.seedGiven = true;
            o.autoplay = true;
            o.classic = classic;
            o.dataDir = dir.string();
            std::string error, used;
            EXPECT_TRUE(game::mountAssets(o, error)) << error;
            auto engine = game::makeGameEngine(o, used);
            game::AutoPlayer bot;
            bot.framesPerPoll = 250;
            game::MenuPilot pilot(&bot);
            engine->setInputSource(&pilot);
            engine->scenes().loadSceneNow(o.scene);
            for (long long i = 0; i < std::llround(150 / o.frameTime); ++i) {
                if (auto* ui = engine->findSystem<platform::UiSystem>()) ui->setDrawing(false);
                engine->runFrame(o.frameTime);
            }
            const platform::Node* player = engine->find("Player");
            auto* session = player ? player->getComponent<run::InGameScript>() : nullptr;
            p.alive = session && !session->isEnergyZero();
            p.mostInAPoll = bot.mostFramesInAPoll;
            p.mostInAPlan = bot.mostFramesInAPlan;
            p.spread = bot.plansSpread;
            p.tooLate = bot.plansTooLate;
            p.plans = bot.plans;
        }
        std::filesystem::remove_all(dir);
        session::setClassicOption(false);
        return p;
    };
    const Played bounded = play(false), classic = play(true);
    EXPECT_LE(bounded.mostInAPoll, 400);
    EXPECT_GT(bounded.mostInAPlan, 400);
    EXPECT_GT(bounded.spread, 2);
    EXPECT_LT(bounded.tooLate, bounded.spread);
    EXPECT_TRUE(bounded.alive);
    EXPECT_GT(classic.mostInAPoll, 400);
    EXPECT_EQ(classic.mostInAPoll, classic.mostInAPlan);
    EXPECT_EQ(classic.spread, 0);
    EXPECT_GT(classic.plans, 300);
    platform::Log::setConsoleEnabled(true);
}

}  // namespace
