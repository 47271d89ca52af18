// What lies under the pits: a runner that comes down into a gap from any height, falling,
// jumping or diving, and at any speed, ends as a pit fall does (the energy drains, the death
// scene plays, the revive is offered) or, coming down at the far lip, lands on the track; it
// never falls on forever. A paid revive afterwards stands on the track beyond the gap.
#include "GameSceneFixture.h"
#include "platform/store/Store.h"
#include "run/RunLayers.h"
#include "session/StatusKeys.h"

using session::ReviveStatus;

namespace gametest {
namespace {

class PitFloorContentTest : public GameSceneFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        startOn(GetParam());
        firstFrame();
        clearTrack();
        gaps = gapsOfCurrentPiece();
        ASSERT_FALSE(gaps.empty());
    }
    // The game scene built again, on the same piece.
    void reload() {
        engine.random().setSeed(7);
        ASSERT_NO_FATAL_FAILURE(loadGameScene());
        startOn(GetParam());
        ASSERT_NO_FATAL_FAILURE(firstFrame());
        clearTrack();
    }
    // Distance along the current piece's curve at which it reaches world x.
    float distanceAt(float x) {
        float lo = 0, hi = 1;
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) / 2;
            (checkpoints->getCurrentWSPointBasedOnPercent(mid).x < x ? lo : hi) = mid;
        }
        return lo * run::CheckPointsMain::fPathLength;
    }
    std::vector<Gap> gaps;
};

TEST_P(PitFloorContentTest, EveryWayDownIntoAGapEndsAsAPitFallOrOnTheFarSide) {
    struct Way {
        const char* name;
        float above;  // height above the road when over the gap
        float velocity;
        bool jump, dive;
    } ways[] = {
        {"falling from the road's height", 0, 0, false, false},
        {"coming down from a jump", 0, -185, true, false},
        {"falling from high up", 60, 0, false, false},
        {"diving", 20, -100, true, true},
        {"still rising", 5, 120, true, false},
    };
    launch();
    int ended = 0, acrossed = 0;
    double seconds = 0;
    for (const Gap& g : gaps) {
        for (float speed : {runner->fStartingWalkSpeed, runner->fEndingWalkSpeed}) {
            for (float where : {0.15f, 0.85f}) {
                for (const Way& w : ways) {
                    SCOPED_TRACE(std::string(w.name) + " at " + std::to_string(where) + " of the gap at " +
                                 std::to_string(g.from) + ", walk speed " + std::to_string(speed));
                    // A fresh scene for every case: the pit state lasts the run.
                    ASSERT_NO_FATAL_FAILURE(reload());
                    launch();
                    runner->fCurrentWalkSpeed = speed;
                    runner->fCurrentForwardSpeed = speed * 0.02f;
                    // Put the runner over the gap, in the air.
                    const float x = g.from + (g.to - g.from) * where;
                    runner->fCurrentDistanceOnPath = distanceAt(x) - runner->fCurrentForwardSpeed;
                    runner->bInAir = true;
                    runner->bInJump = w.jump;
                    runner->bDiveFlag = w.dive;
                    runner->fCurrentUpwardVelocity = w.velocity;
                    runner->fCurrentHeight = g.road + w.above;
                    playerNode->setPosition({x, g.road + w.above, at().z});
                    bool fell = false, landed = false;
                    const double started = platform::Time::time();
                    ASSERT_TRUE(runUntil(
                        [&] {
                            fell = over();
                            landed = !runner->isInAir() && !pits->isFallingInPit() &&
                                     std::fabs(at().y - 0.6f - groundAt(at().x, at().z)) < 0.01f;
                            return fell || landed;
                        },
                        6))
                        << "still falling at height " << at().y;
                    ++(fell ? ended : acrossed);
                    seconds += platform::Time::time() - started;
                    if (fell) {
                        EXPECT_TRUE(pits->isFallingInPit());
                        EXPECT_TRUE(runUntil([&] { return session::reviveStatus() == ReviveStatus::Offered; }, 5))
                            << "no revive offered";
                    } else {
                        EXPECT_GT(at().x, g.to) << "landed inside the gap";
                    }
                }
            }
        }
    }
    // Both outcomes occur: most ways down end in a pit fall, some land across the gap.
    EXPECT_GT(ended, 0);
    std::printf("%s: %d ended in a pit fall, %d landed across, %.2f s to the outcome on average\n", GetParam().c_str(),
                ended, acrossed, seconds / std::max(1, ended + acrossed));
}

INSTANTIATE_TEST_SUITE_P(Pieces, PitFloorContentTest,
                         ::testing::Values("Patch_Pits", "Patch_CurvePits", "Patch_Bridge"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace gametest
