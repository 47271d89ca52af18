#include "run/ControllerScript.h"

#include <cmath>
#include <string>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/CameraController.h"
#include "run/CheckPointsMain.h"
#include "run/EnemyController.h"
#include "run/InGameScript.h"
#include "run/PatchesRandomizer.h"
#include "run/PitsMainController.h"
#include "run/PlayerFrontColliderScript.h"
#include "run/PlayerSidesColliderScript.h"
#include "run/PowerupsMainController.h"
#include "run/RunFeedback.h"
#include "run/RunLayers.h"
#include "run/RunTuning.h"
#include "run/SoundManager.h"
#include "session/StatusKeys.h"

namespace run {

namespace {
// Fixed steps (0.3 s) over which the extra step onto a new piece is drawn.
constexpr int kSwitchSpreadSteps = 15;
}  // namespace
namespace key = session::key;

using platform::Input;
using platform::Key;
using platform::Store;
using platform::Vector2;
using platform::Vector3;

namespace {

float now() { return static_cast<float>(platform::Time::time()); }
float stepLength() { return platform::Time::deltaTime(); }

platform::Node* requireNode(platform::Node* n, const char* name) {
    if (!n) platform::Log::error(std::string("ControllerScript: no node \"") + name + "\"");
    return n;
}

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

// --- start-up and launch ---

void ControllerScript::start() {
    platform::Engine* engine = node()->engine();
    tPlayer = node();

    hPatchesRandomizer = require<PatchesRandomizer>(tPlayer, "Player");
    hInGameScript = require<InGameScript>(tPlayer, "Player");
    hPitsMainController = require<PitsMainController>(tPlayer, "Player");
    hCheckPointsMain = require<CheckPointsMain>(tPlayer, "Player");
    hPowerupScript = require<PowerupsMainController>(tPlayer, "Player");
    swipeLogic = require<SwipeControls>(tPlayer, "Player");

    tPlayerSidesCollider = requireNode(engine->find("PlayerSidesCollider"), "PlayerSidesCollider");
    tFrontCollider = requireNode(engine->find("PlayerFrontCollider"), "PlayerFrontCollider");
    hPlayerSidesColliderScript = require<PlayerSidesColliderScript>(tPlayerSidesCollider, "PlayerSidesCollider");
    hPlayerFrontColliderScript = require<PlayerFrontColliderScript>(tFrontCollider, "PlayerFrontCollider");
    bPlayerSidesCollider = require<platform::BoxCollider>(tPlayerSidesCollider, "PlayerSidesCollider");
    bPlayerFrontCollider = require<platform::BoxCollider>(tFrontCollider, "PlayerFrontCollider");
    hSoundManager = require<SoundManager>("SoundManager");
    hEnemyController = require<EnemyController>("Enemy");
    hCameraController = require<CameraController>("Main Camera");

    tPlayerRotation = requireNode(tPlayer->find("PlayerRotation"), "PlayerRotation");
    platform::Node* mesh =
        requireNode(tPlayer->find("PlayerRotation/PlayerMesh/Prisoner"), "PlayerRotation/PlayerMesh/Prisoner");
    aPlayer = mesh ? require<platform::ClipPlayer>(mesh, "PlayerRotation/PlayerMesh/Prisoner") : nullptr;
    tBlobShadowPlane = requireNode(tPlayer->find("BlobShadowPlane"), "BlobShadowPlane");

    if (tFrontCollider) v3BNCDefaultScale = tFrontCollider->localScale();
    if (tPlayerSidesCollider) v3BFCDefaultScale = tPlayerSidesCollider->localScale();

    bInAir = false;
    bGroundhit = false;
    bJumpFlag = false;
    bInJump = false;
    tCurrentAngle = 0;
    fCurrentUpwardVelocity = 0;
    fCurrentHeight = 0;
    fCurrentDistanceOnPath = 50;
    bDirectionQueueFlag = false;
    directionQueue = SwipeDirection::Null;
    iLanePosition = 0;
    fPitPositionX = 0;
    iDeathAnimStartTime = 0;
    fPitFallLerpValue = 0;
    fPitFallForwardSpeed = 0;
    fCurrentDistance = 0;
    fCurrentMileage = 0;
    fCurrentWalkSpeed = fStartingWalkSpeed;

    if (Store::hasKey(key::ControlsType))
        swipeControlsEnabled = Store::getInt(key::ControlsType, 0) == 1;
    else
        Store::setInt(key::ControlsType, swipeControlsEnabled ? 1 : 0);

    togglePlayerAnimation(false);
    playFootsteps(false);
}

void ControllerScript::launchGame() {
    if (hEnemyController) hEnemyController->launchEnemy();
    togglePlayerAnimation(true);
    setRunClipSpeed();
    // Up from the revive's crouch, or straight into the run.
    if (aPlayer && aPlayer->isPlaying("revive"))
        aPlayer->crossFade("run", 0.3f);
    else if (aPlayer)
        aPlayer->play("run");
    playFootsteps(true);
}

// --- fixed step ---

// The scene as the motion rules see it: the checkpoint path, the ground by line casts, the pit
// controller, and the clips, sounds and sensors of each moment.
struct ControllerScript::World {
    ControllerScript& c;

    bool forwardSpeed(float& v) const {
        if (c.fallingInPit()) {
            if (c.tPlayer->position().x > c.fPitPositionX)
                v = 0;
            else
                v = platform::Lerp(c.fPitFallForwardSpeed, 0.01f, (now() - c.fPitFallLerpValue) * 3.5f);
            return true;
        }
        if (c.energyZero()) {
            v = 0;
            return true;
        }
        return false;
    }
    bool advance(float v, Vector2& mid, Vector3& dir) const {
        const float covered = c.hPatchesRandomizer ? c.hPatchesRandomizer->getCoveredDistance() : 0.0f;
        c.advanceOnPath(v);
        if (c.hPatchesRandomizer && c.hPatchesRandomizer->getCoveredDistance() != covered) c.drawPieceSwitchSmoothly();
        mid = c.hCheckPointsMain ? c.hCheckPointsMain->getCurrentMidPoint() : c.straightMidPoint_;
        dir = c.CurrentDirection;
        return true;
    }
    void arrivedInLane() const { c.switchStrafeToSprint(); }
    // The lane point at the height the casts start from.
    Vector3 at(Vector2 p) const {
        return {p.x, c.tPlayerRotation ? c.tPlayerRotation->position().y : c.tPlayer->position().y, p.y};
    }
    bool ground(Vector2 p, float& y) const {
        const Vector3 q = at(p);
        c.bGroundhit = c.castDown(q + Vector3(0, 20, 0), q + Vector3(0, -100, 0), c.hitInfo);
        if (!c.bGroundhit || c.fallingInPit()) return false;
        y = c.hitInfo.point.y;
        return true;
    }
    float standingY() const { return c.tPlayer->position().y; }
    bool fallsOff(Vector2 p, int toward) const {
        if (c.reConfirmPitFalling(at(p), toward)) {
            // The death scene puts a falling runner "on the ground" every frame, so this
            // repeats; the track's height is the one from the first time.
            if (!c.fallingInPit()) c.fPitFallGroundY = c.fLastTrackGroundY;
            if (c.hPitsMainController) c.hPitsMainController->setPitValues();
        }
        return true;
    }
    bool inPit() const { return c.fallingInPit(); }
    void diveLanded() const { c.duckPlayer(); }
    void jumpLanded() const {
        if (!c.bDiveFlag && !c.energyZero() && c.aPlayer) c.aPlayer->crossFade("run", 0.1f);
    }
    bool airborne(float, bool) const { return true; }
    void grounded(float contactY) const {
        if (!onPitFloor(c.hitInfo)) c.fLastTrackGroundY = contactY;
    }
    void place(const Vector3& p) const { c.tPlayer->setPosition(p); }
    void moved() const { c.setShadow(); }
    void landed() const { c.playLandSound(); }
    void jumpStarts() const {
        if (!c.aPlayer) return;
        c.aPlayer->rewind("jump");
        c.aPlayer->crossFade("jump", 0.1f);
    }

    // The input step's moments.
    void duck() const { c.duckPlayer(); }
    void dive() const { c.startDive(); }
    void strafe(int d) const { c.strafePlayer(d < 0 ? StrafeDirection::left : StrafeDirection::right); }
    bool slidePlaying() const { return c.isPlayingDuck(); }
    void slideEnds() const { c.endSlide(); }
    void runAgain() const {
        if (c.aPlayer) c.aPlayer->crossFadeQueued("run", 0.5f);
    }
};

void ControllerScript::fixedUpdate() {
    if (frozen()) return;
    World world{*this};
    const int toward = bControlsEnabled ? static_cast<int>(getLeftRightInput()) : 0;
    motion::fixedStep(*this, *this, stepLength(), toward, world);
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

// --- per frame ---

void ControllerScript::update() {
    if (frozen()) return;
    if (energyZero() && DeathScene()) return;
    if (bControlsEnabled) SwipeMovementControl();
}

// --- actions ---

void ControllerScript::duckPlayer() {
    bInDuck = true;
    playFootsteps(false);
    if (aPlayer) {
        (*aPlayer)["slide"].speed = 1.4f;
        aPlayer->crossFade("slide", 0.1f);
    }
    if (tFrontCollider) tFrontCollider->setLocalScale(v3BNCDefaultScale / 2);
}

bool ControllerScript::isPlayingDuck() const {
    if (energyZero()) return false;
    return aPlayer && aPlayer->isPlaying("slide");
}

void ControllerScript::endSlide() {
    playFootsteps(true);
    if (tPlayerRotation) {
        Vector3 e = tPlayerRotation->localEulerAngles();
        tPlayerRotation->setLocalEulerAngles({e.x, e.y, 0});
    }
    if (tBlobShadowPlane) {
        Vector3 lp = tBlobShadowPlane->localPosition();
        tBlobShadowPlane->setLocalPosition({0, lp.y, lp.z});
    }
    bInDuck = false;
    if (tFrontCollider) tFrontCollider->setLocalScale(v3BNCDefaultScale);
    if (tPlayerSidesCollider) tPlayerSidesCollider->setLocalScale(v3BFCDefaultScale);
}

void ControllerScript::strafePlayer(StrafeDirection strafeDirection) {
    const char* clip = strafeDirection == StrafeDirection::left ? "left" : "right";
    if (!aPlayer) {
        if (!isInAir()) bInStrafe = true;
        return;
    }
    if (!isInAir()) {
        if (aPlayer->isPlaying(clip)) aPlayer->stop(clip);
        (*aPlayer)[clip].speed = 1.75f;
        aPlayer->crossFade(clip, 0.01f);
        bInStrafe = true;
    } else {
        (*aPlayer)[clip].speed = 2;
        aPlayer->play(clip);
        aPlayer->crossFade("glide", 0.5f);
    }
}

void ControllerScript::switchStrafeToSprint() {
    if (energyZero() || isInAir()) return;
    // A stumble has the run queued behind it: arriving back in the lane does not cut it short.
    if (aPlayer && !aPlayer->isPlaying("stumble")) aPlayer->crossFade("run", 0.1f);
    bInStrafe = false;
}

void ControllerScript::processStumble() {
    if (hCameraController) hCameraController->setCameraShakeImpulseValue(1);
    if (RunFeedback* fx = RunFeedback::of(node())) fx->stumbled();
    iLanePosition = iLastLanePosition;
    bool caught = hEnemyController && hEnemyController->processStumble();
    if (!caught) {
        playMoment("stumble", 0.05f);
        if (aPlayer) aPlayer->playQueued("run");
        if (hPlayerFrontColliderScript) hPlayerFrontColliderScript->activateFrontCollider();
        if (hPlayerSidesColliderScript) hPlayerSidesColliderScript->activateSidesCollider();
    } else if (hInGameScript) {
        hInGameScript->collidedWithObstacle();
    }
}

bool ControllerScript::DeathScene() {
    bInAir = false;
    if (tPlayerRotation) tPlayerRotation->setLocalEulerAngles({0, 0, 0});
    if (iDeathAnimStartTime == 0) {
        playFootsteps(false);
        bControlsEnabled = false;
        // A fall into a pit has its own clip where the content has one.
        if (!(fallingInPit() && playMoment("deathFall", 0.1f)) && aPlayer) aPlayer->crossFade("death", 0.1f);
        if (hEnemyController) hEnemyController->playDeathAnimation();
        Store::setInt(key::isHidePlayMenu, 1);
        iDeathAnimStartTime = static_cast<int>(platform::Time::time());
        return false;
    }
    if (platform::Time::time() - iDeathAnimStartTime < iDeathAnimEndTime) return false;
    if (hInGameScript) hInGameScript->showReviveMenu();
    return true;
}

void ControllerScript::reviveGame() {
    setColliderTrigger(Store::getInt(key::SaveCount, 0) > 0);
    bJumpFlag = false;
    bInJump = false;
    bInAir = false;
    bControlsEnabled = true;
    iDeathAnimStartTime = 0;
    // A death during a dive would otherwise keep the dive through the revive, and the first
    // jump afterwards would be a short hop ending in a slide.
    bDiveFlag = false;
    if (fallingInPit()) recoverFromPit();
    if (hEnemyController) hEnemyController->launchEnemy();
    togglePlayerAnimation(true);
    setRunClipSpeed();
    if (aPlayer) aPlayer->play("run");
    // Crouched through the countdown where the content can; the launch springs into the run.
    playMoment("revive", 0.0f);
    playFootsteps(true);
}

bool ControllerScript::playMoment(const char* clip, float fadeLength) {
    if (!aPlayer || !aPlayer->state(clip)) return false;
    aPlayer->crossFade(clip, fadeLength);
    return true;
}

void ControllerScript::startDive() {
    bDiveFlag = true;
    playMoment("dive", 0.1f);
}

// A paid revive after a pit fall would otherwise leave the runner falling (the pit state is
// never cleared, the ground stays ignored and the drain resumes), so the run would end again
// within half a second. End the pit fall and put the runner on the first ground beyond the gap.
void ControllerScript::recoverFromPit() {
    hPitsMainController->resetPitValues();

    constexpr float kProbeStep = 2.0f;
    constexpr float kProbeRange = 600.0f;
    constexpr float kLandingMargin = 5.0f;  // lands this far inside the ground, not on its lip
    Vector3 dir = Vector3(CurrentDirection.x, 0, CurrentDirection.z).normalized();
    if (dir.sqrMagnitude() == 0) dir = {1, 0, 0};
    Vector3 from = lanePoint();
    float groundY = fPitFallGroundY;
    platform::RaycastHit hit;
    float found = -1;
    for (float s = kProbeStep; s <= kProbeRange; s += kProbeStep) {
        Vector3 at = from + dir * s;
        if (castDown({at.x, groundY + 20, at.z}, {at.x, groundY - 100, at.z}, hit)) {
            found = s;
            break;
        }
    }
    if (found < 0) {
        platform::Log::warning("ControllerScript: no ground beyond the pit to revive on");
        return;
    }
    advanceOnPath(found + kLandingMargin);
    Vector3 p = lanePoint();
    if (!castDown({p.x, groundY + 20, p.z}, {p.x, groundY - 100, p.z}, hitInfo)) {
        // The path bends away from the probe line: stand at the probed ground instead.
        Vector3 at = from + dir * found;
        castDown({at.x, groundY + 20, at.z}, {at.x, groundY - 100, at.z}, hitInfo);
        p = {at.x, 0, at.z};
    }
    bGroundhit = true;
    fContactPointY = hitInfo.point.y;
    fCurrentHeight = fContactPointY + 0.6f;
    fCurrentUpwardVelocity = 0;
    bDiveFlag = false;
    tPlayer->setPosition({p.x, fCurrentHeight, p.z});
    setShadow();
}

void ControllerScript::setColliderTrigger(bool isTrigger) {
    if (bPlayerFrontCollider) bPlayerFrontCollider->setTrigger(isTrigger);
    if (bPlayerSidesCollider) bPlayerSidesCollider->setTrigger(isTrigger);
    Store::setInt(key::isPlayerTrigger, isTrigger ? 1 : 0);
}

void ControllerScript::togglePlayerAnimation(bool bValue) {
    if (aPlayer) aPlayer->setEnabled(bValue);
    if (hEnemyController) hEnemyController->toggleEnemyAnimation(bValue);
}

// --- input ---

void ControllerScript::SwipeMovementControl() {
    World world{*this};
    // 1. A request that had to wait.
    motion::takeQueued(*this, world);

    // 2. The swipe of this frame.
    const SwipeDirection d = swipeLogic ? swipeLogic->getSwipeDirection() : SwipeDirection::Null;
    if (d != SwipeDirection::Null) {
        bMouseReleased = false;
        switch (d) {
            case SwipeDirection::Duck: motion::act(*this, RunnerAction::Duck, world); break;
            case SwipeDirection::Jump: motion::act(*this, RunnerAction::Jump, world); break;
            case SwipeDirection::Right: motion::act(*this, RunnerAction::Right, world); break;
            case SwipeDirection::Left: motion::act(*this, RunnerAction::Left, world); break;
            case SwipeDirection::Null: break;
        }
    }

    // 3. Release.
    if (Input::pointerUp()) bMouseReleased = true;

    // 4. End of a slide.
    if (motion::endSlide(*this, world)) return;

    // 5. Keys: the first match acts.
    if (Input::getKeyDown(Key::W) || Input::getKeyDown(Key::Up) || Input::getKeyDown(Key::Space))
        motion::act(*this, RunnerAction::Jump, world);
    else if (Input::getKeyDown(Key::D) || Input::getKeyDown(Key::Right))
        motion::act(*this, RunnerAction::Right, world);
    else if (Input::getKeyDown(Key::A) || Input::getKeyDown(Key::Left))
        motion::act(*this, RunnerAction::Left, world);
    else if (Input::getKeyDown(Key::S) || Input::getKeyDown(Key::Down))
        motion::act(*this, RunnerAction::Duck, world);
}

float ControllerScript::getLeftRightInput() const {
    if (swipeControlsEnabled) return static_cast<float>(iLanePosition);
    float x;
    if (Input::onDevice()) {
        float o = Input::orientation() == 1 ? 1.0f : -1.0f;
        x = o * Input::acceleration().x * 4.5f;
    } else {
        // On a desktop the pointer stands in for the tilt.
        float half = static_cast<float>(Input::screenHeight()) * 0.5f;
        x = ((Input::pointerPosition().x - half) / half) * 4.5f;
    }
    return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

void ControllerScript::toggleSwipeControls(bool state) {
    swipeControlsEnabled = state;
    Store::setInt(key::ControlsType, state ? 1 : 0);
    Store::save();
}

// --- peers ---

bool ControllerScript::frozen() const { return !hInGameScript || hInGameScript->isGamePaused(); }
bool ControllerScript::energyZero() const { return hInGameScript && hInGameScript->isEnergyZero(); }
bool ControllerScript::fallingInPit() const { return hPitsMainController && hPitsMainController->isFallingInPit(); }

void ControllerScript::playFootsteps(bool on) {
    if (!hSoundManager) return;
    if (on)
        hSoundManager->playSound(CharacterSounds::Footsteps);
    else
        hSoundManager->stopSound(CharacterSounds::Footsteps);
}

void ControllerScript::playLandSound() {
    if (hSoundManager) hSoundManager->playSound(CharacterSounds::JumpLand);
    if (RunFeedback* fx = RunFeedback::of(node())) fx->landed();
}

}  // namespace run
