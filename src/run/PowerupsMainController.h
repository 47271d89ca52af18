#pragma once
// Diamonds of the run and the timed power-ups, on "Player". Each timed power-up lasts 20 s of
// unfrozen run time. The magnet widens the diamonds' catch distance and makes collected items
// fly to a point ahead of and above the runner; the shield absorbs one front hit or one pit
// fall and breaks on it; double diamonds count each caught diamond twice. Each kind's state and
// remaining time go to the HUD through its own pair of keys (the magnet's: "isPowerUp" and
// "PowerUpTime").
#include <vector>

#include "platform/scene/Script.h"

namespace platform {
class Node;
struct Vector3;
}  // namespace platform

namespace run {

class InGameScript;
class SoundManager;
class ControllerScript;

// Timed kinds come first and are indexed by their value; the last member is the diamond.
enum class PowerUps : int {
    Magnetism = 0,
    Shield = 1,
    DoubleDiamonds = 2,
    Currency = 3,
};
inline constexpr int kPowerUpsCount = 4;

class PowerupsMainController : public platform::Script {
public:
    // Raw: this node and its scripts, which go with it.
    platform::Node* tPlayer = nullptr;
    int iCurrencyUnits = 0;
    // Squared distances, despite the names: a diamond is caught when its squared distance to the
    // runner is below fMangetismRadius (200: within about 14 units; 2500, 50 units, with the magnet).
    float fMangetismRadius = 200;
    float fMagnetismDefaultRadius = 200;
    int iPowerupCount = kPowerUpsCount - 1;
    std::vector<bool> bPowerupStatus;
    std::vector<float> fPowerupStartTime;
    std::vector<float> fPowerupTotalDuration;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    InGameScript* hInGameScript = nullptr;
    SoundManager* hSoundManager = nullptr;
    ControllerScript* hControllerScript = nullptr;

    void start() override;
    void fixedUpdate() override;

    // An item of type `index` (a PowerUps value) was collected.
    // `where`: the place it was caught, for its sound (null: at the runner).
    void collectedPowerup(int index, const platform::Vector3* where = nullptr);
    void collectedPowerup(PowerUps type, const platform::Vector3* where = nullptr) {
        collectedPowerup(static_cast<int>(type), where);
    }
    void deactivatePowerup(int index);
    // Called when the revive dialog opens. Ends the timed kinds that do not outlast a death;
    // the magnet does: its clock stands still while the dialog is open, and a revived runner
    // gets the rest of its time.
    void deactivateAllPowerups();
    float getMagnetismRadius() const { return fMangetismRadius; }
    int getCurrencyUnits() const { return iCurrencyUnits; }
    void setCurrencyUnits(int units) { iCurrencyUnits = units; }
    bool isPowerupActive() const;
    // A front hit (by `obstacle`) or a pit fall (null) meets the runner: true when a shield took
    // it, which ends the shield (with its break's flash and sound).
    bool absorbHit(const platform::Node* obstacle = nullptr);
    // The obstacle a shield just took: the runner passes through the rest of it (its other
    // boxes, the sides sensor) for a moment, so it cannot hit or trip the runner again.
    bool passesThrough(const platform::Node* obstacle) const;
    // False for anything that is not a timed kind.
    bool isPowerupActive(PowerUps ePUType) const;

private:
    void activatePowerUp(int index);
    void PowerupHUDVisual(int index, float fCurrentTime, float fTotalTime);
    // The arrays sized for the timed kinds; start() does it, but items may report first.
    void ensureArrays();
    bool frozen() const;
    bool initialised_ = false;
    // Compared only, never followed: pooled track elements, which live as long as the scene.
    const platform::Node* absorbed_ = nullptr;
    float absorbedAt_ = 0;
};

}  // namespace run
