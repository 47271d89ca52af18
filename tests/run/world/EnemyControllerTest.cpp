// The chasing enemy's states, timers, follow movement and catch, and the siren's spin.
#include <gtest/gtest.h>

#include <cmath>

#include "WorldFixture.h"
#include "run/SirenRotate.h"

namespace run::test {
namespace {

using platform::Vector3;

// Drives the real enemy through the shared fixture one 0.02 s frame at a time and checks its state
// number, offset, clips and sounds. A test sets things going with launchEnemy, processStumble,
// playDeathAnimation or a direct write to iEnemyState, then lets engine.runFrame do the work, so
// an expectation holds after a certain number of frames and not before. A chase runs through
// states 2, 3, 1 and back to 0; a death attack runs through 4, 5 and 6. The last test steps the
// siren's spin the same way, without an enemy.
constexpr double kStep = 0.02;

struct EnemyWorld : World {
    EnemyWorld() {
        withPlayer().withSound().withEnemy();
        startUnfrozen();
    }
    // Steps until the enemy leaves `state`; returns the seconds that took.
    double secondsIn(int state, int limit = 5000) {
        // Counts whole frames, including the one on which the state changes, so 300 frames give
        // 6.0. It returns 0 if the enemy is not in the state on entry, and 5000 * 0.02 = 100 s for
        // a state that does not end, which fails the test instead of hanging it.
        int n = 0;
        while (enemyController->iEnemyState == state && n < limit) {
            engine.runFrame(kStep);
            ++n;
        }
        return n * kStep;
    }
};

TEST(EnemyController, LaunchClosesInStaysAndFallsBack) {
    EnemyWorld w;
    EnemyController& e = *w.enemyController;
    e.launchEnemy();
    EXPECT_TRUE(w.bear->isPlaying("idle4Legs"));
    EXPECT_TRUE(e.isEnemyActive());
    w.engine.runFrame(kStep);
    EXPECT_TRUE(w.bear->isPlaying("run"));
    EXPECT_TRUE(w.sound->isPlaying(EnemySounds::Siren));
    EXPECT_NEAR(e.fEnemyPosition, -5, 0.01f);  // cos(fCosLerp) is near 1 at first

    // The tolerance is one and a half steps, so the change may come a frame early or late.
    EXPECT_NEAR(w.secondsIn(2), 6.0, 0.03);
    // No stumble yet: the close state ends by the time since 0, which is past 5 s.
    EXPECT_EQ(e.iEnemyState, 3);
    // State 3 is a passage of a single frame, hence the exact 0.02.
    EXPECT_NEAR(w.secondsIn(3), 0.02, 1e-9);
    EXPECT_EQ(e.iEnemyState, 1);
    EXPECT_FALSE(e.isEnemyActive());
    EXPECT_NEAR(w.secondsIn(1), 7.0, 0.03);
    EXPECT_EQ(e.iEnemyState, 0);
    EXPECT_FALSE(w.sound->isPlaying(EnemySounds::Siren));
    // The offset crept from −5 toward 40 by about a thousandth of the gap per step.
    EXPECT_GT(e.fEnemyPosition, 5);
    // Seven seconds are 350 steps, and 0.999^350 leaves about 0.70 of the gap of 45, so the offset
    // ends near 8.
    EXPECT_LT(e.fEnemyPosition, 40);
    EXPECT_FLOAT_EQ(e.fCosLerp, 0);
}

TEST(EnemyController, StumbleIsACatchOnlyWhileClose) {
    struct Case {
        int state;
        bool caught;
        int after;
    };
    const Case cases[] = {{0, false, 2}, {1, false, 2}, {2, true, 0}, {3, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EnemyWorld w;
        // Moves the clock off zero; a stumble time recorded at 0 would look the same as none
        // recorded.
        w.frames(10);
        w.enemyController->iEnemyState = c.state;
        EXPECT_EQ(w.enemyController->processStumble(), c.caught);
        EXPECT_EQ(w.enemyController->iEnemyState, c.after);
        EXPECT_EQ(w.enemyController->fStumbleStartTime > 0, !c.caught);
    }
}

TEST(EnemyController, CloseStateLastsTheChaseTimeFromTheStumble) {
    EnemyWorld w;
    EnemyController& e = *w.enemyController;
    e.fChaseTime = 10;
    // Puts the stumble at least a second after time zero, so a chase time counted from zero would
    // end too early for the check below.
    w.frames(50, kStep);
    EXPECT_FALSE(e.processStumble());
    const float stumbleAt = e.fStumbleStartTime;
    w.secondsIn(2);
    ASSERT_EQ(e.iEnemyState, 3);
    w.secondsIn(3);
    EXPECT_EQ(e.iEnemyState, 1);
    EXPECT_NEAR(platform::Time::time() - stumbleAt, 10.0, 0.05);
}

TEST(EnemyController, FollowsTheRunnerWithItsOffset) {
    EnemyWorld w;
    EnemyController& e = *w.enemyController;
    w.enemy->setPosition({0, 0, 0});
    w.player->setPosition({100, 10, 20});
    w.controller->tCurrentAngle = 30;
    e.fEnemyPosition = 20;
    w.engine.runFrame(kStep);
    const Vector3 p = w.enemy->position();
    // The target x is the runner's 100 minus the offset 20. One step covers a fifth of the way in
    // x and z, giving 16 and 4, but 0.16 of it in height, giving 1.6.
    EXPECT_NEAR(p.x, 80 * 0.2f, 1e-4f);
    EXPECT_NEAR(p.y, 10 * 0.16f, 1e-4f);
    EXPECT_NEAR(p.z, 20 * 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(w.enemy->localEulerAngles().y, -30);

    // While the runner is in the air the enemy keeps its height.
    w.controller->bInAir = true;
    w.frames(5, kStep);
    EXPECT_FLOAT_EQ(w.enemy->position().y, p.y);

    // Frozen: nothing moves.
    w.inGame->bGamePaused = true;
    const Vector3 frozenAt = w.enemy->position();
    w.frames(5, kStep);
    EXPECT_EQ(w.enemy->position().x, frozenAt.x);
}

TEST(EnemyController, DeathAttackTurnsAsideAndStops) {
    EnemyWorld w;
    EnemyController& e = *w.enemyController;
    e.launchEnemy();
    w.frames(5, kStep);
    e.playDeathAnimation();
    EXPECT_EQ(e.iEnemyState, 4);
    EXPECT_TRUE(w.bear->isPlaying("4LegsClawsAttackL"));
    // State 4 also lasts one frame, which sets the yaw to 350 and starts the squeal.
    w.engine.runFrame(kStep);
    EXPECT_EQ(e.iEnemyState, 5);
    EXPECT_FLOAT_EQ(w.enemy->localEulerAngles().y, 350);
    EXPECT_TRUE(w.sound->isPlaying(EnemySounds::TiresSqueal));
    w.engine.runFrame(kStep);
    EXPECT_NEAR(e.fEnemyPosition, 15, 1e-4f);  // the runner's x − 15
    // A fifth of the 90 degrees down to 260, so 332 after the first turning step. At that pace the
    // gap falls below one degree after 21 steps (90 * 0.8^21 is about 0.83), which is where state
    // 5 ends.
    EXPECT_NEAR(w.enemy->localEulerAngles().y, 350 - 90 * 0.2f, 1e-3f);
    w.secondsIn(5);
    EXPECT_EQ(e.iEnemyState, 6);
    EXPECT_LE(w.enemy->localEulerAngles().y, 261);
    EXPECT_TRUE(w.sound->isPlaying(EnemySounds::Siren));  // still on from the chase
    w.engine.runFrame(kStep);
    EXPECT_FALSE(w.sound->isPlaying(EnemySounds::Siren));
    w.sound->playSound(EnemySounds::Siren);
    w.engine.runFrame(kStep);
    EXPECT_FALSE(w.sound->isPlaying(EnemySounds::Siren));  // stopped every step from now on
}

TEST(EnemyController, AnimationSwitchFindsALateModel) {
    World w;
    // Built by hand instead of with withEnemy, so that the enemy starts without its "BEAR" child.
    w.enemy = w.engine.createNode("Enemy");
    w.enemyController = w.enemy->addComponent<EnemyController>();
    w.frames(1);
    EXPECT_TRUE(w.log.contains("EnemyController: no clip player on \"BEAR\""));
    w.enemyController->toggleEnemyAnimation(false);  // nothing to switch yet
    w.enemyController->launchEnemy();
    w.frames(3);  // no runner: it stands still
    // The clip player arrives after the enemy's start, so the switch has to look for it again when
    // called.
    auto* bear = w.enemy->createChild("BEAR")->addComponent<platform::ClipPlayer>();
    w.enemyController->toggleEnemyAnimation(false);
    EXPECT_FALSE(bear->enabled());
    w.enemyController->toggleEnemyAnimation(true);
    EXPECT_TRUE(bear->enabled());
}

TEST(SirenRotate, SpinEasesTowardEightDegreesPerStepAlsoWhenFrozen) {
    World w;
    w.withPlayer();
    platform::Node* siren = w.engine.createNode("Siren");
    auto* spin = siren->addComponent<SirenRotate>();
    w.frames(1);  // the run is still frozen
    const float before = spin->fBackgroundRotateValue;
    w.engine.runFrame(kStep);
    EXPECT_NEAR(spin->fBackgroundRotateValue, before + (8 - before) * 0.02f, 1e-6f);
    w.frames(1000, kStep);
    EXPECT_NEAR(spin->fBackgroundRotateValue, 8, 1e-3f);
    const float yaw = siren->localEulerAngles().y;
    w.engine.runFrame(kStep);
    // Adding 360 before fmod keeps the difference positive over the wrap: from 355 to 3 gives 8,
    // not -352.
    EXPECT_NEAR(std::fmod(siren->localEulerAngles().y - yaw + 360, 360.0f), 8, 1e-2f);
}

}  // namespace
}  // namespace run::test
