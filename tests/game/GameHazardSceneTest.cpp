// Hazards on the real game scene: a front hit and the death scene, a revive paid the way the
// HUD pays it, a side hit with the enemy's chase and catch, and a fall into a pit.
#include "GameSceneFixture.h"
#include "run/PowerupsMainController.h"
#include "session/StatusKeys.h"

using session::ResumeStatus;
using session::ReviveStatus;

namespace gametest {
namespace {

using platform::Key;
using platform::Store;

class GameHazardSceneTest : public GameSceneFixture {
protected:
    void start(const char* piece) {
        startOn(piece);
        firstFrame();
        clearTrack();
        launch();
    }
    // The HUD's side of a revive: it shows the dialog on 2, and the player pays from a
    // balance that covers the price.
    void payRevive() {
        ASSERT_EQ(session::reviveStatus(), ReviveStatus::Acknowledged);
        session::setReviveStatus(ReviveStatus::DialogShown);
        frame();
        Store::setInt(session::key::DiamondCount, 500);
        Store::setInt("NeedDiamondNum", 100);
        Store::setInt(session::key::DiamondCount, key(session::key::DiamondCount) - key("NeedDiamondNum"));
        Store::setInt(session::key::SaveCount, key(session::key::SaveCount) + 1);
        session::setReviveStatus(ReviveStatus::Paid);
    }
    // Runs until the revive is offered; returns the seconds since `since`.
    double untilReviveOffered(double since) {
        EXPECT_TRUE(runUntil([&] { return session::reviveStatus() == ReviveStatus::Offered; }, 5))
            << "no revive offered";
        return platform::Time::time() - since;
    }
};

TEST_F(GameHazardSceneTest, FrontHitEndsTheRunAndAPaidReviveRunsItAgain) {
    start("Patch_Straight");
    runFor(1.0);
    platform::Node* crate = place("Crate", 120);
    ASSERT_TRUE(runUntil([&] { return over(); }, 3));
    const double hit = platform::Time::time();
    const float deadX = at().x;
    EXPECT_LT(deadX, crate->position().x);
    EXPECT_GT(deadX + 10, crate->position().x - 6);  // the front box touched the crate's face
    frame();
    EXPECT_EQ(key(session::key::isHidePlayMenu), 1);

    // The death scene: between 2 and 3 s (its start is kept in whole seconds), standing still.
    const double death = untilReviveOffered(hit);
    EXPECT_GT(death, 2.0);
    EXPECT_LE(death, 3.0 + kFrame);
    EXPECT_FLOAT_EQ(at().x, deadX);
    EXPECT_TRUE(session->isGamePaused());
    frame();
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::Acknowledged);

    payRevive();
    frame();
    EXPECT_EQ(session->getCurrentEnergy(), 100);
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::Revived);
    EXPECT_EQ(key(session::key::isPlayerTrigger), 1);  // invulnerable after a paid revive
    frame();
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::None);
    EXPECT_EQ(session::resumeStatus(), ResumeStatus::Requested);

    // A new countdown, then the runner passes through the crate.
    const double revived = platform::Time::time();
    ASSERT_TRUE(runUntil([&] { return !session->isGamePaused(); }, 4));
    EXPECT_NEAR(platform::Time::time() - revived, 3.0, 0.1);
    EXPECT_NEAR(at().x, deadX, 5);  // unfrozen for the one frame of the revive itself
    ASSERT_TRUE(runUntil([&] { return at().x > crate->position().x + 40 || over(); }, 3));
    EXPECT_FALSE(over());
}

TEST_F(GameHazardSceneTest, SideHitStumblesTheEnemyChasesAndASecondOneIsACatch) {
    start("Patch_Straight");
    // The launch starts a chase; wait until the enemy has fallen back a little, so a side hit
    // is no catch.
    ASSERT_TRUE(runUntil([&] { return !enemy->isEnemyActive() && enemy->fEnemyPosition > 0; }, 15));

    // Swerve into a crate standing in lane +1 just before the runner draws level with it: a
    // few steps later the sides box meets its flank, while the front box is already past it.
    auto swerveInto = [&](float ahead) {
        platform::Node* crate = place("Crate", ahead, -15);
        EXPECT_TRUE(runUntil([&] { return at().x >= crate->position().x - 12; }, 3));
        press(Key::Right);
        runFor(0.5);
    };
    swerveInto(60);
    EXPECT_FALSE(over());
    EXPECT_EQ(runner->getCurrentLane(), 0);  // pushed back to the lane it came from
    EXPECT_NEAR(runner->fCurrentStrafePosition, 0, 1e-4f);
    EXPECT_TRUE(enemy->isEnemyActive());
    EXPECT_GT(enemy->fStumbleStartTime, 0);
    runFor(1.0);
    EXPECT_NEAR(enemy->fEnemyPosition, enemy->fEnemyPositionX, 0.5f);  // close behind the runner
    EXPECT_LT(std::fabs(enemy->node()->position().z - at().z), 2.0f);

    // A second side hit while the enemy is still close ends the run.
    swerveInto(80);
    EXPECT_TRUE(over());
}

TEST_F(GameHazardSceneTest, PitFallDrainsTheEnergyFrameByFrameAndEndsTheRun) {
    start("Patch_Pits");
    ASSERT_TRUE(runUntil([&] { return pits->isFallingInPit(); }, 10));
    EXPECT_GT(at().x, 795);  // the first gap of the piece starts at 800
    EXPECT_LT(at().x, 810);
    const float x = at().x;
    // The drain of every frame at 60 frames per second: energy / 10 + 100 / 60, whole units.
    std::vector<int> energy{session->getCurrentEnergy()};
    while (energy.back() > 0 && energy.size() < 40) {
        frame();
        energy.push_back(session->getCurrentEnergy());
    }
    EXPECT_EQ(std::vector<int>(energy.begin(), energy.begin() + 5), (std::vector<int>{89, 79, 70, 62, 55}));
    EXPECT_EQ(energy.size(), 22u);  // the 22nd frame of the fall ends the run
    EXPECT_TRUE(over());
    EXPECT_LT(at().y, 0);
    EXPECT_NEAR(at().x, x, 0.01f);  // no forward motion in a pit

    untilReviveOffered(platform::Time::time());
    frame();
    payRevive();
    ASSERT_TRUE(runUntil([&] { return !session->isGamePaused(); }, 5));
    runFor(2.0);
    // A paid revive puts the runner on the ground beyond the gap instead of letting it fall on.
    EXPECT_FALSE(over()) << "the revived runner fell again";
    EXPECT_GT(at().x, 860);
    EXPECT_NEAR(at().y, 0.6f, 1e-3f);
}

// A shield on the real track carries the runner over the first gap of the pits piece onto the
// road beyond, running.
TEST_F(GameHazardSceneTest, AShieldCarriesTheRunnerOverARealGap) {
    start("Patch_Pits");
    powerups->collectedPowerup(run::PowerUps::Shield);
    ASSERT_TRUE(runUntil([&] { return at().x > 900; }, 10));
    EXPECT_FALSE(pits->isFallingInPit());
    EXPECT_FALSE(powerups->isPowerupActive(run::PowerUps::Shield));
    EXPECT_NEAR(at().y, 0.6f, 1e-3f);
    runFor(0.5);
    EXPECT_EQ(session->getCurrentEnergy(), 100);
    EXPECT_FALSE(runner->bInAir);
}

// It takes a police car head on: the runner runs on through it, untripped; the next one ends the
// run.
TEST_F(GameHazardSceneTest, AShieldTakesAHeadOnHitOnTheRealTrack) {
    start("Patch_Straight");
    // The launch starts a chase; past it, a stumble would show as a new one.
    ASSERT_TRUE(runUntil([&] { return !enemy->isEnemyActive() && enemy->fEnemyPosition > 0; }, 15));
    powerups->collectedPowerup(run::PowerUps::Shield);
    fullSpeed();
    const float from = at().x;
    const auto stumbled = enemy->fStumbleStartTime;
    ASSERT_NE(place("PoliceCar", 120, 0), nullptr);
    ASSERT_TRUE(runUntil([&] { return at().x > from + 200; }, 5));
    EXPECT_FALSE(over());
    EXPECT_FALSE(powerups->isPowerupActive(run::PowerUps::Shield));
    EXPECT_EQ(enemy->fStumbleStartTime, stumbled);  // no stumble on the way through either
    EXPECT_FALSE(enemy->isEnemyActive());
    ASSERT_NE(place("PoliceCar", 120, 0), nullptr);
    EXPECT_TRUE(runUntil([&] { return over(); }, 5));
}

}  // namespace
}  // namespace gametest
