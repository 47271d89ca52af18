// The game scene "GameScene": the runner with its scripts, the sensors, the chaser, the sound
// manager, the camera and light, the pool of track pieces and the element templates. Content
// comes from the generated glTF files; the builder sets what an editor would set.
#include <string>
#include <vector>

#include "frontend/OutfitScripts.h"
#include "game/BestMarker.h"
#include "game/GameContent.h"
#include "game/Ghost.h"
#include "game/ReplayMenu.h"
#include "game/RunRecords.h"
#include "game/Scenes.h"
#include "game/Trace.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/assets/Model.h"
#include "platform/assets/NodeExtras.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Engine.h"
#include "run/CameraController.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/ElementsGenerator.h"
#include "run/EnemyController.h"
#include "run/InGameScript.h"
#include "run/ObstacleScript.h"
#include "run/PatchCheckpoints.h"
#include "run/PatchManager.h"
#include "run/PatchesRandomizer.h"
#include "run/PitsMainController.h"
#include "run/PlayerController.h"
#include "run/PlayerFrontColliderScript.h"
#include "run/PlayerSidesColliderScript.h"
#include "run/PowerupScript.h"
#include "run/PowerupsMainController.h"
#include "run/RunFeedback.h"
#include "run/RunLayers.h"
#include "run/RunTallyKeeper.h"
#include "run/RunTuning.h"
#include "run/SirenRotate.h"
#include "run/SoundManager.h"
#include "run/SwipeControls.h"
#include "session/Classic.h"

namespace game {
namespace {

using platform::Node;
using platform::Vector3;

// Runner sensor boxes. The front box covers -1 to 11 above the runner's root (0.6 above the
// ground), so -0.4 to 11.6 above the ground, and shrinks to 2.6 to 8.6 while sliding: a window
// of 3 units for the bars to sit in, wide enough for a margin on every slope of the track. The
// sides box is as wide as a body and about as tall as a sliding one (3.1 to 8.1), so a bar slid
// under touches neither.
const Vector3 kFrontSensorSize{6, 12, 6};
const Vector3 kSidesSensorSize{8, 5, 8};
// Where the bear runs in the "Enemy" node, along its x (the track's direction).
constexpr float kBearBehind = -25;

Node* instantiate(platform::Engine& engine, const std::string& file, Node* parent) {
    auto model = GameContent::model(file);
    if (!model) return nullptr;
    return model->instantiate(engine, parent);
}

std::shared_ptr<platform::Mesh> shadowDisc(float radius) {
    auto m = std::make_shared<platform::Mesh>();
    m->name = "BlobShadow";
    const int sides = 16;
    m->positions.push_back({0, 0, 0});
    m->normals.push_back({0, 1, 0});
    m->colors.push_back({0, 0, 0, 0.45f});
    for (int i = 0; i < sides; ++i) {
        float a = 2 * platform::kPi * i / sides;
        m->positions.push_back({std::cos(a) * radius, 0, std::sin(a) * radius});
        m->normals.push_back({0, 1, 0});
        m->colors.push_back({0, 0, 0, 0.0f});
    }
    for (uint32_t i = 0; i < sides; ++i) m->indices.insert(m->indices.end(), {0, 1 + (i + 1) % sides, 1 + i});
    m->ensureSubMesh();
    m->recalculateBounds();
    return m;
}

void addSensor(platform::Engine& engine, const char* name, const Vector3& size) {
    Node* n = engine.createNode(name);
    n->setPosition({57, 5.6f, 0});
    auto* box = n->addComponent<platform::BoxCollider>(size);
    box->setLayer(run::RunLayers::kPlayerSensor);
}

// Templates for the element generator: each call makes one pool instance.
run::ElementTemplate obstacleTemplate(platform::Engine& engine, const std::string& file) {
    return [&engine, file](Node* parent) -> Node* {
        Node* n = instantiate(engine, file, parent);
        if (!n) return nullptr;
        auto* extras = n->getComponent<platform::NodeExtras>();
        auto type = static_cast<run::ElementType>(extras ? extras->data["obstacleAreaType"].asInt(0) : 0);
        int frequency = extras ? extras->data["frequency"].asInt(1) : 1;
        n->addComponent<run::ObstacleScript>(type, frequency);
        return n;
    };
}

run::ElementTemplate pickupTemplate(platform::Engine& engine, const std::string& file) {
    return [&engine, file](Node* parent) -> Node* {
        Node* n = instantiate(engine, file, parent);
        if (!n) return nullptr;
        auto* extras = n->getComponent<platform::NodeExtras>();
        const std::string type = extras ? extras->data["powerupType"].asString("Currency") : "Currency";
        int frequency = extras ? extras->data["frequency"].asInt(1) : 1;
        run::PowerUps kind = run::PowerUps::Currency;
        if (type == "Magnetism") kind = run::PowerUps::Magnetism;
        if (type == "Shield") kind = run::PowerUps::Shield;
        if (type == "DoubleDiamonds") kind = run::PowerUps::DoubleDiamonds;
        n->addComponent<run::PowerupScript>(kind, frequency);
        return n;
    };
}

// Sideways distance from the camera at which a sound is fully on one side: two lanes.
constexpr float kSoundSpread = 2 * run::RunTuning::kLaneSpacing;

platform::AudioSource* audio(Node* on, const char* file, bool loop, float volume = 1.0f) {
    auto* s = on->addComponent<platform::AudioSource>(GameContent::sound(file));
    s->setLoop(loop);
    s->setVolume(volume);
    return s;
}

void traceRun(platform::Engine& engine, std::string& out) {
    Node* player = engine.find("Player");
    auto* session = player ? player->getComponent<run::InGameScript>() : nullptr;
    auto* runner = player ? player->getComponent<run::ControllerScript>() : nullptr;
    if (!session || !runner) return;
    auto* pits = player->getComponent<run::PitsMainController>();
    auto* powerups = player->getComponent<run::PowerupsMainController>();
    Node* enemyNode = engine.find("Enemy");
    auto* enemy = enemyNode ? enemyNode->getComponent<run::EnemyController>() : nullptr;
    Node* cameraNode = engine.find("Main Camera");
    auto* camera = cameraNode ? cameraNode->getComponent<run::CameraController>() : nullptr;
    auto num = [&](const char* k, double v) {
        out += '"';
        out += k;
        out += "\":";
        platform::appendJsonNumber(out, v);
        out += ',';
    };
    auto flag = [&](const char* k, bool v) {
        out += '"';
        out += k;
        out += v ? "\":true," : "\":false,";
    };
    out += '{';
    num("energy", session->CurrentEnergy);
    num("iLevelScore", session->iLevelScore);
    num("lane", runner->iLanePosition);
    num("strafe", runner->fCurrentStrafePosition);
    num("walkSpeed", runner->fCurrentWalkSpeed);
    num("forwardSpeed", runner->fCurrentForwardSpeed);
    num("distance", runner->fCurrentDistance);
    num("mileage", runner->fCurrentMileage);
    flag("inAir", runner->bInAir);
    flag("jump", runner->bInJump);
    flag("duck", runner->bInDuck);
    flag("dive", runner->bDiveFlag);
    flag("pit", pits && pits->isFallingInPit());
    flag("paused", session->isGamePaused());
    num("enemyState", enemy ? enemy->iEnemyState : -1);
    num("enemyOffset", enemy ? enemy->fEnemyPosition : 0);
    num("cameraState", camera ? camera->iCameraState : -1);
    num("diamonds", powerups ? powerups->iCurrencyUnits : 0);
    flag("magnet", powerups && powerups->isPowerupActive(run::PowerUps::Magnetism));
    if (!session::classicMode()) {
        flag("shield", powerups && powerups->isPowerupActive(run::PowerUps::Shield));
        flag("doubleDiamonds", powerups && powerups->isPowerupActive(run::PowerUps::DoubleDiamonds));
    }
    out.back() = '}';
}

}  // namespace

void buildHud(platform::Engine& engine);

void buildGameScene(platform::Engine& engine) {
    // First of all: a record takes the generator and the settings before anything draws or reads.
    if (RunRecords* records = RunRecords::of(engine)) records->gameSceneBuilding();
    auto& physics = engine.system<platform::PhysicsWorld>();
    run::RunLayers::applyCollisionMatrix(physics);

    // Light, fog colour, camera.
    platform::RenderSettings::setFogColor({0.72f, 0.84f, 0.95f});
    platform::RenderSettings::setFogMode(platform::FogMode::Linear);
    platform::RenderSettings::setFogStartDistance(300);
    platform::RenderSettings::setFogEndDistance(2000);
    platform::RenderSettings::setAmbientLight({0.55f, 0.58f, 0.65f});
    Node* sun = engine.createNode("Directional Light");
    sun->setLocalEulerAngles({50, 60, 0});
    sun->addComponent<platform::DirectionalLight>()->intensity = 1.0f;

    Node* cameraNode = engine.createNode("Main Camera");
    cameraNode->setPosition({10, 35, 0});
    // The pitch the camera controller keeps: looking down on the runner from behind and above.
    cameraNode->setLocalEulerAngles({24, 90, 0});
    auto* cam = cameraNode->addComponent<platform::Camera>();
    cam->setFieldOfView(60);
    cam->setClipPlanes(1, 2500);
    cam->setBackgroundColor({0.55f, 0.75f, 0.95f});
    cameraNode->addComponent<run::CameraController>()->bShakeFromRunGenerator = session::classicMode();

    // The pool of track pieces, every one inactive until the patch stream borrows it.
    Node* patches = engine.createNode("Patches");
    auto* manager = patches->addComponent<run::PatchManager>();
    for (const auto& file : GameContent::trackPieces()) {
        Node* piece = instantiate(engine, file, patches);
        if (!piece) continue;
        piece->setActive(false);
        // Read the prepared curve now rather than on the piece's first visit during the run.
        run::PatchCheckpoints::View prepared;
        if (Node* checkpoints = piece->find("CheckPoints")) run::PatchCheckpoints::find(checkpoints, prepared);
        manager->Patchs.push_back(piece);
        manager->PatchsOccupated.push_back(false);
    }

    engine.createNode("PFHandlesGroup");

    // The runner. Scripts on "Player" in the order they must start: checkpoint path, patch
    // stream, element generator (their execution orders say the same), then the rest.
    Node* player = engine.createNode("Player");
    player->setPosition({50, 0.6f, 0});
    player->addComponent<run::CheckPointsMain>();
    auto* stream = player->addComponent<run::PatchesRandomizer>();
    stream->patchManager = patches;
    auto* generator = player->addComponent<run::ElementsGenerator>();
    for (const auto& file : GameContent::obstacles())
        generator->obstaclePrefabs.push_back(obstacleTemplate(engine, file));
    generator->powerupPrefabs.push_back(pickupTemplate(engine, "items/Magnet.glb"));
    // Classic runs draw among the magnet alone, so their element choice draws as it always has.
    if (!session::classicMode())
        for (const char* file : {"items/Shield.glb", "items/DoubleDiamonds.glb"})
            generator->powerupPrefabs.push_back(pickupTemplate(engine, file));
    generator->currencyPrefab = pickupTemplate(engine, "items/Diamond.glb");
    player->addComponent<run::InGameScript>();
    player->addComponent<run::ControllerScript>();
    player->addComponent<run::PitsMainController>();
    player->addComponent<run::PowerupsMainController>();
    player->addComponent<run::SwipeControls>();
    engine.system<run::RunFeedback>().bind(player);
    {
        // A daily run counts for the daily-run mission.
        RunRecords* records = RunRecords::of(engine);
        engine.system<run::RunTallyKeeper>().bind(player, records && records->dailyDay().has_value());
    }

    Node* rotation = player->createChild("PlayerRotation");
    Node* mesh = rotation->createChild("PlayerMesh");
    if (Node* prisoner = instantiate(engine, "characters/Prisoner.glb", mesh)) {
        auto* outfit = prisoner->addComponent<frontend::OutfitWearer>();
        outfit->models = &GameContent::model;
        outfit->follow();
        if (auto* clips = prisoner->getComponent<platform::ClipPlayer>()) {
            for (const char* loop : {"run", "glide"})
                if (auto* st = clips->state(loop)) st->wrapMode = platform::WrapMode::Loop;
            // Through the first countdown the clips stand still: the runner waits in the run's
            // first stride rather than in the pose it was modelled in.
            if (clips->state("run")) {
                clips->play("run");
                clips->sample();
                clips->stop();
            }
        }
        auto* blink = prisoner->addComponent<run::PlayerController>();
        auto normal = std::make_shared<platform::Material>("Prisoner");
        auto seeThrough = std::make_shared<platform::Material>("PrisonerAlpha", platform::Color{1, 1, 1, 0.5f},
                                                               platform::BlendMode::Alpha);
        blink->normalMater = normal;
        blink->alphaMater = seeThrough;
    }
    Node* shadow = player->createChild("BlobShadowPlane");
    shadow->addComponent<platform::MeshRenderer>(
        shadowDisc(6), std::vector<std::shared_ptr<platform::Material>>{std::make_shared<platform::Material>(
                           "BlobShadow", platform::Color::white(), platform::BlendMode::Alpha)});

    addSensor(engine, "PlayerFrontCollider", kFrontSensorSize);
    engine.find("PlayerFrontCollider")->addComponent<run::PlayerFrontColliderScript>();
    addSensor(engine, "PlayerSidesCollider", kSidesSensorSize);
    engine.find("PlayerSidesCollider")->addComponent<run::PlayerSidesColliderScript>();

    // The chaser, with its siren.
    Node* enemy = engine.createNode("Enemy");
    enemy->setPosition({20, 0.6f, 0});
    if (Node* bear = instantiate(engine, "characters/BEAR.glb", enemy)) {
        // The chase offset keeps the enemy's node within a few units of the runner; the bear
        // itself runs well behind that point: close enough to fill the bottom of the screen,
        // far enough back that from the camera it stays below the runner's feet, so it never
        // hides the road in front of the runner.
        bear->setLocalPosition({kBearBehind, 0, 0});
        if (auto* clips = bear->getComponent<platform::ClipPlayer>()) {
            for (const char* loop : {"idle4Legs", "run"})
                if (auto* st = clips->state(loop)) st->wrapMode = platform::WrapMode::Loop;
        }
        if (Node* siren = bear->findDescendant("Siren")) {
            siren->addComponent<run::SirenRotate>();
            siren->setInterpolated(true);  // it turns in fixed steps
        }
    }
    enemy->addComponent<run::EnemyController>();

    // What the motion scripts move in fixed steps is drawn between them; the camera with it.
    for (Node* n : {player, rotation, shadow, enemy, cameraNode}) n->setInterpolated(true);

    // Sounds, in the order of their enumerations. The runner's, the chaser's and the pickups' sit
    // on nodes of their own, which the manager moves to where they happen: the mixer pans them
    // by where the camera sees them (a lane to the side is about half way to that speaker).
    Node* soundNode = engine.createNode("SoundManager");
    auto* sound = soundNode->addComponent<run::SoundManager>();
    auto at = [&](const char* name) {
        Node* n = soundNode->createChild(name);
        n->setPosition(player->position());
        return n;
    };
    Node* runnerSounds = at("RunnerSounds");
    Node* enemySounds = at("EnemySounds");
    Node* pickupSounds = at("PickupSounds");
    engine.system<platform::AudioMixer>().setListener(cameraNode);
    sound->asCharacterSounds = {
        audio(runnerSounds, "footsteps.wav", true, 0.5f), audio(runnerSounds, "land.wav", false, 0.9f),
        audio(runnerSounds, "jump.wav", false),           audio(runnerSounds, "slide.wav", false, 0.8f),
        audio(runnerSounds, "stumble.wav", false),        audio(runnerSounds, "crash.wav", false),
        audio(runnerSounds, "fall.wav", false, 0.9f),     audio(runnerSounds, "revive.wav", false, 0.8f)};
    sound->asPowerupSounds = {audio(pickupSounds, "diamond.wav", false, 0.8f),
                              audio(pickupSounds, "powerup.wav", false), audio(runnerSounds, "shield.wav", false, 0.8f),
                              audio(runnerSounds, "shield_break.wav", false),
                              audio(runnerSounds, "double.wav", false, 0.8f)};
    for (auto* group : {&sound->asCharacterSounds, &sound->asPowerupSounds})
        for (platform::AudioSource* s : *group) s->setSpatialSpread(kSoundSpread);
    sound->asMenuSounds = {audio(soundNode, "tap.wav", false)};
    sound->asMusic = {audio(soundNode, "music_game.ogg", true, 0.42f)};
    sound->asMusic[0]->setBus(platform::AudioBus::Music);
    sound->asEnemySounds = {audio(enemySounds, "squeal.wav", false, 0.7f), audio(enemySounds, "siren.wav", true, 0.3f)};
    for (platform::AudioSource* s : sound->asEnemySounds) s->setSpatialSpread(kSoundSpread);
    sound->asCountdownSounds = {audio(soundNode, "countdown.wav", false, 0.8f),
                                audio(soundNode, "go.wav", false, 0.8f)};

    registerTraceField("run", traceRun);
    buildHud(engine);
    buildBestMarker(engine, engine.find("HUD"));
    buildGhost(engine);
    if (RunRecords* records = RunRecords::of(engine); records && records->showBanner()) buildReplayBanner(engine);
}

}  // namespace game
