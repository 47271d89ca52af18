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

namespace {

float now() { return static_cast<float>(platform::Time::time()); }

}  // namespace

void InGameScript::start() {
    platform::Time::setTargetFrameRate(60);
    platform::RenderSettings::setFog(true);

    hSoundManager = require<SoundManager>("SoundManager");
    hControllerScript = node()->getComponent<ControllerScript>();
    if (!hControllerScript) platform::Log::error("InGameScript: no ControllerScript beside it");
    hPowerupsMainController = node()->getComponent<PowerupsMainController>();
    if (!hPowerupsMainController) platform::Log::error("InGameScript: no PowerupsMainController beside it");
    hCameraController = require<CameraController>("Main Camera");

    CurrentEnergy = 100;

    // Every run starts through the resume countdown.
    iResumeStatus = 1;
    Store::setInt("iResumeStatus", 1);
    iPauseStatus = 0;
    iStartStatus = iResumeStatus == 0 ? 1 : 0;
    Store::setInt("iPauseStatus", 0);
    iReviveStatus = 0;
    Store::setInt("iReviveStatus", 0);

    iLevelScore = Store::getInt("levelScore", 0);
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
    Store::setInt("levelScore", iLevelScore);
    Store::setInt("levelCurrency", currencyUnits());

    // The blink clears the key when the invulnerable time is over; the sensors then turn solid.
    if (Store::getInt("isPlayerTrigger", 0) == 0 && hControllerScript) hControllerScript->setColliderTrigger(false);
}

void InGameScript::pauseStep() {
    iPauseStatus = Store::getInt("iPauseStatus", 0);
    if (iPauseStatus == 3) {  // a resume has just completed
        iPauseStatus = 0;
        bGamePaused = false;
        Store::setInt("iPauseStatus", 0);
    } else if (iPauseStatus == 1) {  // the HUD asks for a pause
        if (hControllerScript) hControllerScript->togglePlayerAnimation(false);
        bGamePaused = true;
        if (hSoundManager) hSoundManager->stopAllSounds();
        iPauseStatus = 2;
        Store::setInt("iPauseStatus", 2);
    }
}

void InGameScript::resumeStep() {
    iResumeStatus = Store::getInt("iResumeStatus", 0);
    if (iResumeStatus == 1) {
        fResumeStartTime = now();
        iResumeStatus = 2;
        Store::setInt("iResumeStatus", 2);
    } else if (iResumeStatus == 2) {
        float elapsed = now() - fResumeStartTime;
        Store::setInt("resumeCountDownTime", static_cast<int>(4.0f - elapsed));
        if (elapsed < 3.0f) return;
        bGamePaused = false;
        launchAll();
        if (hControllerScript) hControllerScript->togglePlayerAnimation(true);
        iPauseStatus = 3;
        Store::setInt("iPauseStatus", 3);
        iResumeStatus = 0;
        fResumeStartTime = 0;
        Store::setInt("iResumeStatus", 0);
    }
}

void InGameScript::reviveStep() {
    iReviveStatus = Store::getInt("iReviveStatus", 0);
    if (iReviveStatus == 5) {  // revived in the previous frame: freeze for a new countdown
        bGamePaused = true;
        if (hControllerScript) hControllerScript->togglePlayerAnimation(false);
        iResumeStatus = 1;
        Store::setInt("iResumeStatus", 1);
        iReviveStatus = 0;
        Store::setInt("iReviveStatus", 0);
    } else if (iReviveStatus == 4) {  // the HUD charged the revive
        bGamePaused = false;
        if (hControllerScript) hControllerScript->reviveGame();
        if (hCameraController) hCameraController->launchGame();
        if (hControllerScript) hControllerScript->togglePlayerAnimation(true);
        iReviveStatus = 5;
        CurrentEnergy = 100;
        Store::setInt("iReviveStatus", 5);
        // The HUD may have paid part of the revive with the run's diamonds.
        if (hPowerupsMainController) hPowerupsMainController->setCurrencyUnits(Store::getInt("levelCurrency", 0));
    } else if (iReviveStatus == 1) {  // revive offered
        if (hPowerupsMainController) hPowerupsMainController->deactivateAllPowerups();
        iReviveStatus = 2;
        Store::setInt("iReviveStatus", 2);
    }
}

void InGameScript::calculateScore() {
    float mileage = hControllerScript ? hControllerScript->getCurrentMileage() : fCurrentDistance;
    if (fCurrentTime - fPreviousTime < 0.1f) {
        fCurrentDistance = mileage;
    } else {
        // Whole units of the completed slice; the fraction is dropped, not carried.
        incrementLevelScore(static_cast<int>(fCurrentDistance - fPreviousDistance));
        fPreviousDistance = fCurrentDistance;
        fCurrentDistance = mileage;
        fPreviousTime = fCurrentTime;
    }
    fCurrentTime = now();
}

void InGameScript::collidedWithObstacle() {
    decrementEnergy(100);
    if (hCameraController) hCameraController->setCameraShakeImpulseValue(5);
    if (RunFeedback* fx = RunFeedback::of(node())) fx->crashed();
}

void InGameScript::showReviveMenu() {
    Store::setInt("levelScore", getLevelScore());
    Store::setInt("levelCurrency", currencyUnits());
    bGamePaused = true;
    iReviveStatus = 1;
    Store::setInt("iReviveStatus", 1);
}

void InGameScript::launchAll() {
    if (hControllerScript) hControllerScript->launchGame();
    if (hCameraController) hCameraController->launchGame();
}

int InGameScript::currencyUnits() const {
    // Without a power-up controller the key keeps what the HUD last left there.
    return hPowerupsMainController ? hPowerupsMainController->getCurrencyUnits() : Store::getInt("levelCurrency", 0);
}

}  // namespace run
