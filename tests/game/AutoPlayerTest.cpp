// The player bot lasts where it used to fail: on these seeds it once kept a plan whose keys it
// had half forgotten (a slide under a gate dropped while a later key was tried) and ran into
// the gate, or met a police car head on. A death prints the bot's own account of it.
#include <gtest/gtest.h>

#include "game/BotTrial.h"
#include "platform/core/Log.h"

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
