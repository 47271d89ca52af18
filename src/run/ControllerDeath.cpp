// The runner controller's death scene, its revive (a pit fall's included) and the sensors'
// pass-through switch that guards a revived runner.
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/ControllerScript.h"
#include "run/EnemyController.h"
#include "run/InGameScript.h"
#include "run/PitsMainController.h"
#include "run/SoundManager.h"
#include "session/StatusKeys.h"

namespace run {

namespace key = session::key;

using platform::Store;
using platform::Vector3;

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
    if (hSoundManager) hSoundManager->playSound(CharacterSounds::Revive);
    playFootsteps(true);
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

}  // namespace run
