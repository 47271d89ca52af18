#include "run/PlayerFrontColliderScript.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Collision.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/InGameScript.h"
#include "run/PlayerSidesColliderScript.h"
#include "run/PowerupsMainController.h"

namespace run {

void PlayerFrontColliderScript::start() {
    bFrontColliderFlag = true;
    hPlayerSidesColliderScript = require<PlayerSidesColliderScript>("PlayerSidesCollider");
    hInGameScript = require<InGameScript>("Player");
}

void PlayerFrontColliderScript::update() {
    // This also undoes a disarming by the sides sensor, at the next update that finds energy left.
    if (!bFrontColliderFlag && hInGameScript && !hInGameScript->isEnergyZero()) bFrontColliderFlag = true;
}

void PlayerFrontColliderScript::onCollisionEnter(const platform::Collision& collision) {
    if (!bFrontColliderFlag) return;
    // A shield takes the hit and breaks; the runner runs on through the obstacle.
    auto* powerups = hInGameScript ? hInGameScript->node()->getComponent<PowerupsMainController>() : nullptr;
    if (powerups && powerups->absorbHit(collision.other)) return;
    // The same obstacle must not also count as a stumble.
    if (hPlayerSidesColliderScript) hPlayerSidesColliderScript->deactivateSidesCollider();
    if (hInGameScript) hInGameScript->collidedWithObstacle();
}

}  // namespace run
