// The player bot lasts where it used to fail: on these seeds it once kept a plan whose keys it
// had half forgotten (a slide under a gate dropped while a later key was tried) and ran into
// the gate, or met a police car head on. A death prints the bot's own account of it.
#include <gtest/gtest.h>

#include <memory>

#include "game/AutoPlayer.h"
#include "game/BotTrial.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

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
