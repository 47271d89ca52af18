#pragma once
// The chasing enemy, on "Enemy" (its animated model is the child "BEAR"). It does not follow
// the path itself: every fixed step it eases toward the runner's x minus an offset, the
// runner's z and height, and copies the runner's heading. A small state machine moves the
// offset: close in (siren on) at every launch and harmless stumble, stay close for the chase
// time, fall back; on the runner's death it attacks, turns aside and stops.
#include "platform/scene/Script.h"

namespace platform {
class Node;
class ClipPlayer;
}  // namespace platform

namespace run {

class InGameScript;
class ControllerScript;
class SoundManager;

class EnemyController : public platform::Script {
public:
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    platform::Node* tEnemy = nullptr;
    platform::Node* tPlayer = nullptr;
    // 0 keeping its distance, 1 falling back, 2 closing in, 3 close, 4 attack begins,
    // 5 turning aside, 6 finished.
    int iEnemyState = 0;
    float fCosLerp = 0;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    InGameScript* hInGameScript = nullptr;
    ControllerScript* hControllerScript = nullptr;
    SoundManager* hSoundManager = nullptr;
    float fEnemyPosition = 0;
    float fEnemyPositionX = -5;
    float fEnemyPositionY = 0;
    float fStumbleStartTime = 0;
    float fChaseTime = 5;
    // Raw: the enemy mesh's clips, which go with the game scene.
    platform::ClipPlayer* aEnemyPlayer = nullptr;

    void start() override;
    void fixedUpdate() override;

    void launchEnemy();
    // True when the enemy was already close: the runner is caught.
    bool processStumble();
    void playDeathAnimation();
    void toggleEnemyAnimation(bool bValue);
    void hideEnemy() { iEnemyState = 1; }
    bool isEnemyActive() const { return iEnemyState == 2 || iEnemyState == 3; }

private:
    platform::ClipPlayer* findClipPlayer();
    void play(const char* clip);
    bool frozen() const;
};

}  // namespace run
