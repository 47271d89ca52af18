/*
 * Turns a touch at the runner's side into a stumble. A contact must pass three tests: the runner
 * still has energy, this sensor is armed, and a shield has not just taken the obstacle. Only then
 * is the front sensor disarmed and the stumble handed to ControllerScript. The armed flag is
 * shared with other scripts through the header's accessors.
 */
#include "run/PlayerSidesColliderScript.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Collision.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/PlayerFrontColliderScript.h"
#include "run/PowerupsMainController.h"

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

void PlayerSidesColliderScript::onCollisionEnter(const platform::Collision& collision) {
    if (hInGameScript && hInGameScript->isEnergyZero()) return;
    if (!bSidesColliderFlag) return;
    // The obstacle a shield has just taken trips nobody.
    auto* powerups = hInGameScript ? hInGameScript->node()->getComponent<PowerupsMainController>() : nullptr;
    if (powerups && powerups->passesThrough(collision.other)) return;
    // Disarmed until the stumble decides: a harmless one re-arms both sensors.
    if (hPlayerFrontColliderScript) hPlayerFrontColliderScript->deactivateFrontCollider();
    // Comes last: processStumble may re-arm the front sensor, and disarming it afterwards would
    // undo that.
    if (hControllerScript) hControllerScript->processStumble();
}

}  // namespace run
