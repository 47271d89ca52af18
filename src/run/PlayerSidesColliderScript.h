#pragma once
// The runner's sides sensor, on "PlayerSidesCollider": a solid thing its box starts to touch
// while armed makes the runner stumble (the runner decides whether the enemy catches it), and
// disarms the front sensor until the stumble re-arms both.
#include "platform/scene/Script.h"

namespace run {

class InGameScript;
class PlayerFrontColliderScript;
class ControllerScript;

class PlayerSidesColliderScript : public platform::Script {
public:
    bool bSidesColliderFlag = true;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    InGameScript* hInGameScript = nullptr;
    PlayerFrontColliderScript* hPlayerFrontColliderScript = nullptr;
    ControllerScript* hControllerScript = nullptr;

    void start() override;
    // A sensor is disarmed only while the run is over: once a revive has restored the energy
    // it reacts again (otherwise a revived runner would pass through these contacts for good).
    void update() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    bool isSidesColliderActive() const { return bSidesColliderFlag; }
    void activateSidesCollider() { bSidesColliderFlag = true; }
    void deactivateSidesCollider() { bSidesColliderFlag = false; }
};

}  // namespace run
