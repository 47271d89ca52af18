/*
 * Runs the session side of a run: pausing, the resume countdown, reviving after a crash, and the
 * score. The pause, resume and revive statuses live in the session; update() reads them back each
 * frame, advances them by at most one state per step and writes them back, so other code can talk
 * to the run through them. The steps go pause, resume, revive, then score and stored totals, so a
 * status posted by a later step is seen by an earlier one only on the next frame.
 */
#include "run/InGameScript.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/CameraController.h"
#include "run/ControllerScript.h"
#include "run/PowerupsMainController.h"
#include "run/RunFeedback.h"
#include "run/SoundManager.h"

namespace run {

using platform::Store;
using session::PauseStatus;
using session::ResumeStatus;
using session::ReviveStatus;
namespace key = session::key;

namespace {

float now() { return static_cast<float>(platform::Time::time()); }

}  // namespace

void InGameScript::start() {
    platform::Time::setTargetFrameRate(60);
    platform::RenderSettings::setFog(true);

    hSoundManager = require<SoundManager>("SoundManager");
    hControllerScript = node()->getComponent<ControllerScript>();
    // A missing neighbour is logged and the run goes on without it, so uses of these pointers have
    // to keep their null tests.
    if (!hControllerScript) platform::Log::error("InGameScript: no ControllerScript beside it");
    hPowerupsMainController = node()->getComponent<PowerupsMainController>();
    if (!hPowerupsMainController) platform::Log::error("InGameScript: no PowerupsMainController beside it");
    hCameraController = require<CameraController>("Main Camera");

    CurrentEnergy = 100;

    // Every run starts through the resume countdown.
    iResumeStatus = ResumeStatus::Requested;
    session::setResumeStatus(iResumeStatus);
    iPauseStatus = PauseStatus::None;
    iStartStatus = iResumeStatus == ResumeStatus::Idle ? 1 : 0;
    // The steps read their status from the session, not from the members, so the starting values
    // must be written there or the first update would act on whatever it still held.
    session::setPauseStatus(iPauseStatus);
    iReviveStatus = ReviveStatus::None;
    session::setReviveStatus(iReviveStatus);

    // Scoring goes on from the stored value; it begins at 0 only when the key is absent or holds
    // 0.
    iLevelScore = Store::getInt(key::levelScore, 0);
    bGamePaused = true;

    fPreviousDistance = 0;
    fCurrentDistance = 0;
    fCurrentTime = 0;
    fPreviousTime = 0;
}

void InGameScript::update() {
    if (iStartStatus == 1) {
        bGamePaused = false;
        if (hControllerScript) hControllerScript->launchGame();
        if (hCameraController) hCameraController->launchGame();
        iStartStatus = 0;
    }
    pauseStep();
    resumeStep();
    reviveStep();

    calculateScore();
    Store::setInt(key::levelScore, iLevelScore);
    // This overwrites the key each frame with the power-up controller's count. An amount changed
    // in the key lasts only if the controller takes it over first, as the Paid step does.
    Store::setInt(key::levelCurrency, currencyUnits());

    // The blink clears the key when the invulnerable time is over; the sensors then turn solid.
    if (Store::getInt(key::isPlayerTrigger, 0) == 0 && hControllerScript) hControllerScript->setColliderTrigger(false);
}

// Paused is left untouched here. The way out is Resumed, which resumeStep posts when its countdown
// ends, to be cleared to None on the next frame.
void InGameScript::pauseStep() {
    iPauseStatus = session::pauseStatus();
    if (iPauseStatus == PauseStatus::Resumed) {
        iPauseStatus = PauseStatus::None;
        bGamePaused = false;
        session::setPauseStatus(iPauseStatus);
    } else if (iPauseStatus == PauseStatus::Requested) {
        if (hControllerScript) hControllerScript->togglePlayerAnimation(false);
        bGamePaused = true;
        if (hSoundManager) hSoundManager->stopAllSounds();
        iPauseStatus = PauseStatus::Paused;
        session::setPauseStatus(iPauseStatus);
    }
}

void InGameScript::resumeStep() {
    iResumeStatus = session::resumeStatus();
    if (iResumeStatus == ResumeStatus::Requested) {
        // A new request during a countdown lands here too and starts the three seconds again.
        fResumeStartTime = now();
        iResumeStatus = ResumeStatus::CountingDown;
        session::setResumeStatus(iResumeStatus);
    } else if (iResumeStatus == ResumeStatus::CountingDown) {
        float elapsed = now() - fResumeStartTime;
        // Truncation gives the number to show: 0.5 s in, 3.5 becomes 3; at 1.2 s, 2; at 2.5 s, 1.
        // It is written before the return below, so the last frame can leave 0.
        Store::setInt(key::resumeCountDownTime, static_cast<int>(4.0f - elapsed));
        if (elapsed < 3.0f) return;
        bGamePaused = false;
        launchAll();
        if (hControllerScript) hControllerScript->togglePlayerAnimation(true);
        iPauseStatus = PauseStatus::Resumed;
        session::setPauseStatus(iPauseStatus);
        iResumeStatus = ResumeStatus::Idle;
        fResumeStartTime = 0;
        session::setResumeStatus(iResumeStatus);
    }
}

// A revive takes two frames: Paid brings the runner back with full energy, then Revived freezes
// the game and requests a countdown, which resumeStep picks up one frame later.
void InGameScript::reviveStep() {
    iReviveStatus = session::reviveStatus();
    if (iReviveStatus == ReviveStatus::Revived) {  // in the previous frame: freeze for a new countdown
        bGamePaused = true;
        if (hControllerScript) hControllerScript->togglePlayerAnimation(false);
        iResumeStatus = ResumeStatus::Requested;
        session::setResumeStatus(iResumeStatus);
        iReviveStatus = ReviveStatus::None;
        session::setReviveStatus(iReviveStatus);
    } else if (iReviveStatus == ReviveStatus::Paid) {  // the HUD charged the revive
        bGamePaused = false;
        if (hControllerScript) hControllerScript->reviveGame();
        if (hCameraController) hCameraController->launchGame();
        if (hControllerScript) hControllerScript->togglePlayerAnimation(true);
        iReviveStatus = ReviveStatus::Revived;
        CurrentEnergy = 100;
        session::setReviveStatus(iReviveStatus);
        // The HUD may have paid part of the revive with the run's diamonds.
        if (hPowerupsMainController) hPowerupsMainController->setCurrencyUnits(Store::getInt(key::levelCurrency, 0));
    } else if (iReviveStatus == ReviveStatus::Offered) {
        if (hPowerupsMainController) hPowerupsMainController->deactivateAllPowerups();
        iReviveStatus = ReviveStatus::Acknowledged;
        session::setReviveStatus(iReviveStatus);
    }
}

// Adds distance to the score in slices of at least 0.1 s; calls in between only refresh the
// distance. Without a controller the distance stands still and adds nothing.
void InGameScript::calculateScore() {
    float mileage = hControllerScript ? hControllerScript->getCurrentMileage() : fCurrentDistance;
    if (fCurrentTime - fPreviousTime < 0.1f) {
        fCurrentDistance = mileage;
    } else {
        // Whole units of the completed slice; the fraction is dropped, not carried.
        incrementLevelScore(static_cast<int>(fCurrentDistance - fPreviousDistance));
        // From 12.0 to 15.7 the score gains 3, and the next slice starts at 15.7.
        fPreviousDistance = fCurrentDistance;
        fCurrentDistance = mileage;
        fPreviousTime = fCurrentTime;
    }
    // Set last, so the next call's time test uses the moment at which fCurrentDistance was
    // sampled.
    fCurrentTime = now();
}

void InGameScript::collidedWithObstacle() {
    // Asks for the whole 100 that start() and a paid revive give.
    decrementEnergy(100);
    if (hCameraController) hCameraController->setCameraShakeImpulseValue(5);
    if (RunFeedback* fx = RunFeedback::of(node())) fx->crashed();
    if (hSoundManager) hSoundManager->playSound(CharacterSounds::Crash);
}

void InGameScript::showReviveMenu() {
    // Both totals are stored before Offered is posted, so whoever reacts to the offer finds them
    // up to date.
    Store::setInt(key::levelScore, getLevelScore());
    Store::setInt(key::levelCurrency, currencyUnits());
    bGamePaused = true;
    iReviveStatus = ReviveStatus::Offered;
    session::setReviveStatus(iReviveStatus);
}

// Comes at the end of each countdown, after a revive as well as at the start, so launchGame() is
// called more than once in a run.
void InGameScript::launchAll() {
    if (hControllerScript) hControllerScript->launchGame();
    if (hCameraController) hCameraController->launchGame();
}

int InGameScript::currencyUnits() const {
    // Without a power-up controller the key keeps what the HUD last left there.
    return hPowerupsMainController ? hPowerupsMainController->getCurrencyUnits() : Store::getInt(key::levelCurrency, 0);
}

}  // namespace run
