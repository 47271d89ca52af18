#pragma once
// The runner's front sensor, on "PlayerFrontCollider": the first solid thing its box starts to
// touch while armed ends the run, and disarms the sides sensor so the same obstacle cannot
// also count as a stumble.
#include "platform/scene/Script.h"

namespace run {

class PlayerSidesColliderScript;
class InGameScript;

class PlayerFrontColliderScript : public platform::Script {
public:
    bool bFrontColliderFlag = true;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    PlayerSidesColliderScript* hPlayerSidesColliderScript = nullptr;
    InGameScript* hInGameScript = nullptr;

    void start() override;
    // A sensor is disarmed only while the run is over: once a revive has restored the energy
    // it reacts again (otherwise a revived runner would pass through these contacts for good).
    void update() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    bool isFrontColliderActive() const { return bFrontColliderFlag; }
    void activateFrontCollider() { bFrontColliderFlag = true; }
    void deactivateFrontCollider() { bFrontColliderFlag = false; }
};

}  // namespace run
