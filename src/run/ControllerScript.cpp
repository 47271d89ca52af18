// The runner controller's start-up, launch, per-frame step and peers. Its fixed step is in
// ControllerMotion.cpp, its actions' clips in ControllerActions.cpp, the death scene and the
// revive in ControllerDeath.cpp, the input step in ControllerInput.cpp.
#include "run/ControllerScript.h"

#include <string>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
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
#include "run/SoundManager.h"
#include "session/StatusKeys.h"

namespace run {

namespace key = session::key;

using platform::Store;

namespace {

// Logs a missing node and still hands back the null, so start-up carries on; code that uses the
// result has to check it, as setShadow does for the sensors and the shadow.
platform::Node* requireNode(platform::Node* n, const char* name) {
    if (!n) platform::Log::error(std::string("ControllerScript: no node \"") + name + "\"");
    return n;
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

    // The two sensors are looked up through the engine rather than under the player; setShadow
    // carries them along by setting their positions from the runner's.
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
    // Stays null when the mesh node is missing; launchGame, setRunClipSpeed and the World hooks
    // test it before they touch a clip.
    aPlayer = mesh ? require<platform::ClipPlayer>(mesh, "PlayerRotation/PlayerMesh/Prisoner") : nullptr;
    tBlobShadowPlane = requireNode(tPlayer->find("BlobShadowPlane"), "BlobShadowPlane");

    // Mind the pairing: v3BNCDefaultScale holds the front sensor's scale, v3BFCDefaultScale the
    // sides sensor's.
    if (tFrontCollider) v3BNCDefaultScale = tFrontCollider->localScale();
    if (tPlayerSidesCollider) v3BFCDefaultScale = tPlayerSidesCollider->localScale();

    bInAir = false;
    bGroundhit = false;
    bJumpFlag = false;
    bInJump = false;
    tCurrentAngle = 0;
    fCurrentUpwardVelocity = 0;
    fCurrentHeight = 0;
    // The path starts at 50, not 0, and the first fixed step derives the distance from it. With no
    // checkpoint path and no covered distance, a step of 1 gives 51, a mileage of 51 / 12 = 4.25.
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

    // A stored choice beats the field's default, and only the value 1 means swipe. With nothing
    // stored, the default itself is written, so the key exists from then on.
    if (Store::hasKey(key::ControlsType))
        swipeControlsEnabled = Store::getInt(key::ControlsType, 0) == 1;
    else
        Store::setInt(key::ControlsType, swipeControlsEnabled ? 1 : 0);

    // The runner stands without animation or footsteps until launchGame turns both on.
    togglePlayerAnimation(false);
    playFootsteps(false);
}

void ControllerScript::launchGame() {
    if (hEnemyController) hEnemyController->launchEnemy();
    togglePlayerAnimation(true);
    // At the starting walk speed the ratio is 1, so the clip runs at 1 / 1.1, about 0.91, inside
    // the clamp of 0.8 to 1.2.
    setRunClipSpeed();
    // Up from the revive's crouch, or straight into the run.
    if (aPlayer && aPlayer->isPlaying("revive"))
        aPlayer->crossFade("run", 0.3f);
    else if (aPlayer)
        aPlayer->play("run");
    playFootsteps(true);
}

// --- per frame ---

void ControllerScript::update() {
    // A missing InGameScript counts as frozen too, so neither update nor fixedUpdate does anything
    // without it.
    if (frozen()) return;
    // DeathScene runs only at zero energy, once per frame. While it returns false, input is still
    // read below; once it returns true, the frame ends here.
    if (energyZero() && DeathScene()) return;
    // The same flag zeroes the lane direction in fixedUpdate. Queued requests are taken inside
    // this call, so they wait while controls are off.
    if (bControlsEnabled) SwipeMovementControl();
}

// --- peers ---

bool ControllerScript::frozen() const { return !hInGameScript || hInGameScript->isGamePaused(); }
bool ControllerScript::energyZero() const { return hInGameScript && hInGameScript->isEnergyZero(); }
// With no pit controller this is false, so the World hooks treat the runner as on the track.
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
    // Independent of the sound manager: the landing feedback still comes when there is no sound.
    if (RunFeedback* fx = RunFeedback::of(node())) fx->landed();
}

}  // namespace run
