// The runner's motion along a straight path: launch, frozen runs, lanes, jumps, ground loss
// and the speed ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "run/player/PlayerFixture.h"

namespace {

using platform::Key;
using platform::Store;
using player_test::Options;
using player_test::RunWorld;

TEST(RunnerMotion, FirstLaunchStartsFromHalfAUnitPerStepAndFiftyAlongThePath) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    EXPECT_FLOAT_EQ(w.runner->fCurrentForwardSpeed, 0.5f);
    EXPECT_FLOAT_EQ(w.runner->fCurrentDistanceOnPath, 50.0f);
    EXPECT_TRUE(w.clips->isPlaying("run"));
    w.frame();
    // Eases toward 150 × 0.02 = 3 per step at rate 2 × 0.02.
    EXPECT_NEAR(w.runner->fCurrentForwardSpeed, 0.5f + (3.0f - 0.5f) * 0.04f, 1e-5f);
    EXPECT_NEAR(w.runner->fCurrentDistanceOnPath, 50.6f, 1e-4f);
    EXPECT_NEAR(w.runner->getCurrentMileage(), 50.6f / 12, 1e-5f);
    EXPECT_NEAR(w.player->position().x, 50.6f, 1e-4f);
    EXPECT_NEAR(w.player->position().y, 0.6f, 1e-5f);  // ground top 0, plus 0.6
    EXPECT_TRUE(w.runner->bGroundhit);
    // The sensors ride along in world axes: sides above, front 7 ahead.
    EXPECT_NEAR(w.sides->position().y, 5.6f, 1e-4f);
    EXPECT_NEAR(w.front->position().x, w.player->position().x + 7, 1e-4f);
    EXPECT_NEAR(w.shadow->position().y, 0.7f, 1e-4f);
}

TEST(RunnerMotion, NothingMovesOrRampsWhileFrozen) {
    RunWorld w;
    w.frames(100);  // inside the first countdown
    EXPECT_TRUE(w.session->isGamePaused());
    EXPECT_EQ(w.runner->fCurrentDistance, 0.0f);
    EXPECT_EQ(w.runner->fCurrentMileage, 0.0f);
    EXPECT_EQ(w.runner->fCurrentWalkSpeed, 150.0f);
    EXPECT_EQ(w.player->position().x, 50.0f);
}

TEST(RunnerMotion, LaneChangeTakesTwoTenthsOfASecond) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(20);
    w.pressKey(Key::D);
    ASSERT_EQ(w.runner->iLanePosition, 1);
    EXPECT_TRUE(w.runner->bInStrafe);
    EXPECT_TRUE(w.clips->isPlaying("right"));
    int steps = 0;
    while (w.runner->fCurrentStrafePosition < 1 && steps < 50) {
        w.frame();
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(w.runner->fCurrentStrafePosition, 1.0f);
    EXPECT_FALSE(w.runner->bInStrafe);  // arrived: back to running
    w.frames(5);
    EXPECT_EQ(w.runner->fCurrentStrafePosition, 1.0f);
    // Lane +1 lies 16 units toward -z; the 57.3 divisor shifts it a hair in x.
    EXPECT_NEAR(w.player->position().z, -16.0f, 1e-3f);
    EXPECT_NEAR(w.runner->fHorizontalDistance, -16.0f, 1e-6f);
    const float offsetX = w.player->position().x - w.runner->fCurrentDistanceOnPath;
    EXPECT_NEAR(offsetX, -16 * std::cos(90 / 57.3f), 1e-3f);
}

// Jump on level ground at a 0.02-s step: peak about 23.1 above take-off, landing on the 37th
// step, where the runner is put on the ground itself before standing 0.6 above it again.
TEST(RunnerMotion, JumpPeaksAtAboutTwentyThreeUnitsAndLandsOnThe37thStep) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(10);
    w.pressKey(Key::W);
    ASSERT_TRUE(w.runner->bJumpFlag);
    w.frame();  // take-off at the end of this step
    ASSERT_TRUE(w.runner->bInAir);
    ASSERT_TRUE(w.runner->bInJump);
    EXPECT_FALSE(w.runner->bJumpFlag);
    EXPECT_FLOAT_EQ(w.runner->fCurrentUpwardVelocity, 185.0f);
    const float takeOff = w.player->position().y;
    EXPECT_NEAR(takeOff, 0.6f, 1e-5f);
    float peak = takeOff;
    int steps = 0;
    while (w.runner->bInAir && steps < 100) {
        w.frame();
        ++steps;
        peak = std::max(peak, w.player->position().y);
        if (steps == 2) {
            EXPECT_TRUE(w.clips->isPlaying("jump"));
        }
    }
    EXPECT_EQ(steps, 37);
    EXPECT_NEAR(peak - takeOff, 23.14f, 0.02f);
    EXPECT_NEAR(w.player->position().y, 0.0f, 1e-5f);  // the landing step
    EXPECT_FALSE(w.runner->bExecuteLand);
    EXPECT_TRUE(w.runner->JumpAnimationFirstTime);
    w.frame();
    EXPECT_NEAR(w.player->position().y, 0.6f, 1e-5f);
}

TEST(RunnerMotion, JumpCarriesTheRunnerFurtherPerStep) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(400);  // the step distance has settled at walk speed × step
    const float ground = w.runner->fCurrentForwardSpeed;
    EXPECT_NEAR(ground, w.runner->fCurrentWalkSpeed * 0.02f, 0.01f);
    w.pressKey(Key::Up);
    w.frames(30);
    EXPECT_GT(w.runner->fCurrentForwardSpeed, ground * 1.05f);
    EXPECT_NEAR(w.runner->fJumpForwardFactor, 1 + 50 / w.runner->fCurrentWalkSpeed, 1e-4f);
}

TEST(RunnerMotion, GroundLostDuringAJumpIsNoPitFall) {
    Options o;
    o.ground = false;
    RunWorld w(o);
    w.addGround(-100, 200);
    w.addGround(260, 100000);
    ASSERT_TRUE(w.launch());
    ASSERT_TRUE(w.runTo(185));
    w.pressKey(Key::W);
    int steps = 0;
    bool overGap = false;
    while ((w.runner->isInAir() || !overGap) && steps < 200) {
        w.frame();
        ++steps;
        float x = w.player->position().x;
        if (x > 200 && x < 260) overGap = true;
        EXPECT_FALSE(w.pits->isFallingInPit()) << "at x " << x;
    }
    EXPECT_TRUE(overGap);
    EXPECT_GT(w.player->position().x, 260);
    w.frames(5);
    EXPECT_NEAR(w.player->position().y, 0.6f, 1e-5f);
    EXPECT_EQ(w.session->getCurrentEnergy(), 100);
}

TEST(RunnerMotion, GroundFiveUnitsToTheSideMakesAFallWithoutAPitFall) {
    Options o;
    o.ground = false;
    RunWorld w(o);
    w.addGround(-100, 200);
    w.addGround(200, 100000, 0, 3, 40);  // beyond x 200 only the +z side is walkable
    ASSERT_TRUE(w.launch());
    ASSERT_TRUE(w.runTo(200));
    w.frames(10);
    EXPECT_TRUE(w.runner->bInAir);
    EXPECT_FALSE(w.pits->isFallingInPit());
    EXPECT_LT(w.player->position().y, 0.0f);
    EXPECT_EQ(w.runner->fContactPointY, -10000.0f);
    EXPECT_EQ(w.session->getCurrentEnergy(), 100);
    EXPECT_GT(w.runner->fCurrentForwardSpeed, 1.0f);  // no pit: still running forward
}

TEST(RunnerMotion, PitFallStopsTheRunnerAndIgnoresTheGround) {
    Options o;
    o.ground = false;
    RunWorld w(o);
    w.addGround(-100, 200);
    w.addGround(200, 100000, -300);  // beyond the reach of the ground cast: a pit
    ASSERT_TRUE(w.launch());
    ASSERT_TRUE(w.runTo(200));
    w.frame();
    ASSERT_TRUE(w.pits->isFallingInPit());
    EXPECT_EQ(w.runner->fCurrentForwardSpeed, 0.0f);
    const float x = w.player->position().x;
    w.frames(15);
    EXPECT_EQ(w.player->position().x, x);
    EXPECT_LT(w.player->position().y, -0.5f);
    EXPECT_EQ(w.runner->fContactPointY, -10000.0f);
}

TEST(RunnerMotion, WalkSpeedRampsToTheEndSpeedAndTheRunClipFollows) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    // Walk speed before a step, and the run clip's speed after it (the walk speed has grown
    // by 0.5 × 0.02 meanwhile).
    struct Case {
        float walk;
        float clipSpeed;
    } cases[] = {{150, 150.01f / 150 / 1.1f}, {180, 180.01f / 150 / 1.1f}, {197.99f, 1.2f}, {229.995f, 1.2f}};
    for (const Case& c : cases) {
        w.runner->fCurrentWalkSpeed = c.walk;
        w.frame();
        EXPECT_NEAR(w.runner->fCurrentWalkSpeed, c.walk + 0.01f, 1e-4f);
        EXPECT_NEAR(w.clips->state("run")->speed, c.clipSpeed, 1e-4f) << c.walk;
    }
    // The last increment passed 230; no more after it.
    const float top = w.runner->fCurrentWalkSpeed;
    EXPECT_GT(top, 230.0f);
    w.frames(20);
    EXPECT_EQ(w.runner->fCurrentWalkSpeed, top);
}

}  // namespace
