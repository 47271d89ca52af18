#pragma once
// The main camera's follow, on "Main Camera". Every fixed step (frozen run or not) it turns to
// look along the path, keeps behind and above the runner's mesh with a smoothing of its own per
// axis, takes a higher, steeper view once the runner is dead, and adds a decaying random shake
// after hits (drawn from the engine's seeded generator, so runs replay).
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace run {

class InGameScript;
class ControllerScript;

class CameraController : public platform::Script {
public:
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    platform::Node* tPlayer = nullptr;
    platform::Node* tCamera = nullptr;
    platform::Node* tPlayerMesh = nullptr;
    InGameScript* hInGameScript = nullptr;
    ControllerScript* hControllerScript = nullptr;
    float fCameraLerpValue = 35;
    float fCameraDistance = 30;
    platform::Vector3 v3CamDirection{-1, 0, 0};
    float fCurrentCamDir = 90;
    float fCameraRotationX = 0;
    float fCameraRotationZ = 0;
    float fCameraPositionY = 35;
    float fCameraPositionX = -10;
    // 0 before the first launch, 1 following the runner, 2 runner dead.
    int iCameraState = 0;
    float fCamShakeImpulse = 0;
    // Classic mode: the shake draws from the run's generator, as the game first shipped, so a
    // seeded run with a hit in it lays the same track as it did then.
    bool bShakeFromRunGenerator = false;

    void start() override;
    void update() override;
    void fixedUpdate() override;

    void launchGame() { iCameraState = 1; }
    // 1 → 1.0, 2 → 2.0, 3 → 1.3, 4 → 1.5, 5 → 1.3; any other value leaves the shake as it is.
    void setCameraShakeImpulseValue(int iShakeValue);
    void shakeCamera();
    // The runner was carried an extra step that is drawn spread over `fixedSteps` steps: the
    // camera, which takes it up at its next step, draws it the same way.
    void spreadRunnerJump(const platform::Vector3& offset, int fixedSteps);

    // v turned about the vertical axis by `angle` degrees (57.3 degrees to the radian); y dropped.
    static platform::Vector3 rotateAlongY(const platform::Vector3& v, float angle);

private:
    platform::Vector3 pendingJump_{};
    int pendingJumpSteps_ = 0;
    bool reportedMissing_ = false;
    // The shake's own draws: from the engine's generator they moved every later track piece and
    // element, so a run with a stumble in it laid a different track from the same seed.
    platform::Random shake_;
    bool shakeSeeded_ = false;
};

}  // namespace run
