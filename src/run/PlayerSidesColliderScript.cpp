/*
 * Turns a side contact into a stumble, as long as the sensor is armed and the run has energy, and
 * arms the sensor again while energy is left.
 */
#include "run/PlayerSidesColliderScript.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/PlayerFrontColliderScript.h"

namespace run {

void PlayerSidesColliderScript::start() {
    bSidesColliderFlag = true;
    hInGameScript = require<InGameScript>("Player");
    hPlayerFrontColliderScript = require<PlayerFrontColliderScript>("PlayerFrontCollider");
    hControllerScript = require<ControllerScript>("Player");
}

void PlayerSidesColliderScript::update() {
    if (!bSidesColliderFlag && hInGameScript && !hInGameScript->isEnergyZero()) bSidesColliderFlag = true;
}

void PlayerSidesColliderScript::onCollisionEnter(const platform::Collision&) {
    // After the run has ended a contact must neither touch the front sensor nor start a stumble.
    if (hInGameScript && hInGameScript->isEnergyZero()) return;
    if (!bSidesColliderFlag) return;
    // Disarmed until the stumble decides: a harmless one re-arms both sensors.
    if (hPlayerFrontColliderScript) hPlayerFrontColliderScript->deactivateFrontCollider();
    // Called after the disarming, so that a stumble that re-arms the sensors has the last word.
    if (hControllerScript) hControllerScript->processStumble();
}

}  // namespace run
