/*
 * Starts a pit fall on request and drains the runner's energy each unfrozen frame while the fall
 * lasts. Both steps work through the session and controller scripts looked up once in start.
 */
#include "run/PitsMainController.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"

namespace run {

void PitsMainController::start() {
    tPlayer = node()->engine()->find("Player");
    if (!tPlayer) tPlayer = node();
    bPitFallingStart = false;
    hInGameScript = tPlayer->getComponent<InGameScript>();
    if (!hInGameScript) platform::Log::error("PitsMainController: no InGameScript on \"Player\"");
    hControllerScript = tPlayer->getComponent<ControllerScript>();
    if (!hControllerScript) platform::Log::error("PitsMainController: no ControllerScript on \"Player\"");
}

int PitsMainController::drainFor(int iEnergy, float fFrameTime) {
    // The sum is cut to a whole number: energy 1000 and a frame of 0.025 s give 100 + 2.5, so 102
    // is drained.
    return static_cast<int>(static_cast<float>(iEnergy) / 10.0f + fFrameTime * 100.0f);
}

void PitsMainController::update() {
    // Without the session controller there is no energy to drain.
    if (!bPitFallingStart || !hInGameScript || hInGameScript->isGamePaused()) return;
    hInGameScript->decrementEnergy(drainFor(hInGameScript->getCurrentEnergy(), platform::Time::deltaTime()));
}

void PitsMainController::setPitValues() {
    // Set before the controller check, so the drain runs even without a controller.
    bPitFallingStart = true;
    if (!hControllerScript) return;
    // The controller gets the time and the forward speed of this moment; a second call during a
    // fall would replace both.
    hControllerScript->setPitFallLerpValue(static_cast<float>(platform::Time::time()));
    hControllerScript->setPitFallForwardSpeed(hControllerScript->getCurrentForwardSpeed());
}

}  // namespace run
