#pragma once
// Moves the runner, on the node "Player". Once per fixed step: forward speed, distance along
// the current patch, heading, lane, ground by a downward line cast, shadow and the two collision
// sensors. Also the runner's actions (jump, dive, slide, lane-change clips, stumble, pit fall,
// death scene, revive) and, once per frame, the swipe and key input step.
//
// The rules of motion are in RunnerMotion.h, shared with the bot's forecast; this class is their
// world. Its parts: ControllerScript.cpp (start-up, launch, peers), ControllerMotion.cpp (the
// fixed step), ControllerActions.cpp (the actions' clips), ControllerDeath.cpp (death scene and
// revive), ControllerInput.cpp (the input step).
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Script.h"
#include "run/RunTuning.h"
#include "run/RunnerMotion.h"
#include "run/SwipeControls.h"

namespace platform {
class Node;
class ClipPlayer;
class BoxCollider;
}  // namespace platform

namespace run {

class PatchesRandomizer;
class CheckPointsMain;
class InGameScript;
class PitsMainController;
class SoundManager;
class CameraController;
class PowerupsMainController;
class EnemyController;
class PlayerFrontColliderScript;
class PlayerSidesColliderScript;

// Lane-change directions; the member names are also the runner's lane-change clip names.
enum class StrafeDirection : int { left = 0, right = 1 };

// The motion state and its numbers (fCurrentWalkSpeed, bInAir, iLanePosition, fJumpPush, ...)
// are the RunnerMotion and RunnerTuning it is made of: the rules in RunnerMotion.h move them.
class ControllerScript : public platform::Script, public RunnerMotion, public RunnerTuning {
public:
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    platform::Node* tPlayer = nullptr;
    platform::Node* tPlayerRotation = nullptr;
    platform::ClipPlayer* aPlayer = nullptr;
    platform::Node* tPlayerSidesCollider = nullptr;
    platform::Node* tFrontCollider = nullptr;
    platform::Vector3 v3BNCDefaultScale{1, 1, 1};
    platform::Vector3 v3BFCDefaultScale{1, 1, 1};
    float tCurrentAngle = 0;
    bool bInStrafe = false;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    platform::Node* tBlobShadowPlane = nullptr;
    platform::Vector3 CurrentDirection{1, 0, 0};
    PatchesRandomizer* hPatchesRandomizer = nullptr;
    CheckPointsMain* hCheckPointsMain = nullptr;
    InGameScript* hInGameScript = nullptr;
    PitsMainController* hPitsMainController = nullptr;
    SoundManager* hSoundManager = nullptr;
    CameraController* hCameraController = nullptr;
    PowerupsMainController* hPowerupScript = nullptr;
    EnemyController* hEnemyController = nullptr;
    PlayerFrontColliderScript* hPlayerFrontColliderScript = nullptr;
    PlayerSidesColliderScript* hPlayerSidesColliderScript = nullptr;
    platform::BoxCollider* bPlayerFrontCollider = nullptr;
    platform::BoxCollider* bPlayerSidesCollider = nullptr;
    platform::RaycastHit hitInfo;
    bool bGroundhit = false;
    float fCurrentDistance = 0;
    float fCurrentMileage = 0;
    float fPitPositionX = 0;
    float fPitFallLerpValue = 0;
    float fPitFallForwardSpeed = 0;
    int iDeathAnimStartTime = 0;
    int iDeathAnimEndTime = 3;
    SwipeControls* swipeLogic = nullptr;
    bool bMouseReleased = true;
    bool bControlsEnabled = true;
    float fCurrentDistanceOnPath = 50;
    bool swipeControlsEnabled = true;
    // Ground height under the runner when its latest pit fall began: a revive after a pit fall
    // puts the runner back on the track beyond the gap at about this height.
    float fPitFallGroundY = 0;
    // Height of the last track ground the runner stood on (a pit's floor does not count): a pit
    // fall that starts on a pit's floor is revived at the track's height, not the floor's.
    float fLastTrackGroundY = 0;

    void start() override;
    void fixedUpdate() override;
    void update() override;

    // --- run ---
    void launchGame();
    float getCurrentMileage() const { return fCurrentMileage; }
    float getCurrentForwardSpeed() const { return fCurrentForwardSpeed; }
    int getCurrentLane() const { return iLanePosition; }
    float getCurrentPlayerRotation() const { return tCurrentAngle; }
    float getCurrentWalkSpeed() const { return fCurrentWalkSpeed; }
    void setCurrentDistanceOnPath(float value) { fCurrentDistanceOnPath = value; }
    void setPitFallLerpValue(float value) { fPitFallLerpValue = value; }
    void setPitFallForwardSpeed(float value) { fPitFallForwardSpeed = value; }

    // --- actions ---
    void duckPlayer();
    bool isPlayingDuck() const;
    void strafePlayer(StrafeDirection strafeDirection);
    void switchStrafeToSprint();
    void processStumble();
    // True once the death scene has handed over to the revive offer.
    bool DeathScene();
    void reviveGame();
    void setColliderTrigger(bool isTrigger);
    void togglePlayerAnimation(bool bValue);

    // --- input ---
    void SwipeMovementControl();
    float getLeftRightInput() const;
    void toggleSwipeControls(bool state);
    bool isSwipeControlEnabled() const { return swipeControlsEnabled; }

    // --- fixed-step parts ---
    void setShadow();
    bool reConfirmPitFalling(const platform::Vector3& v3TargetPosition, int iStrafeDirection);

private:
    // The scene as the motion rules see it (RunnerMotion.h).
    struct World;
    bool frozen() const;
    bool energyZero() const;
    bool fallingInPit() const;
    void setRunClipSpeed();
    void playFootsteps(bool on);
    void playLandSound();
    bool castDown(const platform::Vector3& from, const platform::Vector3& to, platform::RaycastHit& hit);
    static bool onPitFloor(const platform::RaycastHit& hit);
    // Advances along the path (or along world +x when there is no checkpoint path).
    void advanceOnPath(float step);
    void drawPieceSwitchSmoothly();
    platform::Vector3 lanePoint() const;
    void recoverFromPit();
    // A shield took a pit fall in this fixed step.
    bool bPitAbsorbed_ = false;
    void endSlide();
    // Moments that only content with the clip shows (a stumble, a dive, a pit death, a revive):
    // cross-fades to it when the runner's mesh has it, and says whether it did.
    bool playMoment(const char* clip, float fadeLength);
    void startDive();
    // The path when no checkpoint path is present: a straight centre line along world +x.
    platform::Vector2 straightMidPoint_;
};

}  // namespace run
