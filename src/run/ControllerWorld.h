#pragma once
// The runner controller's world for the motion rules (RunnerMotion.h): the hooks through which
// the fixed step and the input step reach the scene. For ControllerScript's own files only.
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/PatchesRandomizer.h"
#include "run/PitsMainController.h"
#include "run/PowerupsMainController.h"
#include "run/SoundManager.h"

namespace run {

// The scene as the motion rules see it: the checkpoint path, the ground by line casts, the pit
// controller, and the clips, sounds and sensors of each moment.
struct ControllerScript::World {
    ControllerScript& c;

    bool forwardSpeed(float& v) const {
        if (c.fallingInPit()) {
            if (c.tPlayer->position().x > c.fPitPositionX)
                v = 0;
            else
                v = platform::Lerp(c.fPitFallForwardSpeed, 0.01f,
                                   (static_cast<float>(platform::Time::time()) - c.fPitFallLerpValue) * 3.5f);
            return true;
        }
        if (c.energyZero()) {
            v = 0;
            return true;
        }
        return false;
    }
    bool advance(float v, platform::Vector2& mid, platform::Vector3& dir) const {
        const float covered = c.hPatchesRandomizer ? c.hPatchesRandomizer->getCoveredDistance() : 0.0f;
        c.advanceOnPath(v);
        if (c.hPatchesRandomizer && c.hPatchesRandomizer->getCoveredDistance() != covered) c.drawPieceSwitchSmoothly();
        mid = c.hCheckPointsMain ? c.hCheckPointsMain->getCurrentMidPoint() : c.straightMidPoint_;
        dir = c.CurrentDirection;
        return true;
    }
    void arrivedInLane() const { c.switchStrafeToSprint(); }
    // The lane point at the height the casts start from.
    platform::Vector3 at(platform::Vector2 p) const {
        return {p.x, c.tPlayerRotation ? c.tPlayerRotation->position().y : c.tPlayer->position().y, p.y};
    }
    bool ground(platform::Vector2 p, float& y) const {
        const platform::Vector3 q = at(p);
        c.bGroundhit = c.castDown(q + platform::Vector3(0, 20, 0), q + platform::Vector3(0, -100, 0), c.hitInfo);
        if (!c.bGroundhit || c.fallingInPit()) return false;
        y = c.hitInfo.point.y;
        return true;
    }
    float standingY() const { return c.tPlayer->position().y; }
    bool fallsOff(platform::Vector2 p, int toward) const {
        if (c.reConfirmPitFalling(at(p), toward)) {
            // The death scene puts a falling runner "on the ground" every frame, so this
            // repeats; the track's height is the one from the first time.
            if (!c.fallingInPit()) c.fPitFallGroundY = c.fLastTrackGroundY;
            // A shield takes the fall: the runner is carried over the gap once the step is done.
            if (!c.fallingInPit() && c.hPowerupScript && c.hPowerupScript->absorbHit()) {
                c.bPitAbsorbed_ = true;
                return true;
            }
            if (!c.fallingInPit() && c.hSoundManager) c.hSoundManager->playSound(CharacterSounds::Fall);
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
    void place(const platform::Vector3& p) const { c.tPlayer->setPosition(p); }
    void moved() const { c.setShadow(); }
    void landed() const { c.playLandSound(); }
    void jumpStarts() const {
        if (c.hSoundManager) c.hSoundManager->playSound(CharacterSounds::Jump);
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

}  // namespace run
