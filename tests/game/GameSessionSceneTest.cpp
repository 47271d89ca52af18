// The run's session on the real game scene: the first countdown, pauses and resumes played
// from the HUD's side of the keys, and the score.
#include "GameSceneFixture.h"
#include "session/StatusKeys.h"

using session::PauseStatus;
using session::ResumeStatus;

namespace gametest {
namespace {

using platform::Store;

struct Sample {
    double time;
    int countDown;  // written by the countdown (from its second frame on), else 0
    bool frozen;
    float x;
};

class GameSessionSceneTest : public GameSceneFixture {
protected:
    // One sample per frame for `seconds`.
    std::vector<Sample> record(double seconds) {
        std::vector<Sample> out;
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) {
            const bool counting = session::resumeStatus() == ResumeStatus::CountingDown;
            frame();
            const int shownValue = counting ? key(session::key::resumeCountDownTime, -1) : 0;
            out.push_back({platform::Time::time(), shownValue, session->isGamePaused(), at().x});
        }
        return out;
    }
    // The countdown values in the order they were first shown.
    static std::vector<int> shown(const std::vector<Sample>& s) {
        std::vector<int> out;
        for (auto& v : s)
            if (v.countDown != 0 && (out.empty() || out.back() != v.countDown)) out.push_back(v.countDown);
        return out;
    }
    static double firstUnfrozen(const std::vector<Sample>& s) {
        for (auto& v : s)
            if (!v.frozen) return v.time;
        return -1;
    }
};

TEST_F(GameSessionSceneTest, FirstCountdownShowsThreeTwoOneThenLaunches) {
    auto s = record(4.0);
    EXPECT_EQ(shown(s), (std::vector<int>{3, 2, 1}));
    const double launch = firstUnfrozen(s);
    EXPECT_GE(launch, 3.0);
    EXPECT_LT(launch, 3.1);
    for (auto& v : s) {
        if (v.time < launch) {
            EXPECT_FLOAT_EQ(v.x, 50.0f) << "runner moved at " << v.time;
        }
    }
    EXPECT_GT(s.back().x, 100.0f);
    EXPECT_EQ(session::resumeStatus(), ResumeStatus::Idle);
    EXPECT_EQ(session::pauseStatus(), PauseStatus::None);  // 3 at the launch, 0 one frame later
}

TEST_F(GameSessionSceneTest, PauseDuringTheCountdownLetsItCompleteAndRelaunch) {
    // The HUD never asks for this (its pause button waits for iResumeStatus 0), but the run
    // copes: it stays frozen, and the countdown still finishes at 3 s and unfreezes it.
    frame();
    runFor(1.5);
    session::setPauseStatus(PauseStatus::Requested);
    frame();
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
    EXPECT_TRUE(session->isGamePaused());
    auto s = record(2.0);
    const double launch = firstUnfrozen(s);
    EXPECT_GE(launch, 3.0);
    EXPECT_LT(launch, 3.1);
}

TEST_F(GameSessionSceneTest, PauseFreezesTheRunAndResumeRunsANewCountdown) {
    launch();
    runFor(1.0);
    session::setPauseStatus(PauseStatus::Requested);  // the HUD's pause button
    frame();
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
    const float x = at().x;
    const float walk = runner->fCurrentWalkSpeed;
    const int score = key(session::key::levelScore);
    runFor(5.0);
    EXPECT_FLOAT_EQ(at().x, x);
    EXPECT_FLOAT_EQ(runner->fCurrentWalkSpeed, walk);
    EXPECT_EQ(key(session::key::levelScore), score);

    session::setResumeStatus(ResumeStatus::Requested);  // the HUD's resume button
    const double resumedAt = platform::Time::time();
    auto s = record(3.5);
    EXPECT_EQ(shown(s), (std::vector<int>{3, 2, 1}));
    const double relaunch = firstUnfrozen(s);
    EXPECT_GE(relaunch - resumedAt, 3.0);
    EXPECT_LT(relaunch - resumedAt, 3.1);
    EXPECT_GT(at().x, x + 30);
    EXPECT_FALSE(over());
}

TEST_F(GameSessionSceneTest, ScoreGrowsByTheWholeUnitsOfEachSlice) {
    // Every slice of at least 0.1 s adds the whole units of mileage (distance / 12) gained in
    // it; fractions are dropped, so the score runs behind the mileage but never ahead. The
    // slices are followed here from the runner's mileage, frame by frame.
    startOn("Patch_Straight");
    firstFrame();
    clearTrack();
    float currentTime = platform::Time::time(), previousTime = 0, currentMiles = 0, previousMiles = 0;
    int expected = 0, slices = 0;
    for (int i = 0; i < 8 * 60; ++i) {
        frame();
        const float now = platform::Time::time();
        if (currentTime - previousTime < 0.1f) {
            currentMiles = runner->getCurrentMileage();
        } else {
            expected += static_cast<int>(currentMiles - previousMiles);
            previousMiles = currentMiles;
            currentMiles = runner->getCurrentMileage();
            previousTime = currentTime;
            ++slices;
        }
        currentTime = now;
        ASSERT_EQ(key(session::key::levelScore), expected) << "frame " << i;
    }
    EXPECT_NEAR(runner->getCurrentMileage(), runner->fCurrentDistance / 12.0f, 1e-3f);
    const int score = key(session::key::levelScore);
    EXPECT_GT(score, 30);
    EXPECT_LT(score, static_cast<int>(runner->getCurrentMileage()));
    EXPECT_GT(score, static_cast<int>(runner->getCurrentMileage()) - slices);
}

}  // namespace
}  // namespace gametest
