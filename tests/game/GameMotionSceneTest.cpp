// The runner on the real track: lane changes, the jump's height and length, and the stream of
// track pieces moving on under it.
#include <algorithm>

#include "GameSceneFixture.h"
#include "platform/assets/NodeExtras.h"

namespace gametest {
namespace {

using platform::Key;

class GameMotionSceneTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        startOn("Patch_Straight");
        firstFrame();
        clearTrack();
        launch();
        runFor(1.0);
    }
    double fixedClock() { return engine.time().fixedTime; }
};

TEST_F(GameMotionSceneTest, LaneChangeByKeyTakesOneFifthOfASecond) {
    struct Case {
        Key key;
        int lane;
        float strafe;
        float offset;  // runner z minus the centre line's
    } cases[] = {{Key::Right, 1, 1, -16}, {Key::Left, 0, 0, 0}, {Key::A, -1, -1, 16}, {Key::D, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::keyName(c.key));
        press(c.key);
        EXPECT_EQ(runner->getCurrentLane(), c.lane);
        const double pressed = fixedClock();
        ASSERT_TRUE(runUntil([&] { return runner->fCurrentStrafePosition == c.strafe; }, 1.0));
        EXPECT_NEAR(fixedClock() - pressed, 0.2, 1e-4);
        EXPECT_NEAR(at().z - checkpoints->getCurrentMidPoint().y, c.offset, 0.01f);
        runFor(0.3);
        EXPECT_EQ(runner->fCurrentStrafePosition, c.strafe);
    }
    // Beyond the outer lane nothing happens.
    press(Key::Left);
    press(Key::Left);
    press(Key::Left);
    EXPECT_EQ(runner->getCurrentLane(), -1);
    EXPECT_FALSE(over());
}

TEST_F(GameMotionSceneTest, JumpPeaksAbout23AboveTheGroundAndLandsOnThe37thStep) {
    const float ground = groundAt(at().x, at().z);
    ASSERT_NEAR(at().y, ground + 0.6f, 1e-3f);
    press(Key::Up);
    float peak = 0;
    int airSteps = 0;
    double last = fixedClock();
    while (airSteps < 100) {
        frame();
        if (fixedClock() == last) continue;
        last = fixedClock();
        if (!runner->bInAir && airSteps > 0) break;
        if (runner->bInAir) ++airSteps;
        peak = std::max(peak, at().y - (ground + 0.6f));
    }
    EXPECT_NEAR(peak, 23.1f, 0.2f);
    // Airborne from the end of the take-off step; down again in the 37th step after it, that
    // step putting the runner on the contact height itself, the next one 0.6 above it.
    EXPECT_EQ(airSteps, 37);
    EXPECT_NEAR(at().y, groundAt(at().x, at().z), 1e-3f);
    frame(2);
    EXPECT_NEAR(at().y, groundAt(at().x, at().z) + 0.6f, 1e-3f);
    EXPECT_FALSE(over());
}

// The siren on the bear turns a few degrees every fixed step; drawn between the steps, at 144
// frames a second it turns in every frame, by an even amount, while its real turn stands still
// in two frames of three.
TEST_F(GameMotionSceneTest, TheSirenIsDrawnTurningEvenlyInEveryFrame) {
    platform::Node* siren = engine.find("Siren");
    ASSERT_NE(siren, nullptr);
    ASSERT_TRUE(siren->interpolated());
    runFor(4.0);  // its spin has eased up to nearly full speed
    // The turn about its own axis, as drawn or as it is, since the frame before (degrees).
    auto spin = [](const platform::Quaternion& parent, const platform::Quaternion& own) {
        return parent.inverse() * own;
    };
    auto degreesBetween = [](const platform::Quaternion& a, const platform::Quaternion& b) {
        const float d = std::min(1.0f, std::abs(platform::Quaternion::dot(a, b)));
        return 2 * std::acos(d) * 180 / platform::kPi;
    };
    platform::Quaternion drawn = spin(siren->parent()->drawnPose().rotation, siren->drawnPose().rotation);
    platform::Quaternion real = spin(siren->parent()->rotation(), siren->rotation());
    std::vector<float> steps;
    int stillReal = 0;
    for (int i = 0; i < 288; ++i) {
        engine.runFrame(1.0 / 144);
        const platform::Quaternion d = spin(siren->parent()->drawnPose().rotation, siren->drawnPose().rotation);
        const platform::Quaternion r = spin(siren->parent()->rotation(), siren->rotation());
        steps.push_back(degreesBetween(drawn, d));
        if (degreesBetween(real, r) < 1e-3f) ++stillReal;
        drawn = d;
        real = r;
    }
    EXPECT_GT(stillReal, 150);
    float mean = 0;
    for (float v : steps) mean += v;
    mean /= static_cast<float>(steps.size());
    EXPECT_GT(mean, 1.5f);  // about 8 degrees a step, a step is 2.88 frames
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], mean, 0.15f * mean) << "frame " << i;
}

TEST_F(GameMotionSceneTest, PassingTheEndOfAPieceMovesTheStreamOn) {
    platform::Node* first = stream->getCurrentPatch();
    platform::Node* second = stream->getNextPatch();
    ASSERT_NE(first, second);
    EXPECT_FLOAT_EQ(first->position().x, 0);
    EXPECT_FLOAT_EQ(second->position().x, 3000);
    const float firstLength =
        first->find("CheckPoints")->getComponent<platform::NodeExtras>()->data["fPathLength"].asFloat(0);
    ASSERT_GT(firstLength, 2990);
    EXPECT_EQ(stream->getCoveredDistance(), 0);

    // Full speed, and the track is kept clear of elements all the way.
    runner->fCurrentWalkSpeed = runner->fEndingWalkSpeed;
    float trail = runner->fCurrentDistance;
    platform::Vector3 previous = at();
    ASSERT_TRUE(runUntil(
        [&] {
            platform::Vector3 p = at();
            trail += std::hypot(p.x - previous.x, p.z - previous.z);
            previous = p;
            return stream->getCurrentPatch() != first;
        },
        30));
    EXPECT_EQ(stream->getCurrentPatch(), second);
    EXPECT_EQ(stream->goPreviousPatch, first);
    platform::Node* third = stream->getNextPatch();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first);
    EXPECT_FLOAT_EQ(third->position().x, 6000);
    EXPECT_TRUE(third->activeSelf());
    EXPECT_FLOAT_EQ(stream->getCoveredDistance(), firstLength);
    EXPECT_NEAR(runner->fCurrentDistance, runner->fCurrentDistanceOnPath + firstLength, 1e-2f);
    // The distance is the ground run (from 50 on the path), plus one extra step at the switch.
    EXPECT_NEAR(runner->fCurrentDistance, trail, 0.002f * trail + runner->fCurrentForwardSpeed + 1);
    EXPECT_GT(at().x, 2990);
    EXPECT_LT(at().x, 3010);
    // The generator fills the new next piece on the next frame.
    frame();
    int onThird = 0;
    platform::Node* group = engine.find("PFHandlesGroup");
    for (size_t i = 0; i < group->childCount(); ++i) {
        platform::Node* n = group->child(i);
        if (n->activeSelf() && n->position().x >= 6000 && n->position().x < 9400) ++onThird;
    }
    EXPECT_GT(onThird, 10);

    // The piece behind is handed back once the runner is past x = 3100.
    clearTrack();
    EXPECT_TRUE(first->activeSelf());
    ASSERT_TRUE(runUntil([&] { return !first->activeSelf(); }, 3));
    EXPECT_GT(at().x, 3100);
    EXPECT_LT(at().x, 3100 + 2 * 4.6f + 1);
    EXPECT_EQ(stream->iCurrentPNum, 2);
    EXPECT_TRUE(second->activeSelf());
    EXPECT_FALSE(over());
}

}  // namespace
}  // namespace gametest
