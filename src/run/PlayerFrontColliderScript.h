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
    PlayerSidesColliderScript* hPlayerSidesColliderScript = nullptr;
    InGameScript* hInGameScript = nullptr;

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    bool isFrontColliderActive() const { return bFrontColliderFlag; }
    void activateFrontCollider() { bFrontColliderFlag = true; }
    void deactivateFrontCollider() { bFrontColliderFlag = false; }
};

}  // namespace run
