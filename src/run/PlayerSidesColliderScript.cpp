#include "run/PlayerSidesColliderScript.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/PlayerFrontColliderScript.h"

namespace run {

namespace {

template <class T>
T* lookUp(platform::Node* self, const char* nodeName, const char* what) {
    platform::Node* n = self->engine()->find(nodeName);
    T* t = n ? n->getComponent<T>() : nullptr;
    if (!t) platform::Log::error(std::string("PlayerSidesColliderScript: no ") + what + " on \"" + nodeName + "\"");
    return t;
}

}  // namespace

void PlayerSidesColliderScript::start() {
    bSidesColliderFlag = true;
    hInGameScript = lookUp<InGameScript>(node(), "Player", "InGameScript");
    hPlayerFrontColliderScript =
        lookUp<PlayerFrontColliderScript>(node(), "PlayerFrontCollider", "PlayerFrontColliderScript");
    hControllerScript = lookUp<ControllerScript>(node(), "Player", "ControllerScript");
}

void PlayerSidesColliderScript::update() {
    if (!bSidesColliderFlag && hInGameScript && !hInGameScript->isEnergyZero()) bSidesColliderFlag = true;
}

void PlayerSidesColliderScript::onCollisionEnter(const platform::Collision&) {
    if (hInGameScript && hInGameScript->isEnergyZero()) return;
    if (!bSidesColliderFlag) return;
    // Disarmed until the stumble decides: a harmless one re-arms both sensors.
    if (hPlayerFrontColliderScript) hPlayerFrontColliderScript->deactivateFrontCollider();
    if (hControllerScript) hControllerScript->processStumble();
}

}  // namespace run
