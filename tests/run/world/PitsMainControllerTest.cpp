// Pit falls: the energy drain per frame and what a pit fall hands to the runner.
#include <gtest/gtest.h>

#include <vector>

#include "WorldFixture.h"
#include "platform/core/Time.h"

namespace run::test {
namespace {

// Starts a pit fall with setPitValues and watches the run's energy frame by frame. The fall is a
// flag that stays set until resetPitValues; while it is set and the run is not frozen, each frame
// takes a share of the energy. The same call copies the runner's speed and the current time into
// the runner for its own falling movement.
TEST(PitsMainController, DrainsTheEnergyEveryUnfrozenFrame) {
    struct Case {
        int fps;
        std::vector<int> firstValues;
        int framesToEnd;  // the frame on which the energy is 0 or less
        int endEnergy;
    };
    // Longer frames take more at once, 13 instead of 11 from the first 100, but 15 frames at 30
    // fps last 0.5 s against 0.37 s for 22 at 60. The slower rate also steps past zero to -2, so
    // the end has to be tested as 0 or less.
    const Case cases[] = {
        {60, {89, 79, 70, 62}, 22, 0},
        {30, {87, 75, 65, 56}, 15, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        World w;
        w.withPlayer();
        w.startUnfrozen();
        w.pits->setPitValues();
        std::vector<int> seen;
        while (!w.inGame->isEnergyZero() && seen.size() < 100) {
            w.engine.runFrame(1.0 / c.fps);
            seen.push_back(w.inGame->getCurrentEnergy());
        }
        // Guards the begin() + 4 below, which would run past the end of a shorter list.
        ASSERT_GE(seen.size(), c.firstValues.size());
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), c.firstValues);
        EXPECT_EQ(static_cast<int>(seen.size()), c.framesToEnd);
        EXPECT_EQ(seen.back(), c.endEnergy);
    }
}

TEST(PitsMainController, NoDrainWithoutAPitFallOrWhileFrozen) {
    World w;
    w.withPlayer();
    w.startUnfrozen();
    w.frames(30);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
    EXPECT_FALSE(w.pits->isFallingInPit());

    w.pits->setPitValues();
    w.inGame->bGamePaused = true;
    w.frames(30);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
    w.inGame->bGamePaused = false;
    // The 30 frozen frames leave no backlog: the first running frame takes the usual 11.
    w.frames(1);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 89);
}

TEST(PitsMainController, APitFallHandsTimeAndSpeedToTheRunnerAndLastsUntilCleared) {
    World w;
    w.withPlayer();
    w.startUnfrozen();
    w.frames(10);
    w.controller->fCurrentForwardSpeed = 3.7f;
    w.pits->setPitValues();
    EXPECT_TRUE(w.pits->isFallingInPit());
    EXPECT_FLOAT_EQ(w.controller->fPitFallForwardSpeed, 3.7f);
    EXPECT_FLOAT_EQ(w.controller->fPitFallLerpValue, static_cast<float>(platform::Time::time()));

    // A revive's energy does not end it; only the runner's recovery does.
    w.frames(30);
    // The 30 frames before this are more than the 22 that empty the energy at 60 fps, so this is a
    // refill after a finished drain.
    w.inGame->CurrentEnergy = 100;
    EXPECT_TRUE(w.pits->isFallingInPit());
    w.pits->resetPitValues();
    w.frames(5);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
}

TEST(PitsMainController, WithoutPeersItOnlyKeepsTheFlag) {
    World w;
    auto* pits = w.engine.createNode("Player")->addComponent<PitsMainController>();
    w.frames(1);
    pits->setPitValues();
    w.frames(5);
    EXPECT_TRUE(pits->isFallingInPit());
    EXPECT_TRUE(w.log.contains("PitsMainController: no InGameScript"));
}

}  // namespace
}  // namespace run::test
