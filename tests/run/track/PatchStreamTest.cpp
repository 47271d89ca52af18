// The patch stream and its pool: placement along +x, release behind the runner, the draw.
#include <gtest/gtest.h>

#include <set>

#include "TrackFixture.h"

namespace {

using platform::Node;
using platform::Vector3;
using track_test::TrackWorld;

// Moves the runner to the end of the current curve and past the release point, as a run would.
void runThroughOnePatch(TrackWorld& w) {
    // The step of 1 from one unit short of the end lands exactly on the end of the curve (2999 + 1
    // = 3000), which makes the stream switch patches. The length is read from the path each time
    // because some tests give the patches different lengths.
    w.path->SetNextMidPointandRotation(run::CheckPointsMain::fPathLength - 1.0f, 1.0f);
    // Release needs more than 100 units into the patch numbered iCurrentPNum. With the number at 1
    // this is x = 3100.5, just over the limit, so the next frame releases the patch behind and
    // raises the number by one. The switch above has to come first, or the previous patch would
    // still be the current one.
    w.player->setPosition(Vector3(w.stream->iCurrentPNum * 3000.0f + 100.5f, 0, 0));
    w.frame();
}

int occupied(const run::PatchManager& pool) {
    int n = 0;
    // Each flag counts as 0 or 1, so the sum is the number of patches now lent out.
    for (bool b : pool.PatchsOccupated) n += b;
    return n;
}

TEST(PatchesRandomizer, StartPlacesTwoPatchesAndPreviousIsCurrent) {
    TrackWorld w;
    EXPECT_FALSE(w.pool->Patchs[0]->activeSelf());  // the pool waits inactive
    // The first frame runs the start of the scripts, which takes two patches from the pool and
    // places them.
    w.frame();
    Node* current = w.stream->getCurrentPatch();
    Node* next = w.stream->getNextPatch();
    ASSERT_TRUE(current && next);
    EXPECT_NE(current, next);
    // Nothing lies behind the runner yet, so the previous patch is the current one until the first
    // switch makes them differ.
    EXPECT_EQ(w.stream->goPreviousPatch, current);
    EXPECT_EQ(current->position(), Vector3(0, 0, 0));
    EXPECT_EQ(next->position(), Vector3(3000, 0, 0));
    EXPECT_TRUE(current->activeSelf() && next->activeSelf());
    EXPECT_EQ(w.stream->iCurrentPNum, 1);
    EXPECT_EQ(occupied(*w.pool), 2);
    EXPECT_EQ(w.stream->tPlayer, w.player);
}

TEST(PatchesRandomizer, PatchKStandsAtThreeThousandTimesK) {
    TrackWorld w(5);
    w.frame();
    for (int k = 1; k <= 8; ++k) {
        // Round k = 1 makes the patch at 3000 current, places a new one at 6000 and leaves the
        // number at 2.
        runThroughOnePatch(w);
        EXPECT_NEAR(w.stream->getCurrentPatch()->position().x, 3000.0f * k, 1e-3f) << k;
        EXPECT_NEAR(w.stream->getNextPatch()->position().x, 3000.0f * (k + 1), 1e-3f) << k;
        EXPECT_EQ(w.stream->getCurrentPatch()->rotation(), platform::Quaternion::identity());
        EXPECT_EQ(w.stream->iCurrentPNum, k + 1);
        // The patch behind has gone back to the pool: only current and next are lent out.
        EXPECT_EQ(occupied(*w.pool), 2) << k;
        // The stream keeps pointing at the released patch until the next switch, so its state can
        // still be read here.
        EXPECT_FALSE(w.stream->goPreviousPatch->activeSelf());
        // Index 0 is the lead-in point, so index 1 is where the curve starts: local 0 moved by the
        // patch's placement.
        EXPECT_FLOAT_EQ(w.path->CPPositions[1].x, 3000.0f * k);
    }
}

// The next patch is picked at the switch, before the one behind is released. Two of three patches
// are then still lent out and only one is free, so the random draw has no choice and the order
// repeats every three picks.
TEST(PatchesRandomizer, PoolOfThreeRepeatsAFixedCycle) {
    TrackWorld w(3);
    w.frame();
    std::vector<std::string> order = {w.stream->getCurrentPatch()->name(), w.stream->getNextPatch()->name()};
    for (int i = 0; i < 9; ++i) {
        runThroughOnePatch(w);
        order.push_back(w.stream->getNextPatch()->name());
    }
    EXPECT_EQ(std::set<std::string>(order.begin(), order.begin() + 3).size(), 3u);
    for (size_t i = 3; i < order.size(); ++i) EXPECT_EQ(order[i], order[i - 3]) << i;
}

TEST(PatchesRandomizer, ReleaseWaitsUntilStrictlyPastOneHundredIntoThePatch) {
    TrackWorld w;
    w.frame();
    w.path->SetNextMidPointandRotation(2999.0f, 1.0f);  // switch: previous is now a distinct patch
    Node* previous = w.stream->goPreviousPatch;
    struct Case {
        float x;
        bool paused;
        bool released;
    } cases[] = {{3050.0f, false, false}, {3100.0f, false, false}, {3100.5f, true, false}, {3100.5f, false, true}};
    // The cases share one world, so the one that releases must come last. The limit is 1 * 3000 +
    // 100 = 3100: standing exactly on it releases nothing, nor does passing it while paused.
    for (const Case& c : cases) {
        w.session->bGamePaused = c.paused;
        w.player->setPosition(Vector3(c.x, 0, 0));
        w.frame();
        EXPECT_EQ(!previous->activeSelf(), c.released) << c.x << (c.paused ? " paused" : "");
        EXPECT_EQ(w.stream->iCurrentPNum, c.released ? 2 : 1);
    }
    // One release per frame, however far the runner has got.
    w.player->setPosition(Vector3(12000.0f, 0, 0));
    // At x = 12000 both the limit for number 2 (6100) and the one for number 3 (9100) are passed,
    // yet each frame moves the number by one only.
    w.frame();
    EXPECT_EQ(w.stream->iCurrentPNum, 3);
    w.frame();
    EXPECT_EQ(w.stream->iCurrentPNum, 4);
}

TEST(PatchesRandomizer, CoveredDistanceGrowsByFinishedCurveLengths) {
    TrackWorld w(3);
    for (int i = 0; i < 3; ++i) {
        // The lengths become 2900, 2950 and 3000, so a sum built on a fixed 3000 would fail. They
        // are changed before the first frame, while no patch has been placed.
        auto* data = TrackWorld::dataOf(w.pool->Patchs[i]);
        data->fPathLength = 2900.0f + 50.0f * i;
        data->Parameterized_CPPositions = track_test::straightPoints(data->fPathLength);
    }
    w.frame();
    EXPECT_EQ(w.stream->getCoveredDistance(), 0.0f);
    float expected = 0.0f;
    for (int k = 0; k < 4; ++k) {
        // The length is read before the run, since the switch makes another patch current. Four
        // rounds on a pool of three finish the first patch twice, for a total of 8850 plus its
        // length.
        expected += TrackWorld::dataOf(w.stream->getCurrentPatch())->fPathLength;
        runThroughOnePatch(w);
        EXPECT_FLOAT_EQ(w.stream->getCoveredDistance(), expected);
    }
}

TEST(PatchManager, FirstPickIgnoresOccupationLaterPicksTakeOnlyFreePatches) {
    TrackWorld w(3, false);
    // With every flag set, a first pick that looked at the flags would find nothing to return.
    w.pool->PatchsOccupated.assign(3, true);
    Node* first = w.pool->GetPatchRandom();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeSelf());
    // Overwriting the flags also drops the mark left by the first pick, so slot 1 is the only
    // answer whatever the generator draws.
    w.pool->PatchsOccupated = {true, false, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.pool->GetPatchRandom(), w.pool->Patchs[1]);
        // Without this release the second round would find no free patch.
        w.pool->ReleasePatch(w.pool->Patchs[1]);
        EXPECT_FALSE(w.pool->Patchs[1]->activeSelf());
    }
}

TEST(PatchManager, ReleaseFindsThePatchByName) {
    TrackWorld w(3, false);
    w.pool->PatchsOccupated.assign(3, true);
    for (Node* p : w.pool->Patchs) p->setActive(true);
    // This node shares a name with the third pool entry but is not in the pool. The release clears
    // slot 2 and deactivates the pool's own node, so identity plays no part in the match.
    Node* stranger = w.engine.createNode("Patch2");
    w.pool->ReleasePatch(stranger);
    EXPECT_EQ(w.pool->PatchsOccupated, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(w.pool->Patchs[2]->activeSelf());
    // An unknown name leaves the flags as they were.
    w.pool->ReleasePatch(w.engine.createNode("NotInPool"));
    EXPECT_EQ(w.pool->PatchsOccupated, (std::vector<bool>{true, true, false}));
}

TEST(PatchManager, PoolWithoutAFreePatchAnswersNullInsteadOfDrawingForever) {
    struct Case {
        int patches;
        int picksThatSucceed;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}};
    for (const Case& c : cases) {
        TrackWorld w(c.patches, false);
        for (int i = 0; i < 3; ++i) {
            Node* p = w.pool->GetPatchRandom();
            // Nothing is released between picks, so a pool of n patches serves n of them and
            // answers null from then on. Each case has at least one failing pick, which the error
            // count below relies on.
            EXPECT_EQ(p != nullptr, i < c.picksThatSucceed) << c.patches << " patches, pick " << i;
        }
        EXPECT_GT(w.log.count(platform::LogLevel::Error), 0u);
    }
}

TEST(PatchManager, OccupationFlagsFollowThePoolSize) {
    TrackWorld w(3, false);
    // An empty flag list must not be indexed by patch number. The pool brings it to the size of
    // the patch list and logs that it did.
    w.pool->PatchsOccupated.clear();  // left out in the scene
    EXPECT_NE(w.pool->GetPatchRandom(), nullptr);
    EXPECT_NE(w.pool->GetPatchRandom(), nullptr);
    EXPECT_EQ(w.pool->PatchsOccupated.size(), 3u);
    EXPECT_TRUE(w.log.contains("occupation flags"));
}

TEST(PatchesRandomizer, TwoPatchPoolKeepsRunningWithoutHanging) {
    TrackWorld w(2);
    w.frame();
    // Both patches are already lent out when the switch asks for a third, so the next patch
    // becomes null.
    w.path->SetNextMidPointandRotation(2999.0f, 1.0f);
    EXPECT_EQ(w.stream->getNextPatch(), nullptr);
    EXPECT_TRUE(w.log.contains("no free patch"));
    // The path goes on along the last group it knew.
    const float d = w.path->SetNextMidPointandRotation(10.0f, 5.0f);
    // The call returns the distance it reached, 10 + 5, which shows that the path still advances
    // without a next patch.
    EXPECT_FLOAT_EQ(d, 15.0f);
}

}  // namespace
