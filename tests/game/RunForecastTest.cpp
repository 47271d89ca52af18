// The bot's forecast of the runner follows the controller: from a state on the real track, the
// same keys pressed in the same frames (jumps, a dive, slides cut short by lane changes, a
// jump out of a slide, a queued jump) put the forecast runner where the real one goes, frame
// by frame. Obstacles are taken off the track so that both run free.
#include <gtest/gtest.h>

#include <map>

#include "game/RunForecast.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/RunLayers.h"

namespace {

using game::BotKey;

// Presses keys in given frames, counted from `start`.
struct KeyScript : platform::InputSource {
    std::map<int, BotKey> keys;
    uint64_t start = 0;
    bool armed = false;
    void poll(platform::Engine& engine, platform::InputState& state) override {
        if (!armed) return;
        auto it = keys.find(static_cast<int>(engine.time().frameCount - start));
        if (it == keys.end()) return;
        switch (it->second) {
            case BotKey::Jump: state.pressKey(platform::Key::Up); break;
            case BotKey::Slide: state.pressKey(platform::Key::Down); break;
            case BotKey::Left: state.pressKey(platform::Key::Left); break;
            case BotKey::Right: state.pressKey(platform::Key::Right); break;
            case BotKey::None: break;
        }
    }
};

TEST(RunForecastTest, FollowsTheRunnerThroughJumpsDivesSlidesAndLaneChanges) {
    platform::Log::setConsoleEnabled(false);
    struct Case {
        const char* name;
        std::map<int, BotKey> keys;
    } cases[] = {
        {"jump, a queued jump, a dive", {{0, BotKey::Jump}, {30, BotKey::Jump}, {60, BotKey::Slide}}},
        {"slide cut short by a lane change", {{0, BotKey::Slide}, {20, BotKey::Left}, {60, BotKey::Right}}},
        {"slide begun in a lane change, jump out of a slide",
         {{0, BotKey::Right}, {4, BotKey::Slide}, {40, BotKey::Slide}, {50, BotKey::Jump}, {100, BotKey::Left}}},
    };
    for (uint64_t seed : {3u, 5u, 7u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            platform::Engine engine;
            KeyScript script;
            engine.random().setSeed(seed);
            engine.setInputSource(&script);
            game::registerScenes(engine);
            engine.scenes().loadSceneNow(game::kGameScene);
            auto* session = engine.find("Player")->getComponent<run::InGameScript>();
            // No obstacles on the track; past the countdown and some way along, at an uneven
            // speed.
            engine.runFrame(1.0 / 60);  // the pools are built and the first two pieces filled
            engine.runFrame(1.0 / 60);
            platform::Node* pool = engine.find("PFHandlesGroup");
            for (size_t i = 0; i < pool->childCount(); ++i) {
                auto* box = pool->child(i)->getComponent<platform::BoxCollider>();
                if (box && box->layer() == run::RunLayers::kObstacle) pool->child(i)->setActive(false);
            }
            while (session->isGamePaused() || engine.time().time < 9) engine.runFrame(1.0 / 60);
            ASSERT_FALSE(session->isEnergyZero());

            game::RunForecast forecast;
            ASSERT_TRUE(forecast.capture(engine, 600));
            game::RunnerState s = forecast.now();
            script.keys = c.keys;
            script.start = engine.time().frameCount + 1;
            script.armed = true;
            platform::Node* player = engine.find("Player");
            auto* runner = player->getComponent<run::ControllerScript>();
            bool sawAir = false, sawSlide = false;
            for (int f = 0; f < 150; ++f) {
                auto key = c.keys.find(f);
                // A gap ahead ends the comparison (the runner falls in, as forecast).
                if (forecast.frame(s, key == c.keys.end() ? BotKey::None : key->second, 0.0f) !=
                    game::RunForecast::Outcome::Fine) {
                    EXPECT_GT(f, 60);
                    break;
                }
                engine.runFrame(1.0 / 60);
                const platform::Vector3 at = player->position();
                ASSERT_LT((at - s.pos).magnitude(), 0.05f)
                    << "frame " << f << " at " << at.x << "," << at.y << "," << at.z << " forecast " << s.pos.x << ","
                    << s.pos.y << "," << s.pos.z << " v " << runner->fCurrentForwardSpeed << "/"
                    << s.fCurrentForwardSpeed << " d " << runner->fCurrentDistanceOnPath << "/" << s.d << " walk "
                    << runner->fCurrentWalkSpeed << "/" << s.fCurrentWalkSpeed;
                ASSERT_EQ(s.bInAir, runner->bInAir) << "frame " << f;
                ASSERT_EQ(s.bInDuck, runner->bInDuck) << "frame " << f;
                ASSERT_EQ(s.iLanePosition, runner->iLanePosition) << "frame " << f;
                sawAir |= s.bInAir;
                sawSlide |= s.bInDuck;
            }
            EXPECT_TRUE(sawAir || sawSlide);
        }
    }
}

// A shield in the forecast takes the first front hit (the runner runs on through that obstacle,
// and only a later one can end the forecast) or turns a pit fall into ground the forecast does
// not follow; without one the same state ends where it always did.
TEST(RunForecastTest, AShieldTakesTheFirstFrontHitOrPitFall) {
    platform::Log::setConsoleEnabled(false);
    using Outcome = game::RunForecast::Outcome;
    int frontHits = 0, pits = 0;
    for (uint64_t seed : {3u, 5u, 7u, 9u, 11u, 13u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        platform::Engine engine;
        engine.random().setSeed(seed);
        game::registerScenes(engine);
        engine.scenes().loadSceneNow(game::kGameScene);
        auto* session = engine.find("Player")->getComponent<run::InGameScript>();
        while (session->isGamePaused() || engine.time().time < 5) engine.runFrame(1.0 / 60);
        game::RunForecast forecast;
        ASSERT_TRUE(forecast.capture(engine, 3000));
        EXPECT_FALSE(forecast.shielded());

        // Without keys, the first thing that goes wrong.
        auto run = [&](game::RunnerState& s, int& frame, int& met) {
            for (frame = 0; frame < 900; ++frame) {
                const Outcome o = forecast.frame(s, BotKey::None, 0.0f, &met);
                if (o != Outcome::Fine) return o;
            }
            return Outcome::Fine;
        };
        game::RunnerState bare = forecast.now();
        int bareFrame = 0, bareHit = -1;
        const Outcome first = run(bare, bareFrame, bareHit);
        game::RunnerState shielded = forecast.now();
        shielded.shield = 1;
        int frame = 0, met = -1;
        const Outcome then = run(shielded, frame, met);
        if (first == Outcome::FrontHit) {
            ++frontHits;
            EXPECT_EQ(shielded.shield, 0);
            EXPECT_EQ(shielded.absorbed, bareHit);
            EXPECT_GT(frame, bareFrame);
            EXPECT_NE(met, bareHit);
        } else if (first == Outcome::Pit) {
            ++pits;
            EXPECT_EQ(then, Outcome::Beyond);
            EXPECT_EQ(frame, bareFrame);
        } else {
            // A stumble is no hit: the shield stays and the forecast ends there too.
            EXPECT_EQ(then, first);
            EXPECT_EQ(frame, bareFrame);
            EXPECT_EQ(shielded.shield, 1);
        }
    }
    EXPECT_GT(frontHits, 0);
}

}  // namespace
