// The shield on a running runner: it takes one front hit or one pit fall, breaks on it, and the
// next one counts as it always has.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "session/StatusKeys.h"

namespace player_test {
namespace {

using platform::Store;
using run::PowerUps;

bool shielded(const RunWorld& w) { return w.powerups->isPowerupActive(PowerUps::Shield); }

TEST(Shield, TakesOneFrontHitAndTheNextEndsTheRun) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.powerups->collectedPowerup(PowerUps::Shield);
    ASSERT_TRUE(shielded(w));
    EXPECT_EQ(Store::getInt(session::key::isShield), 1);
    const float first = w.player->position().x + 40;
    w.addObstacle(first, 0);
    w.addObstacle(first + 150, 0);

    ASSERT_TRUE(w.runTo(first + 20));
    EXPECT_EQ(w.session->getCurrentEnergy(), 100);
    EXPECT_FALSE(shielded(w));
    EXPECT_EQ(Store::getInt(session::key::isShield), 0);
    EXPECT_TRUE(w.runner->bControlsEnabled);
    EXPECT_GT(w.runner->fCurrentForwardSpeed, 1.0f);

    for (int i = 0; i < 100 && !w.session->isEnergyZero(); ++i) w.frame();
    EXPECT_TRUE(w.session->isEnergyZero());
    EXPECT_LT(w.player->position().x, first + 150);
}

TEST(Shield, TakesOnePitFallAndTheNextIsAFall) {
    Options o;
    o.ground = false;
    RunWorld w(o);
    w.addGround(-100, 300);
    w.addGround(360, 700);
    w.addGround(760, 100000);
    ASSERT_TRUE(w.launch());
    w.powerups->collectedPowerup(PowerUps::Shield);

    // Over the first gap without a fall: carried onto the ground beyond it, still running.
    ASSERT_TRUE(w.runTo(340));
    EXPECT_FALSE(w.pits->isFallingInPit());
    EXPECT_FALSE(shielded(w));
    EXPECT_GT(w.player->position().x, 360.0f);
    EXPECT_NEAR(w.player->position().y, 0.6f, 1e-4f);
    w.frames(5);
    EXPECT_FALSE(w.runner->bInAir);
    EXPECT_EQ(w.session->getCurrentEnergy(), 100);

    // The second gap is a pit fall again.
    ASSERT_TRUE(w.runTo(699));
    for (int i = 0; i < 20 && !w.pits->isFallingInPit(); ++i) w.frame();
    EXPECT_TRUE(w.pits->isFallingInPit());
}

TEST(Shield, AHitWithoutAShieldIsNotTaken) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    EXPECT_FALSE(w.powerups->absorbHit());
    w.powerups->collectedPowerup(PowerUps::Magnetism);
    w.powerups->collectedPowerup(PowerUps::DoubleDiamonds);
    EXPECT_FALSE(w.powerups->absorbHit());
    w.powerups->collectedPowerup(PowerUps::Shield);
    EXPECT_TRUE(w.powerups->absorbHit());
    EXPECT_FALSE(w.powerups->absorbHit());
    // The others go on.
    EXPECT_TRUE(w.powerups->isPowerupActive(PowerUps::Magnetism));
    EXPECT_TRUE(w.powerups->isPowerupActive(PowerUps::DoubleDiamonds));
}

}  // namespace
}  // namespace player_test
