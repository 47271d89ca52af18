// The runner's actions: slide, dive, stumble, the death scene, the revive, and the revive after
// a pit fall.
#include <gtest/gtest.h>

#include "run/player/PlayerFixture.h"
#include "session/StatusKeys.h"

using session::ReviveStatus;

namespace {

using platform::Key;
using platform::Store;
using platform::Vector3;
using player_test::Options;
using player_test::RunWorld;

TEST(RunnerActions, SlideHalvesTheFrontSensorUntilTheClipEndsAndASecondSlideWaits) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(10);
    w.pressKey(Key::S);
    EXPECT_TRUE(w.runner->bInDuck);
    EXPECT_TRUE(w.clips->isPlaying("slide"));
    EXPECT_FLOAT_EQ(w.clips->state("slide")->speed, 1.4f);
    EXPECT_EQ(w.front->localScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(w.sides->localScale(), (Vector3{1, 1, 1}));  // unchanged (its own default)
    w.frames(5);
    w.pressKey(Key::Down);  // while sliding: queued
    EXPECT_TRUE(w.runner->bDirectionQueueFlag);
    EXPECT_EQ(w.runner->directionQueue, run::SwipeDirection::Duck);

    int frames = 0;
    while (w.runner->bInDuck && frames < 100) {
        w.frame();
        ++frames;
    }
    // 0.7 s of clip at speed 1.4.
    EXPECT_NEAR((frames + 6) * 0.02, 0.5, 0.05);
    EXPECT_EQ(w.front->localScale(), (Vector3{2, 2, 2}));
    w.frame();  // the queued slide starts at the next input step
    EXPECT_TRUE(w.runner->bInDuck);
    EXPECT_FALSE(w.runner->bDirectionQueueFlag);
    EXPECT_EQ(w.front->localScale(), (Vector3{1, 1, 1}));
}

TEST(RunnerActions, DiveComesDownFastAndLandsInASlide) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(10);
    w.pressKey(Key::W);
    w.frames(8);
    ASSERT_TRUE(w.runner->bInAir);
    w.pressKey(Key::S);
    EXPECT_TRUE(w.runner->bDiveFlag);
    EXPECT_FALSE(w.runner->bInDuck);
    int frames = 0;
    while (w.runner->bInAir && frames < 100) {
        w.frame();
        ++frames;
    }
    EXPECT_LT(frames + 9, 37);  // sooner than a jump's landing
    EXPECT_FALSE(w.runner->bDiveFlag);
    EXPECT_TRUE(w.runner->bInDuck);
    EXPECT_TRUE(w.clips->isPlaying("slide"));
    EXPECT_EQ(w.front->localScale(), (Vector3{1, 1, 1}));
    while (w.runner->bInDuck && frames < 200) {
        w.frame();
        ++frames;
    }
    EXPECT_EQ(w.front->localScale(), (Vector3{2, 2, 2}));
}

// A side contact in lane +1 after a lane change from 0: a stumble back toward lane 0 while the
// enemy keeps its distance; caught (the run ends) while it chases.
TEST(RunnerActions, SideContactStumblesBackOrEndsTheRunWhenTheEnemyChases) {
    for (bool chasing : {false, true}) {
        Options o;
        o.enemy = true;
        RunWorld w(o);
        ASSERT_TRUE(w.launch());
        w.frames(5);
        w.pressKey(Key::Right);
        w.frames(20);
        ASSERT_EQ(w.runner->iLanePosition, 1);
        w.enemy->iEnemyState = chasing ? 3 : 0;
        float x = w.player->position().x;
        w.addObstacle(x + 40, w.player->position().z + 2.5f);
        for (int i = 0; i < 40 && w.session->getCurrentEnergy() == 100 && w.runner->iLanePosition == 1; ++i) w.frame();
        if (chasing) {
            EXPECT_TRUE(w.session->isEnergyZero());
        } else {
            EXPECT_EQ(w.session->getCurrentEnergy(), 100);
            EXPECT_EQ(w.runner->iLanePosition, 0);
            EXPECT_EQ(w.enemy->iEnemyState, 2);  // now it chases
            auto* sidesScript = w.sides->getComponent<run::PlayerSidesColliderScript>();
            auto* frontScript = w.front->getComponent<run::PlayerFrontColliderScript>();
            EXPECT_TRUE(sidesScript->isSidesColliderActive());
            EXPECT_TRUE(frontScript->isFrontColliderActive());
        }
    }
}

TEST(RunnerActions, FrontContactEndsTheRun) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.addObstacle(w.player->position().x + 40, 0);
    for (int i = 0; i < 40 && !w.session->isEnergyZero(); ++i) w.frame();
    EXPECT_EQ(w.session->getCurrentEnergy(), 0);
    w.frame();
    EXPECT_EQ(w.runner->fCurrentForwardSpeed, 0.0f);
    EXPECT_FALSE(w.runner->isPlayingDuck());
    EXPECT_GT(w.runner->iDeathAnimStartTime, 0);
    EXPECT_TRUE(w.clips->isPlaying("death"));
}

// Calls the fatal hit in the frame whose time first reaches `at`, before the runner's step.
struct HitAt : platform::Script {
    run::InGameScript* session = nullptr;
    double at = 0;
    bool done = false;
    void update() override {
        if (done || platform::Time::time() < at) return;
        done = true;
        session->collidedWithObstacle();
    }
};

// The death scene's start is kept in whole seconds: hits at 12.875 s and 12.0 s both hand over
// to the revive offer at 15.0 s, one at 13.0 s at 16.0 s.
TEST(RunnerActions, DeathSceneHandsOverAtTheThirdWholeSecond) {
    struct Case {
        double hit;
        double handover;
    } cases[] = {{12.875, 15.0}, {12.0, 15.0}, {13.0, 16.0}};
    for (const Case& c : cases) {
        RunWorld w;
        auto* hit = w.engine.createNode("Hit")->addComponent<HitAt>();
        hit->executionOrder = -10;
        hit->session = w.session;
        hit->at = c.hit;
        double handover = -1;
        for (int i = 0; i < 200 && handover < 0; ++i) {
            w.frame(0.125);  // exact binary times
            if (session::reviveStatus() != ReviveStatus::None) handover = w.now();
        }
        EXPECT_EQ(w.runner->iDeathAnimStartTime, static_cast<int>(c.hit));
        EXPECT_DOUBLE_EQ(handover, c.handover) << "hit at " << c.hit;
        EXPECT_EQ(Store::getInt(session::key::isHidePlayMenu), 1);
    }
}

TEST(RunnerActions, ReviveClearsTheAirStateAndIsInvulnerableOnlyAfterAPaidRevive) {
    for (int saveCount : {0, 1, 3}) {
        RunWorld w;
        ASSERT_TRUE(w.launch());
        w.pressKey(Key::W);
        w.frames(3);
        ASSERT_TRUE(w.runner->bInAir);
        w.session->collidedWithObstacle();
        w.frames(2);
        Store::setInt(session::key::SaveCount, saveCount);
        w.runner->reviveGame();
        EXPECT_FALSE(w.runner->bInAir);
        EXPECT_FALSE(w.runner->bInJump);
        EXPECT_FALSE(w.runner->bJumpFlag);
        EXPECT_TRUE(w.runner->bControlsEnabled);
        EXPECT_EQ(w.runner->iDeathAnimStartTime, 0);
        EXPECT_TRUE(w.clips->isPlaying("run"));
        EXPECT_EQ(w.frontBox->isTrigger(), saveCount > 0);
        EXPECT_EQ(w.sidesBox->isTrigger(), saveCount > 0);
        EXPECT_EQ(Store::getInt(session::key::isPlayerTrigger), saveCount > 0 ? 1 : 0);
    }
}

// A death during a dive: the revive ends the dive, so the first jump afterwards is a whole jump,
// not a short hop into a slide.
TEST(RunnerActions, ReviveEndsADiveUnderWay) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.pressKey(Key::W);
    w.frames(6);
    w.pressKey(Key::S);
    w.frames(1);
    ASSERT_TRUE(w.runner->bDiveFlag);
    w.session->collidedWithObstacle();
    w.frames(2);
    Store::setInt(session::key::SaveCount, 1);
    w.runner->reviveGame();
    EXPECT_FALSE(w.runner->bDiveFlag);
    w.session->CurrentEnergy = 100;
    w.frames(2);
    w.pressKey(Key::W);
    float peak = 0;
    const float ground = w.runner->fContactPointY;
    for (int i = 0; i < 60; ++i) {
        w.frame();
        peak = std::max(peak, w.runner->fCurrentHeight - ground);
    }
    EXPECT_GT(peak, 20) << "a short hop";
    EXPECT_FALSE(w.runner->bInDuck);
}

// A paid revive after a pit fall puts the runner on the ground beyond the gap; it then runs on
// instead of dying again.
TEST(RunnerActions, PaidReviveAfterAPitFallRunsOnBeyondThePit) {
    Options o;
    o.ground = false;
    RunWorld w(o);
    w.addGround(-100, 300);
    w.addGround(360, 100000);
    ASSERT_TRUE(w.launch());
    ASSERT_TRUE(w.runTo(299));
    for (int i = 0; i < 20 && !w.pits->isFallingInPit(); ++i) w.frame();
    ASSERT_TRUE(w.pits->isFallingInPit());
    for (int i = 0; i < 400 && session::reviveStatus() != ReviveStatus::Acknowledged; ++i) w.frame();
    ASSERT_EQ(session::reviveStatus(), ReviveStatus::Acknowledged);
    EXPECT_LT(w.player->position().y, -5.0f);

    Store::setInt(session::key::SaveCount, 1);
    session::setReviveStatus(ReviveStatus::Paid);
    w.frame();
    EXPECT_FALSE(w.pits->isFallingInPit());
    EXPECT_GT(w.player->position().x, 360.0f);
    EXPECT_LT(w.player->position().x, 380.0f);
    EXPECT_NEAR(w.player->position().y, 0.6f, 1e-4f);
    EXPECT_NEAR(w.runner->fCurrentDistanceOnPath, w.player->position().x, 0.01f);

    for (int i = 0; i < 400 && (w.session->isGamePaused() || i < 2); ++i) w.frame();
    ASSERT_FALSE(w.session->isGamePaused());
    const float x = w.player->position().x;
    w.frames(100);
    EXPECT_EQ(w.session->getCurrentEnergy(), 100);
    EXPECT_FALSE(w.pits->isFallingInPit());
    EXPECT_FALSE(w.runner->bInAir);
    EXPECT_NEAR(w.player->position().y, 0.6f, 1e-4f);
    EXPECT_GT(w.player->position().x, x + 100);
}

TEST(RunnerActions, CopesWithABarePlayerNode) {
    platform::Engine engine;
    platform::CaptureLogSink log;
    platform::Log::setConsoleEnabled(false);
    platform::Node* player = engine.createNode("Player");
    auto* session = player->addComponent<run::InGameScript>();
    auto* runner = player->addComponent<run::ControllerScript>();
    for (int i = 0; i < 200; ++i) engine.runFrame(0.02);
    EXPECT_FALSE(session->isGamePaused());
    EXPECT_TRUE(log.contains("PlayerRotation"));
    EXPECT_TRUE(log.contains("PlayerFrontCollider"));
    EXPECT_GT(runner->fCurrentDistance, 50.0f);
    EXPECT_TRUE(runner->bInAir);  // no ground anywhere
    runner->duckPlayer();
    runner->strafePlayer(run::StrafeDirection::left);
    runner->processStumble();
    runner->setColliderTrigger(true);
    runner->togglePlayerAnimation(false);
    EXPECT_EQ(session->getCurrentEnergy(), 100);  // no enemy: a stumble is never a catch
    session->collidedWithObstacle();
    for (int i = 0; i < 300 && session::reviveStatus() != ReviveStatus::Acknowledged; ++i) engine.runFrame(0.02);
    ASSERT_EQ(session::reviveStatus(), ReviveStatus::Acknowledged);
    session::setReviveStatus(ReviveStatus::Paid);
    engine.runFrame(0.02);
    EXPECT_EQ(session->getCurrentEnergy(), 100);
    EXPECT_TRUE(runner->bControlsEnabled);
}

}  // namespace

// Content that has clips for a dive, a stumble and a revive shows them at those moments; the
// launch after the revive's countdown fades from it into the run. (Without them, as above, the
// run plays on.)
TEST(RunnerActions, ClipsTheContentAddsPlayAtTheirMoments) {
    using platform::WrapMode;
    auto withMoments = [](RunWorld& w) {
        w.clips->addClip(player_test::makeClip("dive", 0.3f, WrapMode::Once));
        w.clips->addClip(player_test::makeClip("stumble", 0.4f, WrapMode::Once));
        w.clips->addClip(player_test::makeClip("revive", 1.0f, WrapMode::ClampForever));
    };
    {
        RunWorld w;
        withMoments(w);
        ASSERT_TRUE(w.launch());
        w.pressKey(Key::W);
        w.frames(5);
        ASSERT_TRUE(w.runner->bInAir);
        w.pressKey(Key::S);
        EXPECT_TRUE(w.clips->isPlaying("dive"));
        for (int i = 0; i < 60 && w.runner->bInAir; ++i) w.frame();
        EXPECT_TRUE(w.clips->isPlaying("slide"));
    }
    {
        Options o;
        o.enemy = true;
        RunWorld w(o);
        withMoments(w);
        ASSERT_TRUE(w.launch());
        w.frames(5);
        w.pressKey(Key::Right);
        w.frames(20);
        ASSERT_EQ(w.runner->iLanePosition, 1);
        w.enemy->iEnemyState = 0;  // keeping its distance: a stumble, not a catch
        w.addObstacle(w.player->position().x + 40, w.player->position().z + 2.5f);
        bool stumbled = false;
        for (int i = 0; i < 40 && !stumbled; ++i) {
            w.frame();
            stumbled = w.clips->isPlaying("stumble");
        }
        EXPECT_TRUE(stumbled);
        EXPECT_EQ(w.session->getCurrentEnergy(), 100);
        EXPECT_EQ(w.clips->queuedCount(), 1u);  // the run, when the stumble is over
        // Pushed back to lane 0, it arrives there while stumbling; the run still waits its turn.
        w.frames(4);
        int frames = 0;
        for (; frames < 60 && w.clips->isPlaying("stumble"); ++frames) {
            EXPECT_FALSE(w.clips->isPlaying("run")) << frames;
            w.frame();
        }
        EXPECT_EQ(w.runner->iLanePosition, 0);
        EXPECT_FALSE(w.runner->bInStrafe);
        w.frame();
        EXPECT_TRUE(w.clips->isPlaying("run"));
    }
    {
        RunWorld w;
        withMoments(w);
        ASSERT_TRUE(w.launch());
        w.session->collidedWithObstacle();
        w.frames(2);
        w.runner->reviveGame();
        EXPECT_TRUE(w.clips->isPlaying("revive"));
        EXPECT_FALSE(w.clips->isPlaying("run"));
        w.runner->launchGame();
        EXPECT_TRUE(w.clips->isPlaying("run"));
        EXPECT_LT(w.clips->state("run")->weight(), 1.0f);  // fading in
    }
}
