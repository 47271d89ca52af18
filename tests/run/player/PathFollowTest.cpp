// The runner on the real checkpoint path and patch stream: its distance and position run on
// without a jump when it passes from one patch onto the next.
#include <gtest/gtest.h>

#include <cmath>

#include "run/track/TrackFixture.h"

namespace {

TEST(RunnerOnPath, DistanceAndPositionAreContinuousAcrossPatches) {
    track_test::TrackWorld w(4);
    w.runner->setEnabled(true);
    w.frame();
    w.runner->launchGame();
    w.runner->fCurrentWalkSpeed = 1500;  // 30 units per step: a patch in about 100 steps
    w.runner->fEndingWalkSpeed = 1500;
    float lastDistance = w.runner->fCurrentDistance;
    float covered = w.stream->getCoveredDistance();
    int switches = 0;
    for (int i = 0; i < 600; ++i) {
        w.frame();
        const float d = w.runner->fCurrentDistance;
        EXPECT_GE(d, lastDistance) << "frame " << i;
        EXPECT_LT(d - lastDistance, 2 * 31.0f) << "frame " << i;  // at most two steps a frame
        // Straight patches along +x: the runner's x is its total distance.
        EXPECT_NEAR(w.player->position().x, d, 0.05f) << "frame " << i;
        EXPECT_NEAR(w.player->position().z, 0.0f, 0.05f);
        EXPECT_NEAR(w.runner->getCurrentMileage(), d / 12, 1e-3f);
        if (w.stream->getCoveredDistance() != covered) {
            ++switches;
            covered = w.stream->getCoveredDistance();
        }
        lastDistance = d;
    }
    EXPECT_GE(switches, 2);
    EXPECT_EQ(w.runner->getCurrentPlayerRotation(), 0.0f);
}

}  // namespace
