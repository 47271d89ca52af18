// The bot's forecast of the runner follows the controller: from a state on the real track, the
// same keys pressed in the same frames (jumps, a dive, slides cut short by lane changes, a
// jump out of a slide, a queued jump) put the forecast runner where the real one goes, frame
// by frame. Obstacles are taken off the track so that both run free.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "game/AutoPlayer.h"
#include "game/RunForecast.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/OrientedBox.h"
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

// The forecast looks at obstacles first with bounds that hold the sensors at any turn, and
// turns them only for an obstacle within those: a box turned any way about y never reaches
// beyond them.
TEST(RunForecastTest, ABoxTurnedAnyWayAboutYStaysWithinItsReach) {
    const platform::Vector3 halves[] = {{3, 6, 3}, {1.5f, 3, 1.5f}, {4, 2.5f, 4}, {0.05f, 9, 12}, {20, 0.1f, 0.3f}};
    for (const platform::Vector3& half : halves) {
        const platform::Vector3 reach = game::RunForecast::reachAtAnyTurn(half);
        for (int i = -36000; i <= 36000; ++i) {
            const float yaw = static_cast<float>(i) * 0.005f;
            const platform::Quaternion turn = platform::Quaternion::euler(platform::Vector3(0, yaw, 0));
            platform::OrientedBox box;
            box.axis[0] = turn * platform::Vector3::right();
            box.axis[1] = turn * platform::Vector3::up();
            box.axis[2] = turn * platform::Vector3::forward();
            box.half = half;
            const platform::Vector3 e = box.bounds().max;
            ASSERT_TRUE(e.x <= reach.x && e.y <= reach.y && e.z <= reach.z)
                << "half " << half.x << "," << half.y << "," << half.z << " at " << yaw << " degrees";
        }
    }
}

// What the forecast keeps between steps (the steps along the path, the copy of the ground
// boxes, the sensors turned only near an obstacle) changes no frame: two forecasts, one
// working every step out afresh, captured together every 2 s over a minute of the real track
// (piece switches among them, the bot playing) and run with the same keys, agree to the bit.
TEST(RunForecastTest, WhatTheForecastKeepsChangesNoFrame) {
    platform::Log::setConsoleEnabled(false);
    using Outcome = game::RunForecast::Outcome;
    const std::vector<std::map<int, BotKey>> scripts = {
        {},
        {{5, BotKey::Jump}, {40, BotKey::Left}, {70, BotKey::Slide}},
        {{0, BotKey::Right}, {3, BotKey::Jump}, {30, BotKey::Slide}, {60, BotKey::Left}, {61, BotKey::Left}},
        {{10, BotKey::Slide}, {20, BotKey::Right}, {50, BotKey::Jump}, {52, BotKey::Jump}},
    };
    platform::Engine engine;
    game::AutoPlayer bot;
    engine.random().setSeed(7);
    engine.setInputSource(&bot);
    game::registerScenes(engine);
    engine.scenes().loadSceneNow(game::kGameScene);
    auto* session = engine.find("Player")->getComponent<run::InGameScript>();
    while (session->isGamePaused() || engine.time().time < 5) engine.runFrame(1.0 / 60);
    game::RunForecast kept, afresh;
    afresh.keepsSteps = false;
    int faults = 0;
    for (int moment = 0; moment < 30 && !session->isEnergyZero(); ++moment) {
        SCOPED_TRACE("at " + std::to_string(engine.time().time) + " s");
        ASSERT_TRUE(kept.capture(engine, 560));
        ASSERT_TRUE(afresh.capture(engine, 560));
        for (float margin : {2.0f, 0.0f}) {
            for (const auto& keys : scripts) {
                game::RunnerState a = kept.now(), b = afresh.now();
                for (int f = 0; f < 100; ++f) {
                    auto key = keys.find(f);
                    const BotKey k = key == keys.end() ? BotKey::None : key->second;
                    int hitA = -2, hitB = -2;
                    const Outcome oa = kept.frame(a, k, margin, &hitA), ob = afresh.frame(b, k, margin, &hitB);
                    ASSERT_EQ(oa, ob) << "frame " << f;
                    ASSERT_EQ(hitA, hitB) << "frame " << f;
                    ASSERT_EQ(std::memcmp(&a.pos, &b.pos, sizeof a.pos), 0) << "frame " << f;
                    ASSERT_EQ(std::memcmp(&a.d, &b.d, sizeof a.d), 0) << "frame " << f;
                    ASSERT_EQ(a.bInAir, b.bInAir) << "frame " << f;
                    if (oa != Outcome::Fine) {
                        ++faults;
                        break;
                    }
                }
            }
        }
        for (int i = 0; i < 120 && !session->isEnergyZero(); ++i) engine.runFrame(1.0 / 60);
    }
    EXPECT_FALSE(session->isEnergyZero());
    EXPECT_GT(faults, 20);
    EXPECT_EQ(kept.casts(), afresh.casts());
    platform::Log::setConsoleEnabled(true);
}

}  // namespace
