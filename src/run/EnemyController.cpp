/*
 * Eases the chasing enemy toward the runner on each unfrozen fixed step and runs the state number
 * that sets its distance. start() looks up the nodes and scripts once, and later code tests each
 * pointer before use, so a missing one drops only what depends on it. Calls such as launchEnemy,
 * processStumble and playDeathAnimation merely set the state, with a clip or a time; the next
 * fixedUpdate does the moving and the siren. States 2 and 1 share the counter fCosLerp, so each
 * sets it back to 0 when it ends.
 */
#include "run/EnemyController.h"

#include <cmath>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/SoundManager.h"

namespace run {

using platform::Lerp;
using platform::Vector3;

namespace {

float now() { return static_cast<float>(platform::Time::time()); }

}  // namespace

platform::ClipPlayer* EnemyController::findClipPlayer() {
    // The deeper search runs only when the first lookup fails; a missing node and a missing
    // component both end as null.
    platform::Node* bear = node()->find("BEAR");
    if (!bear) bear = node()->findDescendant("BEAR");
    return bear ? bear->getComponent<platform::ClipPlayer>() : nullptr;
}

void EnemyController::start() {
    tPlayer = node()->engine()->find("Player");
    tEnemy = node();
    aEnemyPlayer = findClipPlayer();
    if (!aEnemyPlayer) platform::Log::error("EnemyController: no clip player on \"BEAR\"");
    if (tPlayer) {
        hInGameScript = tPlayer->getComponent<InGameScript>();
        hControllerScript = tPlayer->getComponent<ControllerScript>();
    } else {
        platform::Log::error("EnemyController: no \"Player\" node to follow");
    }
    if (platform::Node* sound = node()->engine()->find("SoundManager"))
        hSoundManager = sound->getComponent<SoundManager>();
    if (!hSoundManager) platform::Log::error("EnemyController: no SoundManager on \"SoundManager\"");
}

bool EnemyController::frozen() const { return hInGameScript && hInGameScript->isGamePaused(); }

void EnemyController::play(const char* clip) {
    if (aEnemyPlayer) aEnemyPlayer->play(clip);
}

void EnemyController::launchEnemy() {
    // fStumbleStartTime is left alone here, so the chase time still counts from the last stumble,
    // or from 0 before there was one.
    iEnemyState = 2;
    play("idle4Legs");
}

bool EnemyController::processStumble() {
    if (isEnemyActive()) {
        iEnemyState = 0;
        return true;
    }
    fStumbleStartTime = now();
    iEnemyState = 2;
    return false;
}

void EnemyController::playDeathAnimation() {
    // fixedUpdate asks for the "run" clip only in states 0 to 3, so state 4 keeps this attack clip
    // from being replaced on the next step.
    play("4LegsClawsAttackL");
    iEnemyState = 4;
}

void EnemyController::toggleEnemyAnimation(bool bValue) {
    // Looks again while the pointer is null, so a call made before start() can still reach the
    // model.
    if (!aEnemyPlayer) aEnemyPlayer = findClipPlayer();
    if (aEnemyPlayer) aEnemyPlayer->setEnabled(bValue);
}

void EnemyController::fixedUpdate() {
    if (!tEnemy || !tPlayer || frozen()) return;
    const float dt = platform::Time::deltaTime();
    const Vector3 runner = tPlayer->position();
    const float heading = hControllerScript ? hControllerScript->getCurrentPlayerRotation() : 0.0f;
    const bool runnerInAir = hControllerScript && hControllerScript->isInAir();

    Vector3 p = tEnemy->position();
    // The offset is subtracted: the default -5 aims at the runner's x plus 5, while an offset of
    // 15 aims 15 below it. With dt at 0.02 the weight is 0.2, a fifth of the gap per step.
    p.x = Lerp(p.x, runner.x - fEnemyPosition, dt * 10.0f);
    // Height is held while the runner is in the air, so the enemy does not rise with a jump.
    if (!runnerInAir) p.y = Lerp(p.y, runner.y + fEnemyPositionY, dt * 8.0f);

    if (iEnemyState >= 0 && iEnemyState <= 3) {
        play("run");
        p.z = Lerp(p.z, runner.z, dt * 10.0f);
        tEnemy->setPosition(p);
        Vector3 e = tEnemy->localEulerAngles();
        e.y = -heading;
        tEnemy->setLocalEulerAngles(e);

        if (iEnemyState == 3) {
            // Close for the chase time, counted from the last stumble (the clock wraps each minute).
            if (std::fmod(now() - fStumbleStartTime, 60.0f) >= fChaseTime) iEnemyState = 1;
        } else if (iEnemyState == 2) {
            if (hSoundManager) hSoundManager->playSound(EnemySounds::Siren);
            fCosLerp += dt * 0.25f;
            // The cosine is near 1 at first, so the offset lands almost on fEnemyPositionX in the
            // first step. Counting from 0 to 1.5 at 0.25 a second takes 6 seconds, and after a
            // stumble those seconds already count toward fChaseTime.
            fEnemyPosition = Lerp(fEnemyPosition, fEnemyPositionX, std::cos(fCosLerp));
            if (fCosLerp >= 1.5f) {
                fCosLerp = 0;
                iEnemyState = 3;
            }
        } else if (iEnemyState == 1) {
            fCosLerp += dt / 10.0f;
            // Dividing by 1000 makes this a slow drift. The counter takes 7 seconds to reach 0.7;
            // with 0.02 second steps the offset covers only about 12 of the 45 units, and state 0
            // then keeps it there.
            fEnemyPosition = Lerp(fEnemyPosition, fEnemyPositionX + 45.0f, std::cos(fCosLerp) / 1000.0f);
            if (fCosLerp >= 0.7f) {
                fCosLerp = 0;
                iEnemyState = 0;
                if (hSoundManager) hSoundManager->stopSound(EnemySounds::Siren);
            }
        }
        return;
    }

    if (iEnemyState == 6) {
        tEnemy->setPosition(p);
        if (hSoundManager) hSoundManager->stopSound(EnemySounds::Siren);
    } else if (iEnemyState == 5) {
        // With a fixed step of 0.02 the weight is 1, so the offset goes straight to its target, 15
        // by default.
        fEnemyPosition = Lerp(fEnemyPosition, fEnemyPositionX + 20.0f, platform::Time::fixedDeltaTime() * 50.0f);
        p.z = Lerp(p.z, runner.z, dt * 10.0f);
        tEnemy->setPosition(p);
        const Vector3 e = tEnemy->localEulerAngles();
        const float w = dt * 10.0f;
        const Vector3 turned{Lerp(e.x, 0.0f, w), Lerp(e.y, 260.0f, w), Lerp(e.z, 0.0f, w)};
        tEnemy->setLocalEulerAngles(turned);
        if (turned.y <= 261.0f) iEnemyState = 6;
    } else if (iEnemyState == 4) {
        tEnemy->setPosition(p);
        Vector3 e = tEnemy->localEulerAngles();
        // State 4 lasts one step. It sets a yaw above the 260 that state 5 eases to, because state
        // 5 ends when the value has fallen to 261 or less.
        e.y = 350;
        tEnemy->setLocalEulerAngles(e);
        if (hSoundManager) hSoundManager->playSound(EnemySounds::TiresSqueal);
        iEnemyState = 5;
    } else {
        tEnemy->setPosition(p);
    }
}

}  // namespace run
