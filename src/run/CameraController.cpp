/*
 * Places and turns the main camera once per fixed step, from the runner's mesh position and the
 * controller's path rotation. start() looks up the scene peers, update() switches iCameraState to
 * 2 once the energy is gone, and fixedUpdate() turns the camera, then moves it as that state asks.
 * The shake is an offset on the position just set, so it has to come after the placement, and a
 * pending runner jump is handed over last.
 */
#include "run/CameraController.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"

namespace run {

using platform::Lerp;
using platform::Vector3;

namespace {

// "PlayerRotation/PlayerMesh" from the top of the scene, or below "Player" where the scene
// nests it there.
platform::Node* findPlayerMesh(platform::Engine& engine, platform::Node* player) {
    if (platform::Node* n = engine.find("PlayerRotation/PlayerMesh")) return n;
    if (player)
        if (platform::Node* n = player->find("PlayerRotation/PlayerMesh")) return n;
    if (platform::Node* rotation = engine.find("PlayerRotation")) return rotation->find("PlayerMesh");
    return nullptr;
}

}  // namespace

void CameraController::start() {
    platform::Engine& engine = *node()->engine();
    tCamera = node();
    tPlayer = engine.find("Player");
    tPlayerMesh = findPlayerMesh(engine, tPlayer);
    if (tPlayer) {
        hInGameScript = tPlayer->getComponent<InGameScript>();
        hControllerScript = tPlayer->getComponent<ControllerScript>();
    }
    if (!tPlayerMesh) platform::Log::error("CameraController: no \"PlayerRotation/PlayerMesh\" to follow");
    if (!hInGameScript) platform::Log::error("CameraController: no InGameScript on \"Player\"");
    if (!hControllerScript) platform::Log::error("CameraController: no ControllerScript on \"Player\"");

    // The scene's pitch and roll are remembered because fixedUpdate() rewrites all three angles;
    // the yaw is not, as it follows the path.
    const Vector3& e = tCamera->localEulerAngles();
    fCameraRotationX = e.x;
    fCameraRotationZ = e.z;
    iCameraState = 0;
    fCamShakeImpulse = 0;
}

void CameraController::update() {
    // Repeated on every update, so while the energy stays zero in an unpaused run, state 2 comes
    // back after any launchGame().
    if (hInGameScript && !hInGameScript->isGamePaused() && hInGameScript->isEnergyZero()) iCameraState = 2;
}

Vector3 CameraController::rotateAlongY(const Vector3& v, float angle) {
    const float r = angle / 57.3f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, 0, -v.x * s + v.z * c};
}

// Replaces the impulse instead of adding to it: value 1 arriving while a stronger shake is still
// at 1.5 lowers it to 1.0.
void CameraController::setCameraShakeImpulseValue(int iShakeValue) {
    switch (iShakeValue) {
        case 1: fCamShakeImpulse = 1.0f; break;
        case 2: fCamShakeImpulse = 2.0f; break;
        case 3: fCamShakeImpulse = 1.3f; break;
        case 4: fCamShakeImpulse = 1.5f; break;
        case 5: fCamShakeImpulse = 1.3f; break;
        default: break;
    }
}

void CameraController::fixedUpdate() {
    if (!tCamera) return;
    const float dt = platform::Time::deltaTime();

    // The target was set by the step before, so after a change of state the distance starts to
    // move one step later.
    fCameraDistance = Lerp(fCameraDistance, fCameraLerpValue, dt * 1.5f);
    const float a = hControllerScript ? hControllerScript->getCurrentPlayerRotation() : 0.0f;
    fCurrentCamDir = Lerp(fCurrentCamDir, 90.0f - a, dt * 4.0f);
    tCamera->setLocalEulerAngles({fCameraRotationX, fCurrentCamDir, fCameraRotationZ});
    // Points from the runner back to the camera: rotation 0 gives (-1, 0, 0), behind a runner
    // heading along +x, and 90 gives about (0, 0, -1).
    v3CamDirection = rotateAlongY({-1, 0, 0}, -a);

    if (iCameraState == 1 || iCameraState == 2) {
        fCameraLerpValue = iCameraState == 1 ? 35.0f : 60.0f;
        if (tPlayerMesh) {
            const Vector3 m = tPlayerMesh->position();
            if (iCameraState == 1) {
                Vector3 p = tCamera->position();
                // x follows without smoothing, unlike z and y. At rotation 0 and distance 35 the
                // camera stands 45 behind the mesh (-10 - 35).
                p.x = fCameraPositionX + m.x + v3CamDirection.x * fCameraDistance;
                p.z = Lerp(p.z, m.z + v3CamDirection.z * fCameraDistance, dt * 50.0f);
                p.y = Lerp(p.y, m.y + fCameraPositionY, dt * 70.0f);
                tCamera->setPosition(p);
            } else {
                Vector3 p = m + v3CamDirection * fCameraDistance;
                p.y += 30;
                tCamera->setPosition(p);
                // The angles were just reset to the running pitch, so this is a fixed share of
                // the way toward 40 degrees, not a creep.
                Vector3 e = tCamera->localEulerAngles();
                e.x = Lerp(e.x, 40.0f, dt * 25.0f);
                tCamera->setLocalEulerAngles(e);
            }
        } else if (!reportedMissing_) {
            reportedMissing_ = true;
            platform::Log::error("CameraController: launched without a mesh to follow");
        }
    }

    if (fCamShakeImpulse > 0) shakeCamera();
    if (pendingJumpSteps_ > 0) {
        tCamera->spreadDrawnJump(pendingJump_, pendingJumpSteps_);
        pendingJumpSteps_ = 0;
    }
}

void CameraController::spreadRunnerJump(const Vector3& offset, int fixedSteps) {
    pendingJump_ = offset;
    pendingJumpSteps_ = fixedSteps;
}

void CameraController::shakeCamera() {
    if (!tCamera) return;
    const float i = fCamShakeImpulse;
    if (!shakeSeeded_ && !bShakeFromRunGenerator) {
        // Its own sequence, from where the run's draws stand but without drawing from them.
        platform::Random::State state = platform::Random::global().state();
        // Changes one word of the copied state; without this the shake would repeat the very
        // numbers the run draws next.
        state[0] ^= 0x5348414Bu;
        shake_.setState(state);
        shakeSeeded_ = true;
    }
    platform::Random& random = bShakeFromRunGenerator ? platform::Random::global() : shake_;
    Vector3 p = tCamera->position();
    p.y += random.range(-i, i);
    p.z += random.range(-i, i);
    tCamera->setPosition(p);
    // A 0.02 s step keeps 92 %, so 1.0 becomes 0.92, then about 0.85. The cut below 0.01 ends a
    // decay that would otherwise only creep toward zero, and catches the negative result of a step
    // longer than 0.25 s.
    fCamShakeImpulse = i + platform::Time::deltaTime() * i * -4.0f;
    if (fCamShakeImpulse < 0.01f) fCamShakeImpulse = 0;
}

}  // namespace run
