#include "run/PowerupsMainController.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/SoundManager.h"
#include "session/StatusKeys.h"

namespace run {

namespace key = session::key;

using platform::Store;

namespace {

constexpr float kPowerupDuration = 20;
constexpr float kMagnetRadiusIncrease = 2300;

float now() { return static_cast<float>(platform::Time::time()); }

}  // namespace

void PowerupsMainController::ensureArrays() {
    if (initialised_) return;
    initialised_ = true;
    iPowerupCount = kPowerUpsCount - 1;
    bPowerupStatus.assign(static_cast<size_t>(iPowerupCount), false);
    fPowerupStartTime.assign(static_cast<size_t>(iPowerupCount), 0.0f);
    fPowerupTotalDuration.assign(static_cast<size_t>(iPowerupCount), kPowerupDuration);
}

void PowerupsMainController::start() {
    tPlayer = node();
    initialised_ = false;
    ensureArrays();

    hInGameScript = node()->getComponent<InGameScript>();
    if (!hInGameScript) platform::Log::error("PowerupsMainController: no InGameScript beside it");
    hControllerScript = node()->getComponent<ControllerScript>();
    if (!hControllerScript) platform::Log::error("PowerupsMainController: no ControllerScript beside it");
    platform::Node* sound = node()->engine()->find("SoundManager");
    hSoundManager = sound ? sound->getComponent<SoundManager>() : nullptr;
    if (!hSoundManager) platform::Log::error("PowerupsMainController: no SoundManager on \"SoundManager\"");

    fMagnetismDefaultRadius = 200;
    fMangetismRadius = fMagnetismDefaultRadius;
    iCurrencyUnits = Store::getInt(key::levelCurrency, 0);
}

bool PowerupsMainController::frozen() const { return hInGameScript && hInGameScript->isGamePaused(); }

void PowerupsMainController::collectedPowerup(int index, const platform::Vector3* where) {
    if (index == static_cast<int>(PowerUps::Currency)) {
        iCurrencyUnits += 1;
        if (hSoundManager && where) hSoundManager->playSoundAt(PowerupSounds::CurrencyCollection, *where);
        if (hSoundManager && !where) hSoundManager->playSound(PowerupSounds::CurrencyCollection);
        return;
    }
    ensureArrays();
    if (index < 0 || index >= iPowerupCount) {
        platform::Log::error("PowerupsMainController: collected an unknown power-up " + std::to_string(index));
        return;
    }
    Store::setInt(key::isPowerUp, 1);
    // Collecting the magnet again restarts its time.
    fPowerupStartTime[static_cast<size_t>(index)] = now();
    activatePowerUp(index);
}

void PowerupsMainController::activatePowerUp(int index) {
    bPowerupStatus[static_cast<size_t>(index)] = true;
    if (index == static_cast<int>(PowerUps::Magnetism))
        fMangetismRadius = fMagnetismDefaultRadius + kMagnetRadiusIncrease;
}

void PowerupsMainController::deactivatePowerup(int index) {
    ensureArrays();
    if (index < 0 || index >= iPowerupCount) return;
    bPowerupStatus[static_cast<size_t>(index)] = false;
    if (index == static_cast<int>(PowerUps::Magnetism)) fMangetismRadius = fMagnetismDefaultRadius;
    Store::setInt(key::isPowerUp, 0);
}

void PowerupsMainController::deactivateAllPowerups() {
    ensureArrays();
    for (int i = 0; i < iPowerupCount; ++i) {
        // A revived runner keeps the rest of its magnet time.
        if (i == static_cast<int>(PowerUps::Magnetism)) continue;
        if (bPowerupStatus[static_cast<size_t>(i)]) deactivatePowerup(i);
    }
}

bool PowerupsMainController::isPowerupActive() const {
    for (bool b : bPowerupStatus)
        if (b) return true;
    return false;
}

bool PowerupsMainController::isPowerupActive(PowerUps ePUType) const {
    const auto i = static_cast<size_t>(ePUType);
    return i < bPowerupStatus.size() && bPowerupStatus[i];
}

void PowerupsMainController::PowerupHUDVisual(float fCurrentTime, float fTotalTime) {
    Store::setFloat(key::PowerUpTime, (fTotalTime - fCurrentTime) / fTotalTime);
}

void PowerupsMainController::fixedUpdate() {
    ensureArrays();
    const float t = now();
    const bool isFrozen = frozen();
    for (int i = 0; i < iPowerupCount; ++i) {
        const auto k = static_cast<size_t>(i);
        if (!bPowerupStatus[k]) continue;
        if (isFrozen) {
            // Frozen time does not count.
            fPowerupStartTime[k] += platform::Time::deltaTime();
            continue;
        }
        const float elapsed = t - fPowerupStartTime[k];
        PowerupHUDVisual(elapsed, kPowerupDuration);
        if (elapsed >= fPowerupTotalDuration[k]) deactivatePowerup(i);
    }
}

}  // namespace run
