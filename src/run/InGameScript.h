#pragma once
// The controller of one run, on the node "Player". Every frame it polls the pause, resume and
// revive status keys, drives the runner, camera, power-ups and sound, turns the distance run
// into the score and publishes score and run currency for the HUD. It owns the run's energy and
// the frozen flag that every moving part of the run asks before it acts.
#include <limits>

#include "platform/scene/Script.h"
#include "session/StatusKeys.h"

namespace run {

class ControllerScript;
class SoundManager;
class PowerupsMainController;
class CameraController;

class InGameScript : public platform::Script {
public:
    int CurrentEnergy = 100;
    int iLevelScore = 0;
    float fPreviousDistance = 0;
    float fCurrentDistance = 0;
    float fCurrentTime = 0;
    float fPreviousTime = 0;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    ControllerScript* hControllerScript = nullptr;
    SoundManager* hSoundManager = nullptr;
    PowerupsMainController* hPowerupsMainController = nullptr;
    CameraController* hCameraController = nullptr;
    int iStartStatus = 0;
    // Mirrors of the status keys: the key is the value of record, re-read every frame.
    session::ResumeStatus iResumeStatus = session::ResumeStatus::Idle;
    session::PauseStatus iPauseStatus = session::PauseStatus::None;
    session::ReviveStatus iReviveStatus = session::ReviveStatus::None;
    float fResumeStartTime = 0;
    // Frozen until the first countdown completes; peers may ask before this script starts.
    bool bGamePaused = true;

    void start() override;
    void update() override;

    bool isGamePaused() const { return bGamePaused; }
    int getLevelScore() const { return iLevelScore; }
    // Saturates: a stored score near the limit must not wrap round.
    void incrementLevelScore(int iValue) {
        if (__builtin_add_overflow(iLevelScore, iValue, &iLevelScore))
            iLevelScore = iValue > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    int getCurrentEnergy() const { return CurrentEnergy; }
    bool isEnergyZero() const { return CurrentEnergy <= 0; }
    // No lower clamp: several hits in one frame drive the energy below 0.
    void decrementEnergy(int iValue) { CurrentEnergy -= iValue; }
    // A fatal hit: energy −100 and a strong camera shake.
    void collidedWithObstacle();
    // Called once by the death scene: publishes score and currency and offers a revive.
    void showReviveMenu();

    // One frame's steps, in the order update() runs them.
    void pauseStep();
    void resumeStep();
    void reviveStep();
    void calculateScore();

private:
    void launchAll();
    int currencyUnits() const;
};

}  // namespace run
