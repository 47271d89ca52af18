// The runner controller's fixed step: the motion rules over the scene (ControllerWorld.h), the
// path, the ground casts, the shadow and the sensors that follow the runner.
#include <cmath>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/CameraController.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/ControllerWorld.h"
#include "run/PatchesRandomizer.h"
#include "run/RunLayers.h"

namespace run {

using platform::Vector2;
using platform::Vector3;

namespace {

// Fixed steps (0.3 s) over which the extra step onto a new piece is drawn.
constexpr int kSwitchSpreadSteps = 15;

float stepLength() { return platform::Time::deltaTime(); }

// The rotation that turns +y onto `normal` along the shortest arc.
platform::Quaternion upTo(const Vector3& normal) {
    Vector3 n = normal.normalized();
    float d = platform::clamp(Vector3::dot(Vector3::up(), n), -1.0f, 1.0f);
    Vector3 axis = Vector3::cross(Vector3::up(), n);
    if (axis.magnitude() < 1e-6f)
        return d > 0 ? platform::Quaternion::identity() : platform::Quaternion::angleAxis(180, Vector3::right());
    return platform::Quaternion::angleAxis(std::acos(d) * platform::kRad2Deg, axis);
}

}  // namespace

void ControllerScript::fixedUpdate() {
    if (frozen()) return;
    World world{*this};
    const int toward = bControlsEnabled ? static_cast<int>(getLeftRightInput()) : 0;
    motion::fixedStep(*this, *this, stepLength(), toward, world);
    if (bPitAbsorbed_) {
        // The shield broke on the edge of a gap: on to the first ground beyond it, running.
        bPitAbsorbed_ = false;
        recoverFromPit();
        bInAir = false;
        bInJump = false;
        bJumpFlag = false;
    }
    setRunClipSpeed();
}

// Onto a new piece the runner is carried one extra step (the step counts twice on the step of a
// switch). That is the run's rule and stays; what is drawn spreads it over a moment, so the eye
// sees an even stride instead of a hop at every piece.
void ControllerScript::drawPieceSwitchSmoothly() {
    if (!hCheckPointsMain) return;
    Vector3 along = hCheckPointsMain->getCurrentDirection();
    along.y = 0;
    const Vector3 extra = along.normalized() * fCurrentForwardSpeed;
    tPlayer->spreadDrawnJump(extra, kSwitchSpreadSteps);
    if (hCameraController) hCameraController->spreadRunnerJump(extra, kSwitchSpreadSteps);
}

void ControllerScript::advanceOnPath(float step) {
    if (hCheckPointsMain) {
        fCurrentDistanceOnPath = hCheckPointsMain->SetNextMidPointandRotation(fCurrentDistanceOnPath, step);
    } else {
        // No checkpoint path: a straight centre line along world +x through the origin.
        fCurrentDistanceOnPath += step;
        straightMidPoint_ = {fCurrentDistanceOnPath, 0};
    }
    fCurrentDistance = fCurrentDistanceOnPath + (hPatchesRandomizer ? hPatchesRandomizer->getCoveredDistance() : 0.0f);
    fCurrentMileage = fCurrentDistance / 12;

    tCurrentAngle = hCheckPointsMain ? hCheckPointsMain->getCurrentAngle() : 0.0f;
    if (tPlayerRotation) {
        Vector3 e = tPlayerRotation->localEulerAngles();
        tPlayerRotation->setLocalEulerAngles({e.x, -tCurrentAngle, e.z});
    }
    CurrentDirection = hCheckPointsMain ? hCheckPointsMain->getCurrentDirection() : Vector3(1, 0, 0);
}

Vector3 ControllerScript::lanePoint() const {
    const Vector2 m = hCheckPointsMain ? hCheckPointsMain->getCurrentMidPoint() : straightMidPoint_;
    const Vector2 q = motion::besidePath(m, CurrentDirection, fHorizontalDistance);
    return {q.x, 0, q.y};
}

bool ControllerScript::reConfirmPitFalling(const Vector3& v3TargetPosition, int iStrafeDirection) {
    // The side offset is along world z, not along the path's normal.
    float s = iStrafeDirection < 0 ? -5.0f : 5.0f;
    platform::RaycastHit hit;
    return !castDown(v3TargetPosition + Vector3(1, 20, s), v3TargetPosition + Vector3(0, -100, s), hit);
}

bool ControllerScript::onPitFloor(const platform::RaycastHit& hit) {
    const platform::Node* parent = hit.node ? hit.node->parent() : nullptr;
    return parent && parent->name() == RunLayers::kPitFloorGroup;
}

bool ControllerScript::castDown(const Vector3& from, const Vector3& to, platform::RaycastHit& hit) {
    hit = {};
    return node()->engine()->system<platform::PhysicsWorld>().lineCast(from, to, hit, RunLayers::kGroundMask);
}

void ControllerScript::setShadow() {
    Vector3 pos = tPlayer->position();
    Vector3 euler;
    if (tBlobShadowPlane) {
        if (hitInfo.normal.sqrMagnitude() > 0) tBlobShadowPlane->setRotation(upTo(hitInfo.normal));
        Vector3 sp = tBlobShadowPlane->position();
        tBlobShadowPlane->setPosition({sp.x, fContactPointY + 0.7f, sp.z});
        Vector3 e = tBlobShadowPlane->localEulerAngles();
        float yaw = tPlayerRotation ? tPlayerRotation->localEulerAngles().y : 0.0f;
        tBlobShadowPlane->setLocalEulerAngles({e.x, yaw, e.z});
        euler = tBlobShadowPlane->localEulerAngles();
    }
    if (tPlayerSidesCollider) {
        tPlayerSidesCollider->setPosition(pos + Vector3(0, 5, 0));
        tPlayerSidesCollider->setLocalEulerAngles(euler);
    }
    if (tFrontCollider) {
        // World offsets: the track runs along +x, so the front sensor sits 7 units ahead.
        tFrontCollider->setPosition(pos + Vector3(7, 5, 0));
        tFrontCollider->setLocalEulerAngles(euler);
    }
}

void ControllerScript::setRunClipSpeed() {
    if (aPlayer) (*aPlayer)["run"].speed = platform::clamp((fCurrentWalkSpeed / fStartingWalkSpeed) / 1.1f, 0.8f, 1.2f);
}

}  // namespace run
