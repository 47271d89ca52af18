#include "run/PlayerFrontColliderScript.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/InGameScript.h"
#include "run/PlayerSidesColliderScript.h"

namespace run {

namespace {

template <class T>
T* lookUp(platform::Node* self, const char* nodeName, const char* what) {
    platform::Node* n = self->engine()->find(nodeName);
    T* t = n ? n->getComponent<T>() : nullptr;
    if (!t) platform::Log::error(std::string("PlayerFrontColliderScript: no ") + what + " on \"" + nodeName + "\"");
    return t;
}

}  // namespace

void PlayerFrontColliderScript::start() {
    bFrontColliderFlag = true;
    hPlayerSidesColliderScript =
        lookUp<PlayerSidesColliderScript>(node(), "PlayerSidesCollider", "PlayerSidesColliderScript");
    hInGameScript = lookUp<InGameScript>(node(), "Player", "InGameScript");
}

void PlayerFrontColliderScript::update() {
    if (!bFrontColliderFlag && hInGameScript && !hInGameScript->isEnergyZero()) bFrontColliderFlag = true;
}

void PlayerFrontColliderScript::onCollisionEnter(const platform::Collision&) {
    if (!bFrontColliderFlag) return;
    // The same obstacle must not also count as a stumble.
    if (hPlayerSidesColliderScript) hPlayerSidesColliderScript->deactivateSidesCollider();
    if (hInGameScript) hInGameScript->collidedWithObstacle();
}

}  // namespace run
