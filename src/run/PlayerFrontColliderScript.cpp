/*
 * Passes a front contact on to the session as a crash, as long as the sensor is armed, and arms
 * the sensor again while there is energy left.
 */
#include "run/PlayerFrontColliderScript.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/InGameScript.h"
#include "run/PlayerSidesColliderScript.h"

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

void PlayerFrontColliderScript::onCollisionEnter(const platform::Collision&) {
    if (!bFrontColliderFlag) return;
    // The same obstacle must not also count as a stumble.
    if (hPlayerSidesColliderScript) hPlayerSidesColliderScript->deactivateSidesCollider();
    if (hInGameScript) hInGameScript->collidedWithObstacle();
}

}  // namespace run
