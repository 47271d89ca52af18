/*
 * Counts diamonds and runs the clocks of the timed power-ups. A collected item enters through
 * collectedPowerup, which either adds to the diamond count or marks a kind active and stamps its
 * start time. From then on fixedUpdate publishes the time left and ends the kind when its duration
 * is used up. The shield can also end early through absorbHit, which remembers the obstacle it
 * took so that passesThrough lets the runner clear it. Status, start times and durations sit in
 * parallel arrays indexed by the PowerUps value.
 */
#include "run/PowerupsMainController.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/RunFeedback.h"
#include "run/RunTallyKeeper.h"
#include "run/SoundManager.h"
#include "session/StatusKeys.h"

namespace run {

namespace key = session::key;

using platform::Store;

namespace {

constexpr float kPowerupDuration = 20;
constexpr float kMagnetRadiusIncrease = 2300;

float now() { return static_cast<float>(platform::Time::time()); }

// Each timed kind's keys for the HUD: in effect, and the fraction of its time left.
struct HudKeys {
    const platform::StoreKey& active;
    const platform::StoreKey& timeLeft;
};
// Indexed directly by the PowerUps value, so the rows must keep the enum's order: Magnetism 0,
// Shield 1, DoubleDiamonds 2. A new timed kind needs its row here and its place before Currency.
const HudKeys kHudKeys[kPowerUpsCount - 1] = {
    {key::isPowerUp, key::PowerUpTime},
    {key::isShield, key::ShieldTime},
    {key::isDoubleDiamonds, key::DoubleDiamondsTime},
};

}  // namespace

// Cheap to call again: after the first call the flag returns at once and running power-ups keep
// their state.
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
    // The count continues from the stored value, or from 0 when nothing is stored.
    iCurrencyUnits = Store::getInt(key::levelCurrency, 0);
}

bool PowerupsMainController::frozen() const { return hInGameScript && hInGameScript->isGamePaused(); }

void PowerupsMainController::collectedPowerup(int index, const platform::Vector3* where) {
    // Diamonds must leave before the range check: Currency is 3 and the arrays hold indices 0 to
    // 2, so it would be reported as unknown.
    if (index == static_cast<int>(PowerUps::Currency)) {
        iCurrencyUnits += isPowerupActive(PowerUps::DoubleDiamonds) ? 2 : 1;
        if (hSoundManager && where) hSoundManager->playSoundAt(PowerupSounds::CurrencyCollection, *where);
        if (hSoundManager && !where) hSoundManager->playSound(PowerupSounds::CurrencyCollection);
        return;
    }
    ensureArrays();
    if (index < 0 || index >= iPowerupCount) {
        platform::Log::error("PowerupsMainController: collected an unknown power-up " + std::to_string(index));
        return;
    }
    Store::setInt(kHudKeys[index].active, 1);
    if (RunTallyKeeper* tally = RunTallyKeeper::of(node())) tally->caught(index);
    // Collecting a kind again restarts its time.
    fPowerupStartTime[static_cast<size_t>(index)] = now();
    activatePowerUp(index);
    // The magnet comes silently, as it always has; the later kinds announce themselves.
    if (hSoundManager && index == static_cast<int>(PowerUps::Shield)) hSoundManager->playSound(PowerupSounds::ShieldUp);
    if (hSoundManager && index == static_cast<int>(PowerUps::DoubleDiamonds))
        hSoundManager->playSound(PowerupSounds::DoubleDiamonds);
}

namespace {

constexpr float kPassThroughTime = 1.0f;

// The placed element a collider belongs to: its ancestor right under the pools' parent (the
// collider's own node for anything else).
const platform::Node* elementOf(const platform::Node* n) {
    // For a box under B, under A, under PFHandlesGroup, the climb passes B and returns A, so every
    // box of one element gives the same answer. A null node skips the loop and comes back as null.
    for (const platform::Node* a = n; a && a->parent(); a = a->parent())
        if (a->parent()->name() == "PFHandlesGroup") return a;
    return n;
}

}  // namespace

bool PowerupsMainController::passesThrough(const platform::Node* obstacle) const {
    // A null obstacle, meaning a pit fall, gives false, so a shield spent on a front hit does not
    // cover a fall right after it.
    return absorbed_ && obstacle && elementOf(obstacle) == absorbed_ && now() - absorbedAt_ < kPassThroughTime;
}

bool PowerupsMainController::absorbHit(const platform::Node* obstacle) {
    // Asked before the shield itself: a second box of the same obstacle within the second counts
    // as absorbed without spending a shield collected in the meantime.
    if (passesThrough(obstacle)) return true;
    if (!isPowerupActive(PowerUps::Shield)) return false;
    // After a pit fall this is null, which leaves nothing to pass through.
    absorbed_ = elementOf(obstacle);
    absorbedAt_ = now();
    deactivatePowerup(static_cast<int>(PowerUps::Shield));
    if (hSoundManager) hSoundManager->playSound(PowerupSounds::ShieldBreak);
    if (RunFeedback* fx = RunFeedback::of(node())) fx->shieldBroke();
    return true;
}

// Does no range check and does not size the arrays; collectedPowerup has done both before calling.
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
    Store::setInt(kHudKeys[index].active, 0);
}

void PowerupsMainController::deactivateAllPowerups() {
    ensureArrays();
    for (int i = 0; i < iPowerupCount; ++i) {
        // A revived runner keeps the rest of its magnet time.
        if (i == static_cast<int>(PowerUps::Magnetism)) continue;
        // Goes through deactivatePowerup so that the HUD's key is cleared along with the status.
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
    // Before the arrays are sized the vector is empty and the answer is false; Currency, 3, also
    // falls outside its three entries.
    return i < bPowerupStatus.size() && bPowerupStatus[i];
}

void PowerupsMainController::PowerupHUDVisual(int index, float fCurrentTime, float fTotalTime) {
    // 5 s into 20 s gives 0.75. On the step that ends a kind the result is zero or slightly below,
    // because fixedUpdate writes it before testing for the end.
    Store::setFloat(kHudKeys[index].timeLeft, (fTotalTime - fCurrentTime) / fTotalTime);
}

void PowerupsMainController::fixedUpdate() {
    ensureArrays();
    const float t = now();
    const bool isFrozen = frozen();
    for (int i = 0; i < iPowerupCount; ++i) {
        const auto k = static_cast<size_t>(i);
        if (!bPowerupStatus[k]) continue;
        // Moving the start along with the clock holds the elapsed time still: started at 100 and
        // frozen at 105, after 3 s the start is 103 and the clock 108, still 5 s in.
        if (isFrozen) {
            // Frozen time does not count.
            fPowerupStartTime[k] += platform::Time::deltaTime();
            continue;
        }
        const float elapsed = t - fPowerupStartTime[k];
        PowerupHUDVisual(i, elapsed, kPowerupDuration);
        if (elapsed >= fPowerupTotalDuration[k]) deactivatePowerup(i);
    }
}

}  // namespace run
