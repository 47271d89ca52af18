#pragma once
// A hand-built piece of the game scene for the hazard, pickup, enemy, camera and sound scripts:
// only the nodes a test asks for, so each test also shows that the scripts cope with the ones
// that are missing. The runner's motion script is present but disabled: its fields are plain
// data the tests set (in the air, speed, heading), and its stumble logic is the real one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/CameraController.h"
#include "run/ControllerScript.h"
#include "run/EnemyController.h"
#include "run/InGameScript.h"
#include "run/PitsMainController.h"
#include "run/PlayerFrontColliderScript.h"
#include "run/PlayerSidesColliderScript.h"
#include "run/PowerupsMainController.h"
#include "run/RunLayers.h"
#include "run/SoundManager.h"
#include "session/StatusKeys.h"

namespace run::test {

constexpr double kFrame60 = 1.0 / 60;

struct World {
    platform::CaptureLogSink log;
    platform::Engine engine;

    platform::Node* player = nullptr;
    InGameScript* inGame = nullptr;
    ControllerScript* controller = nullptr;
    PitsMainController* pits = nullptr;
    PowerupsMainController* powerups = nullptr;

    platform::Node* soundNode = nullptr;
    SoundManager* sound = nullptr;

    platform::Node* enemy = nullptr;
    EnemyController* enemyController = nullptr;
    platform::ClipPlayer* bear = nullptr;

    platform::Node* camera = nullptr;
    CameraController* cameraController = nullptr;
    platform::Node* playerMesh = nullptr;

    platform::Node* front = nullptr;
    platform::Node* sides = nullptr;
    platform::BoxCollider* frontBox = nullptr;
    platform::BoxCollider* sidesBox = nullptr;
    PlayerFrontColliderScript* frontScript = nullptr;
    PlayerSidesColliderScript* sidesScript = nullptr;

    World() { platform::Log::setConsoleEnabled(false); }
    ~World() { platform::Log::setConsoleEnabled(true); }

    // "Player" with the session controller, the (disabled) runner, pits and power-ups, and the
    // mesh the camera follows.
    World& withPlayer() {
        player = engine.createNode("Player");
        inGame = player->addComponent<InGameScript>();
        controller = player->addComponent<ControllerScript>();
        controller->setEnabled(false);
        pits = player->addComponent<PitsMainController>();
        powerups = player->addComponent<PowerupsMainController>();
        playerMesh = player->createChild("PlayerRotation")->createChild("PlayerMesh");
        return *this;
    }

    static std::shared_ptr<platform::AudioClip> clip(const char* name) {
        // Long enough that nothing ends by itself during a test.
        return platform::AudioClip::sine(name, 440, 30.0f, 8000);
    }

    platform::AudioSource* source(const char* name, bool loop = false) {
        auto* s = soundNode->createChild(name)->addComponent<platform::AudioSource>(clip(name));
        s->setLoop(loop);
        return s;
    }

    // "SoundManager" with one source per enumeration member and the music.
    World& withSound() {
        soundNode = engine.createNode("SoundManager");
        sound = soundNode->addComponent<SoundManager>();
        sound->asCharacterSounds = {source("Footsteps", true), source("JumpLand")};
        sound->asPowerupSounds = {source("CurrencyCollection"), source("PowerupCollection")};
        sound->asMenuSounds = {source("ButtonTap")};
        sound->asMusic = {source("Music", true)};
        sound->asEnemySounds = {source("TiresSqueal"), source("Siren", true)};
        return *this;
    }

    static std::shared_ptr<platform::AnimationClip> animation(const char* name) {
        auto c = std::make_shared<platform::AnimationClip>();
        c->name = name;
        c->wrapMode = platform::WrapMode::Loop;
        c->translations.push_back({"", {0.0f, 1.0f}, {{0, 0, 0}, {0, 0, 0}}});
        c->length = c->computeLength();
        return c;
    }

    // "Enemy" with its model "BEAR" and the three clips it plays.
    World& withEnemy() {
        enemy = engine.createNode("Enemy");
        enemyController = enemy->addComponent<EnemyController>();
        bear = enemy->createChild("BEAR")->addComponent<platform::ClipPlayer>();
        for (const char* name : {"idle4Legs", "run", "4LegsClawsAttackL"}) bear->addClip(animation(name));
        return *this;
    }

    World& withCamera(const platform::Vector3& euler = {20, 0, 0}) {
        camera = engine.createNode("Main Camera");
        camera->setLocalEulerAngles(euler);
        cameraController = camera->addComponent<CameraController>();
        return *this;
    }

    // The two sensors, solid boxes on the sensor layer, with the game's collision matrix.
    World& withSensors() {
        RunLayers::applyCollisionMatrix(engine.system<platform::PhysicsWorld>());
        front = engine.createNode("PlayerFrontCollider");
        front->setPosition({7, 5, 0});
        frontBox = front->addComponent<platform::BoxCollider>(platform::Vector3{2, 4, 8});
        frontBox->setLayer(RunLayers::kPlayerSensor);
        frontScript = front->addComponent<PlayerFrontColliderScript>();
        sides = engine.createNode("PlayerSidesCollider");
        sides->setPosition({0, 5, 0});
        sidesBox = sides->addComponent<platform::BoxCollider>(platform::Vector3{4, 4, 10});
        sidesBox->setLayer(RunLayers::kPlayerSensor);
        sidesScript = sides->addComponent<PlayerSidesColliderScript>();
        return *this;
    }

    // A solid box somewhere far away; move it onto a sensor to touch it.
    platform::Node* box(const char* name, int layer, const platform::Vector3& at = {500, 500, 500}) {
        platform::Node* n = engine.createNode(name);
        n->setPosition(at);
        n->addComponent<platform::BoxCollider>(platform::Vector3{2, 2, 2})->setLayer(layer);
        return n;
    }

    // The runner's handles, as its start-up would have found them.
    void wireRunner() {
        if (!controller) return;
        controller->tPlayer = player;
        controller->hInGameScript = inGame;
        controller->hPitsMainController = pits;
        controller->hPowerupScript = powerups;
        controller->hSoundManager = sound;
        controller->hEnemyController = enemyController;
        controller->hCameraController = cameraController;
        controller->hPlayerFrontColliderScript = frontScript;
        controller->hPlayerSidesColliderScript = sidesScript;
        controller->bPlayerFrontCollider = frontBox;
        controller->bPlayerSidesCollider = sidesBox;
    }

    // Starts every script (one frame) and lets the run go without the opening countdown.
    void startUnfrozen() {
        wireRunner();
        engine.runFrame(kFrame60);
        session::setResumeStatus(session::ResumeStatus::Idle);
        if (inGame) inGame->bGamePaused = false;
    }

    void frames(int n, double seconds = kFrame60) {
        for (int i = 0; i < n; ++i) engine.runFrame(seconds);
    }
};

}  // namespace run::test
