// The runner controller's actions as they show: the slide, the lane changes, the stumble, a
// dive, the moments that only content with the clip has, and the animation's freeze.
#include "platform/anim/ClipPlayer.h"
#include "platform/scene/Node.h"
#include "run/CameraController.h"
#include "run/ControllerScript.h"
#include "run/EnemyController.h"
#include "run/InGameScript.h"
#include "run/PlayerFrontColliderScript.h"
#include "run/PlayerSidesColliderScript.h"
#include "run/RunFeedback.h"
#include "run/RunTallyKeeper.h"
#include "run/SoundManager.h"

namespace run {

using platform::Vector3;

// The front sensor stays at half scale and the footsteps stay off until endSlide() restores them.
// The flag and the scale change even without a clip player.
void ControllerScript::duckPlayer() {
    bInDuck = true;
    if (hSoundManager) hSoundManager->playSound(CharacterSounds::Slide);
    playFootsteps(false);
    if (aPlayer) {
        (*aPlayer)["slide"].speed = 1.4f;
        aPlayer->crossFade("slide", 0.1f);
    }
    if (tFrontCollider) tFrontCollider->setLocalScale(v3BNCDefaultScale / 2);
}

bool ControllerScript::isPlayingDuck() const {
    // Asks the clip and not bInDuck, so without a clip player this is false even while bInDuck is
    // set.
    if (energyZero()) return false;
    return aPlayer && aPlayer->isPlaying("slide");
}

// Writes the default values instead of undoing single changes, so the sides' sensor gets its scale
// back too, although duckPlayer() leaves it alone. Only the roll and the shadow's sideways offset
// are zeroed; the other components are kept.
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
        // Stopped first so that a second change to the same side starts the clip anew.
        if (aPlayer->isPlaying(clip)) aPlayer->stop(clip);
        (*aPlayer)[clip].speed = 1.75f;
        aPlayer->crossFade(clip, 0.01f);
        bInStrafe = true;
    } else {
        (*aPlayer)[clip].speed = 2;
        // In the air the clip gives way to the glide over 0.5 s, and bInStrafe is left alone, as
        // switchStrafeToSprint() would not clear it before landing.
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
    if (RunTallyKeeper* tally = RunTallyKeeper::of(node())) tally->stumbled();
    iLanePosition = iLastLanePosition;
    // Without an enemy the runner is never caught. When caught, the stumble clip, its sound and
    // the sensors' activation are skipped and the hit goes to the game script; the shake, the
    // tally and the return to the last lane apply in both cases.
    bool caught = hEnemyController && hEnemyController->processStumble();
    if (!caught) {
        playMoment("stumble", 0.05f);
        if (hSoundManager) hSoundManager->playSound(CharacterSounds::Stumble);
        if (aPlayer) aPlayer->playQueued("run");
        if (hPlayerFrontColliderScript) hPlayerFrontColliderScript->activateFrontCollider();
        if (hPlayerSidesColliderScript) hPlayerSidesColliderScript->activateSidesCollider();
    } else if (hInGameScript) {
        hInGameScript->collidedWithObstacle();
    }
}

bool ControllerScript::playMoment(const char* clip, float fadeLength) {
    // False tells the caller that the content lacks the clip and nothing was changed: DeathScene()
    // then falls back from "deathFall" to "death".
    if (!aPlayer || !aPlayer->state(clip)) return false;
    aPlayer->crossFade(clip, fadeLength);
    return true;
}

void ControllerScript::startDive() {
    // Set whether or not the content has the clip, so the dive itself does not depend on the
    // animation.
    bDiveFlag = true;
    playMoment("dive", 0.1f);
}

void ControllerScript::togglePlayerAnimation(bool bValue) {
    if (aPlayer) aPlayer->setEnabled(bValue);
    if (hEnemyController) hEnemyController->toggleEnemyAnimation(bValue);
}

}  // namespace run
