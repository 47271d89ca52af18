#include "run/PowerupScript.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/RunFeedback.h"

namespace run {

using platform::Lerp;
using platform::Vector3;

namespace {

float now() { return static_cast<float>(platform::Time::time()); }

constexpr float kNearSqr = 40000;  // within 200 units: the runner has come by
constexpr float kFarSqr = 90000;   // beyond 300 units: passed and left behind

}  // namespace

void PowerupScript::start() {
    // The element generator hands its pooled items the runner and its scripts (hundreds of items
    // would each search the scene and the runner's components); anything else looks them up.
    if (!tPlayer) tPlayer = node()->engine()->find("Player");
    if (!tPlayer) {
        platform::Log::error("PowerupScript: no \"Player\" node");
        return;
    }
    if (!hInGameScript) hInGameScript = tPlayer->getComponent<InGameScript>();
    if (!hPowerupsMainController) hPowerupsMainController = tPlayer->getComponent<PowerupsMainController>();
    if (!hControllerScript) hControllerScript = tPlayer->getComponent<ControllerScript>();
    if (!hPowerupsMainController) platform::Log::error("PowerupScript: no PowerupsMainController on \"Player\"");
}

void PowerupScript::initPowerupScript() {
    // A passed magnet was deactivated; placing it again makes it collectable again.
    if (!node()->activeSelf()) node()->setActive(true);
    // A collected diamond rests once hidden (see update).
    setEnabled(true);
    PUState = 0;
    bDestroyWhenFarFlag = false;
    node()->setLocalScale({1, 1, 1});
    StartTime = 0;
    v3DistanceVector = Vector3::zero();
    toggleMeshRender(true);
}

bool PowerupScript::frozen() const { return hInGameScript && hInGameScript->isGamePaused(); }

bool PowerupScript::magnetActive() const {
    return hPowerupsMainController && hPowerupsMainController->isPowerupActive(PowerUps::Magnetism);
}

void PowerupScript::hide() {
    if (powerupType == PowerUps::Currency)
        toggleMeshRender(false);
    else
        node()->setActive(false);
}

void PowerupScript::update() {
    if (!tPlayer || frozen()) return;
    const Vector3 runner = tPlayer->position();

    if (PUState != 1) {
        v3DistanceVector = node()->position() - runner;
        const float s = v3DistanceVector.sqrMagnitude();
        if (s < kNearSqr)
            bDestroyWhenFarFlag = true;
        else if (bDestroyWhenFarFlag && s > kFarSqr)
            hide();
        if (powerupType == PowerUps::Currency && hPowerupsMainController)
            fCatchRadius = hPowerupsMainController->getMagnetismRadius();
        if (s < fCatchRadius) {
            PUState = 1;
            StartTime = now();
            const Vector3 at = node()->position();
            if (hPowerupsMainController) hPowerupsMainController->collectedPowerup(powerupType, &at);
            if (RunFeedback* fx = RunFeedback::of(node())) fx->diamondCaught(node()->position());
        }
        return;
    }

    const float e = now() - StartTime;
    const bool magnet = magnetActive();
    // A collected item stays in this state until it is placed again, following the runner at its
    // final scale (a diamond only until it is hidden, below): a scale that no longer changes is
    // not written again (that would only mark the item and its children as moved, every frame).
    auto shrinkTo = [this](const Vector3& scale) {
        if (scale != node()->localScale()) node()->setLocalScale(scale);
    };
    if (magnet) {
        v3CurrencyLerpPosition = runner + Vector3{2, 5, 0};
        node()->setPosition(Lerp(node()->position(), v3CurrencyLerpPosition, e / 0.8f));
        if (e <= 0.2f)
            if (RunFeedback* fx = RunFeedback::of(node())) fx->diamondPulled(node()->position());
        shrinkTo(Lerp(node()->localScale(), {0.1f, 0.1f, 0.1f}, e / 0.8f));
    } else {
        node()->setPosition(Lerp(node()->position(), runner, e / 0.2f));
        shrinkTo(Lerp(node()->localScale(), {0.01f, 0.01f, 0.01f}, e / 0.002f));
    }
    if (e > 0.2f) {
        if (powerupType == PowerUps::Currency || magnet)
            toggleMeshRender(false);
        else
            node()->setActive(false);
        // A hidden diamond has nothing left to show until the generator places it again: both
        // its meshes are off, a box on it would lie on the pickup layer, which touches nothing
        // and no cast asks for, and the generator's "still in play" check passes over a
        // collected item wherever it is. Writing it onto the runner every frame would only mark
        // it and its children as moved (a hundred diamonds or more, every frame), so it rests
        // where it was hidden: placing it sets its position and turn anew, initPowerupScript its
        // scale, and wakes it. A magnet stays awake: its shadow still shows while it flies
        // ahead of the runner, and it is switched off when the magnet ends.
        if (powerupType == PowerUps::Currency) setEnabled(false);
    }
}

void PowerupScript::findRenderers() {
    renderersFound_ = true;
    auto rendererOf = [this](const char* childName) -> platform::MeshRenderer* {
        platform::Node* child = node()->findDescendant(childName);
        return child ? child->getComponent<platform::MeshRenderer>() : nullptr;
    };
    switch (powerupType) {
        case PowerUps::Magnetism: renderers_[0] = rendererOf("Center"); break;
        case PowerUps::Shield:
            renderers_[0] = rendererOf("Center");
            renderers_[1] = rendererOf("Bubble");
            break;
        case PowerUps::DoubleDiamonds: renderers_[0] = rendererOf("Center"); break;
        case PowerUps::Currency:
            renderers_[0] = rendererOf("A_Crystal");
            renderers_[1] = rendererOf("Shadow");
            break;
    }
}

void PowerupScript::toggleMeshRender(bool bState) {
    if (!renderersFound_) findRenderers();
    for (platform::MeshRenderer* r : renderers_)
        if (r && r->enabled() != bState) r->setEnabled(bState);
}

}  // namespace run
