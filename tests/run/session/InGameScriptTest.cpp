// The session controller's side of the status-key protocol: the countdown, pauses, the score,
// the revive offer and the revive, driven through the keys as the HUD would write them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>

#include "platform/store/Store.h"
#include "run/framespersecond.h"
#include "run/player/PlayerFixture.h"
#include "session/StatusKeys.h"

using session::PauseStatus;
using session::ResumeStatus;
using session::ReviveStatus;

namespace {

using platform::Store;
using player_test::RunWorld;

// Follows the countdown key frame by frame and checks three things: the value never rises, each
// number appears at its second, and the launch comes within one frame after three seconds.
TEST(InGameScript, FreshSceneCountsDownThreeSecondsThenLaunches) {
    RunWorld w;
    w.frame();
    ASSERT_EQ(session::resumeStatus(), ResumeStatus::CountingDown);
    // Taken now because the launch sets this field back to 0, as checked below.
    const double t0 = w.session->fResumeStartTime;
    std::map<int, int> shownFrom;  // countdown value -> first elapsed tenth of a second
    // Higher than any countdown value, so the first comparison passes.
    int lastShown = 99;
    for (int i = 0; i < 400 && w.session->isGamePaused(); ++i) {
        EXPECT_FALSE(w.clips->isPlaying("run")) << "runner launched at " << w.now();
        w.frame();
        double elapsed = w.now() - t0;
        // The launch frame leaves before the key is read, since the countdown formula no longer
        // applies to it.
        if (!w.session->isGamePaused()) break;
        int v = Store::getInt(session::key::resumeCountDownTime, -1);
        EXPECT_LE(v, lastShown) << "countdown went up at " << elapsed;
        lastShown = v;
        // Keeps the first sighting of a value. The 3 is first seen after one frame, 0.02 s, which
        // rounds to tenth 0.
        if (!shownFrom.count(v)) shownFrom[v] = static_cast<int>(std::lround(elapsed * 10));
        // Away from the whole seconds, where float and double clocks may round apart.
        if (std::fabs(elapsed - std::round(elapsed)) > 1e-3) {
            // The cast drops the fraction: at 0.5 s, 3.5 shows 3; at 1.5 s, 2.5 shows 2; at 2.98
            // s, 1.02 shows 1.
            EXPECT_EQ(v, static_cast<int>(4 - elapsed)) << elapsed;
        }
    }
    double launchedAfter = w.now() - t0;
    EXPECT_GE(launchedAfter, 3.0 - 1e-6);
    EXPECT_LT(launchedAfter, 3.0 + 0.02 + 1e-6);
    EXPECT_EQ(shownFrom[3], 0);
    EXPECT_NEAR(shownFrom[2], 10, 1);
    EXPECT_NEAR(shownFrom[1], 20, 1);
    EXPECT_TRUE(w.clips->isPlaying("run"));
    EXPECT_TRUE(w.clips->enabled());
    EXPECT_EQ(session::resumeStatus(), ResumeStatus::Idle);
    EXPECT_EQ(w.session->fResumeStartTime, 0.0f);
    // The launch frame announces the completed resume; the next frame clears it.
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Resumed);
    w.frame();
    EXPECT_EQ(session::pauseStatus(), PauseStatus::None);
    EXPECT_FALSE(w.session->isGamePaused());
}

TEST(InGameScript, PauseDuringCountdownFreezesButTheCountdownStillRelaunches) {
    RunWorld w;
    w.frames(75);  // 1.5 s into the countdown
    session::setPauseStatus(PauseStatus::Requested);
    w.frame();
    EXPECT_TRUE(w.session->isGamePaused());
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
    EXPECT_FALSE(w.clips->enabled());
    int frames = 0;
    while (w.session->isGamePaused() && frames < 200) {
        w.frame();
        ++frames;
    }
    EXPECT_FALSE(w.session->isGamePaused());
    // 75 of the 150 countdown frames were used before the pause, so about 75 remain. A countdown
    // begun afresh would need about 150.
    EXPECT_NEAR(frames, 75, 1);  // the countdown ran on from where it was
    EXPECT_TRUE(w.clips->enabled());
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Resumed);
}

TEST(InGameScript, PauseFreezesTheRunAndAResumeRestartsItAfterACountdown) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(50);
    session::setPauseStatus(PauseStatus::Requested);
    w.frame();
    ASSERT_TRUE(w.session->isGamePaused());
    const float distance = w.runner->fCurrentDistance;
    const float walk = w.runner->fCurrentWalkSpeed;
    w.frames(100);
    // Exact equality is meant: a single step slipping through the pause would change both the
    // distance and the walk speed.
    EXPECT_EQ(w.runner->fCurrentDistance, distance);
    EXPECT_EQ(w.runner->fCurrentWalkSpeed, walk);
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
    EXPECT_EQ(w.session->CurrentEnergy, 100);

    session::setResumeStatus(ResumeStatus::Requested);  // the HUD's resume button
    w.frame();
    EXPECT_EQ(session::resumeStatus(), ResumeStatus::CountingDown);
    // The frame above started the countdown, so 148 more reach 2.96 s and must still be frozen.
    // Two more make 3.00 s, when the run goes on.
    w.frames(148);
    EXPECT_TRUE(w.session->isGamePaused());
    w.frames(2);
    EXPECT_FALSE(w.session->isGamePaused());
    w.frames(10);
    EXPECT_GT(w.runner->fCurrentDistance, distance);
}

TEST(InGameScript, ScoreGrowsByTheWholeUnitsOfEachSlice) {
    // 0.125-s frames make every frame a slice of at least 0.1 s; the run stays frozen (the
    // countdown) so the mileage is what the test sets: 1.9 units per slice.
    RunWorld w;
    Store::setInt(session::key::levelScore, 7);  // what the run started with
    w.frame(0.125);                              // start-up; the runner's start resets its mileage
    // Start-up and twelve frames take 13 × 0.125 = 1.625 s, which stays inside the three-second
    // countdown, so the runner never moves the mileage itself.
    for (int k = 1; k <= 12; ++k) {
        w.runner->fCurrentMileage = 1.9f * static_cast<float>(k);
        w.frame(0.125);
        ASSERT_TRUE(w.session->isGamePaused());
        // The first frame only samples; each later one adds the previous slice's 1.9 as 1.
        EXPECT_EQ(w.session->getLevelScore(), 7 + (k - 1)) << "frame " << k;
        EXPECT_EQ(Store::getInt(session::key::levelScore), w.session->getLevelScore());
    }
}

// The first pass samples the mileage. The second would add 1000 where 5 still fit, and the last
// two check that a score already at the limit stays there.
TEST(InGameScript, AStoredScoreNearTheLimitSaturatesInsteadOfOverflowing) {
    RunWorld w;
    Store::setInt(session::key::levelScore, INT_MAX - 5);  // a hand-edited or old file
    w.frame(0.125);
    for (int k = 1; k <= 4; ++k) {
        w.runner->fCurrentMileage = 1000.0f * static_cast<float>(k);
        w.frame(0.125);
    }
    EXPECT_EQ(w.session->getLevelScore(), INT_MAX);
    EXPECT_EQ(Store::getInt(session::key::levelScore), INT_MAX);
}

// The score sums whole parts of slices, so it cannot exceed the mileage. Ten seconds hold about
// 100 slices, each dropping less than one unit, and the margin of 110 covers that with some room.
TEST(InGameScript, ScoreFollowsTheMileageWhileRunning) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(500);  // 10 s
    const float mileage = w.runner->getCurrentMileage();
    const int score = w.session->getLevelScore();
    EXPECT_GT(mileage, 100.0f);
    EXPECT_LE(score, static_cast<int>(mileage));
    // About one unit is lost per 0.1-s slice, plus the slice still open.
    EXPECT_GT(score, static_cast<int>(mileage) - 110);
    EXPECT_EQ(Store::getInt(session::key::levelCurrency), w.powerups->getCurrencyUnits());
}

// Death, revive offer, the HUD's dialog and payment, and the new countdown.
TEST(InGameScript, ReviveOfferAndPaidReviveRestartTheRunAfterACountdown) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    w.frames(100);
    w.powerups->setCurrencyUnits(12);
    // Two front hits in one frame.
    w.session->collidedWithObstacle();
    // Together the hits take 200 from 100. Energy goes below zero, so isEnergyZero has to hold for
    // negative values too and not just for exactly 0.
    w.session->collidedWithObstacle();
    EXPECT_EQ(w.session->getCurrentEnergy(), -100);
    EXPECT_TRUE(w.session->isEnergyZero());
    w.frame();
    const int scoreAtHit = w.session->getLevelScore();
    EXPECT_EQ(Store::getInt(session::key::isHidePlayMenu), 1);
    EXPECT_FALSE(w.runner->bControlsEnabled);

    int frames = 0;
    while (session::reviveStatus() != ReviveStatus::Acknowledged && frames < 400) {
        w.frame();
        ++frames;
        // Until the offer is made the session is not paused, although the controls are already
        // off.
        if (session::reviveStatus() == ReviveStatus::None) {
            EXPECT_FALSE(w.session->isGamePaused());
        }
    }
    ASSERT_EQ(session::reviveStatus(), ReviveStatus::Acknowledged);
    // The offer comes two to three seconds after the hit; 0.03 allows for one frame and rounding.
    EXPECT_GE(frames * 0.02, 2.0 - 0.03);
    EXPECT_LE(frames * 0.02, 3.0 + 0.03);
    EXPECT_TRUE(w.session->isGamePaused());
    EXPECT_EQ(Store::getInt(session::key::levelScore), w.session->getLevelScore());
    EXPECT_EQ(Store::getInt(session::key::levelCurrency), 12);

    // From here the test plays the HUD. The session must leave this status alone and stay frozen
    // until an answer is written.
    session::setReviveStatus(ReviveStatus::DialogShown);  // dialog shown
    w.frames(20);
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::DialogShown);
    EXPECT_TRUE(w.session->isGamePaused());

    // Paid: 8 of the run's 12 diamonds went into the price.
    Store::setInt(session::key::levelCurrency, 4);
    Store::setInt(session::key::SaveCount, 1);
    session::setReviveStatus(ReviveStatus::Paid);
    w.frame();
    EXPECT_FALSE(w.session->isGamePaused());
    EXPECT_EQ(w.session->getCurrentEnergy(), 100);
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::Revived);
    EXPECT_EQ(w.powerups->getCurrencyUnits(), 4);
    EXPECT_TRUE(w.runner->bControlsEnabled);
    EXPECT_EQ(Store::getInt(session::key::isPlayerTrigger), 1);
    EXPECT_TRUE(w.frontBox->isTrigger());
    EXPECT_TRUE(w.sidesBox->isTrigger());

    // The revive takes two frames. The first refills the energy, makes the sensors pass-through
    // and reports Revived unpaused; this one freezes the run again and requests the usual
    // countdown.
    w.frame();
    EXPECT_TRUE(w.session->isGamePaused());
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::None);
    EXPECT_EQ(session::resumeStatus(), ResumeStatus::Requested);
    frames = 0;
    while (w.session->isGamePaused() && frames < 400) {
        w.frame();
        ++frames;
    }
    EXPECT_NEAR(frames * 0.02, 3.0, 0.05);
    EXPECT_GE(w.session->getLevelScore(), scoreAtHit);
    const float mileage = w.runner->getCurrentMileage();
    w.frames(100);
    EXPECT_GT(w.runner->getCurrentMileage(), mileage + 10);
    EXPECT_GT(w.session->getLevelScore(), scoreAtHit);
    EXPECT_EQ(Store::getInt(session::key::levelCurrency), 4);
}

// Calls the runner's revive directly. RunWorld has no blink script to clear the key, so the
// sensors stay triggers until the test clears it, and turn solid on the next frame.
TEST(InGameScript, SensorsTurnSolidOnceTheInvulnerabilityKeyIsCleared) {
    RunWorld w;
    ASSERT_TRUE(w.launch());
    Store::setInt(session::key::SaveCount, 2);
    w.runner->reviveGame();
    EXPECT_TRUE(w.frontBox->isTrigger());
    w.frames(30);
    EXPECT_TRUE(w.frontBox->isTrigger());  // the key still says pass-through
    Store::setInt(session::key::isPlayerTrigger, 0);
    w.frame();
    EXPECT_FALSE(w.frontBox->isTrigger());
    EXPECT_FALSE(w.sidesBox->isTrigger());
}

TEST(InGameScript, CopesWithMissingPeers) {
    platform::Engine engine;
    platform::CaptureLogSink log;
    platform::Log::setConsoleEnabled(false);
    platform::Node* player = engine.createNode("Player");
    auto* session = player->addComponent<run::InGameScript>();
    // 200 frames are 4 s, enough for the three-second countdown to finish with no runner to
    // launch.
    for (int i = 0; i < 200; ++i) engine.runFrame(0.02);
    EXPECT_FALSE(session->isGamePaused());
    EXPECT_TRUE(log.contains("ControllerScript"));
    EXPECT_TRUE(log.contains("SoundManager"));
    EXPECT_TRUE(log.contains("Main Camera"));
    session->collidedWithObstacle();
    // Asking for the menu directly skips the wait after a death, so one frame is enough to reach
    // Acknowledged.
    session->showReviveMenu();
    engine.runFrame(0.02);
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::Acknowledged);
    session::setReviveStatus(ReviveStatus::Paid);
    engine.runFrame(0.02);
    EXPECT_EQ(session->getCurrentEnergy(), 100);
}

// The third case runs at half time scale and must still read 60; a counter using scaled time would
// be off by a factor of two.
TEST(FramesPerSecond, ShowsFramesPerRealSecondEveryHalfSecond) {
    struct Case {
        double frame;
        float timeScale;
        float fps;
    } cases[] = {{1.0 / 60, 1.0f, 60}, {1.0 / 30, 1.0f, 30}, {1.0 / 60, 0.5f, 60}};
    for (const Case& c : cases) {
        platform::Engine engine;
        auto* fps = engine.createNode("FPS")->addComponent<run::framespersecond>();
        platform::Time::setTimeScale(c.timeScale);
        int updates = 0;
        std::string last;
        for (int i = 0; i < 200; ++i) {
            engine.runFrame(c.frame);
            // Counts changes of the text, not refreshes: at a steady rate the same number is
            // written again, so one change is all that can be demanded.
            if (fps->text != last) ++updates, last = fps->text;
        }
        EXPECT_NEAR(fps->FPS, c.fps, 0.01f) << c.frame << " " << c.timeScale;
        EXPECT_FLOAT_EQ(std::stof(fps->text), fps->FPS);
        // std::stof stops quietly at the first character it cannot use, so the check above would
        // accept a trailing unit. This one does not.
        EXPECT_EQ(fps->text.find_first_not_of("0123456789."), std::string::npos) << fps->text;
        EXPECT_GE(updates, 1);
        // The scale is set by a static call rather than on the engine, so it is put back before
        // the next case or test.
        platform::Time::setTimeScale(1.0f);
    }
}

}  // namespace
