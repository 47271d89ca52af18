// The run's particles on the real game scene: nothing while the runner just runs, dust while it
// slides and when it lands, a burst when it crashes, a sparkle for a diamond; and none of it
// changes the run.
#include "GameSceneFixture.h"
#include "platform/particles/ParticleSystem.h"
#include "run/PowerupScript.h"

namespace gametest {
namespace {

using platform::Key;

// Both tests begin with the runner launched on a cleared straight patch, so particles counted
// later come from what the test itself sets off.
class RunFeedbackSceneTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        startOn("Patch_Straight");
        firstFrame();
        clearTrack();
        launch();
    }
    size_t live() { return engine.system<platform::ParticleSystem>().liveCount(); }
    // Waits up to two seconds for the last particle to go and returns false if some are still
    // alive then, so callers assert it before counting anything new.
    bool quiet() {
        return runUntil([&] { return live() == 0; }, 2.0);
    }
};

TEST_F(RunFeedbackSceneTest, EachMomentOfTheRunnerShowsItsParticlesAndPlainRunningShowsNone) {
    ASSERT_TRUE(quiet());
    runFor(1.0);
    EXPECT_EQ(live(), 0u) << "running on a clear road";

    press(Key::Down);
    ASSERT_TRUE(runUntil([&] { return runner->bInDuck; }, 0.5));
    runFor(0.2);
    EXPECT_GT(live(), 0u) << "dust while sliding";
    // The two seconds of quiet() start only once the duck has ended, so a long slide does not use
    // them up.
    ASSERT_TRUE(runUntil([&] { return !runner->bInDuck; }, 3.0));
    ASSERT_TRUE(quiet()) << "the dust ends with the slide";

    press(Key::Up);
    ASSERT_TRUE(runUntil([&] { return runner->isInAir(); }, 0.5));
    runFor(0.1);
    EXPECT_EQ(live(), 0u) << "nothing in the air";
    ASSERT_TRUE(runUntil([&] { return !runner->isInAir(); }, 3.0));
    // The count is read one frame after touchdown; a long wait would let the dust fade, as the
    // quiet() below requires.
    frame();
    EXPECT_GE(live(), 10u) << "dust on landing";
    ASSERT_TRUE(quiet());

    place("Crate", 120);
    ASSERT_TRUE(runUntil([&] { return over(); }, 3));
    EXPECT_GE(live(), 20u) << "a burst on the crash";
}

TEST_F(RunFeedbackSceneTest, ACaughtDiamondSparklesAboveWhereItWas) {
    ASSERT_TRUE(quiet());
    platform::Node* diamond = place("Diamond", 60);
    ASSERT_NE(diamond, nullptr);
    diamond->getComponent<run::PowerupScript>()->initPowerupScript();
    // Copied before the catch, so the comparison at the end does not depend on what becomes of the
    // node.
    const platform::Vector3 where = diamond->position();
    const int before = powerups->getCurrencyUnits();
    ASSERT_TRUE(runUntil([&] { return powerups->getCurrencyUnits() > before; }, 2.0));
    platform::ParticleDrawList list;
    engine.system<platform::ParticleSystem>().buildDrawList(list);
    ASSERT_GE(list.instances.size(), 10u);
    // Starts far below the scene; the size check above guarantees that real particles replace it.
    float highest = -1e9f;
    for (const auto& q : list.instances) highest = std::max(highest, q.y);
    EXPECT_GT(highest, where.y) << "the sparkle rises above the catch, where the runner does not hide it";
}

}  // namespace
}  // namespace gametest
