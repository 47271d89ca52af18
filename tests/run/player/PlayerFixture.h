#pragma once
// A hand-built runner: "Player" with the session controller, the runner script, the swipe
// reader, the pit and power-up controllers; its rotation node, animated mesh with the clips the
// runner plays, blob shadow; the two sensor nodes with boxes and scripts; walkable ground boxes
// on layer 9. There is no checkpoint path, so the runner follows a straight centre line along
// world +x through the origin. Frames of 0.02 s give exactly one fixed step each.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/ControllerScript.h"
#include "run/EnemyController.h"
#include "run/InGameScript.h"
#include "run/PitsMainController.h"
#include "run/PlayerFrontColliderScript.h"
#include "run/PlayerSidesColliderScript.h"
#include "run/PowerupsMainController.h"
#include "run/RunLayers.h"
#include "run/SwipeControls.h"

namespace player_test {

using platform::Node;
using platform::Vector2;
using platform::Vector3;

constexpr double kStep = 0.02;
constexpr int kGroundLayer = run::RunLayers::kGround;

// A clip of the given length that moves nothing visible (its node's own position).
inline std::shared_ptr<platform::AnimationClip> makeClip(const std::string& name, float length,
                                                         platform::WrapMode wrap) {
    auto clip = std::make_shared<platform::AnimationClip>();
    clip->name = name;
    clip->wrapMode = wrap;
    platform::Vector3Track t;
    t.path = "";
    t.times = {0.0f, length};
    t.values = {Vector3{}, Vector3{}};
    clip->translations.push_back(t);
    clip->length = length;
    return clip;
}

struct Options {
    bool pits = true;
    bool powerups = true;
    bool sensorScripts = true;
    bool ground = true;  // one long ground box from x = -100 to 100000
    bool enemy = false;  // an "Enemy" node with the enemy controller (no model)
};

// Hands a frame's input edit to the engine once, at the start of that frame.
struct PendingInput : platform::InputSource {
    std::function<void(platform::InputState&)> f;
    void poll(platform::Engine&, platform::InputState& s) override {
        if (!f) return;
        auto g = std::move(f);
        f = nullptr;
        g(s);
    }
};

struct RunWorld {
    platform::Engine engine;
    PendingInput pending;
    platform::CaptureLogSink log;
    Node* player = nullptr;
    Node* rotation = nullptr;
    Node* mesh = nullptr;
    Node* shadow = nullptr;
    Node* front = nullptr;
    Node* sides = nullptr;
    platform::ClipPlayer* clips = nullptr;
    platform::BoxCollider* frontBox = nullptr;
    platform::BoxCollider* sidesBox = nullptr;
    run::InGameScript* session = nullptr;
    run::ControllerScript* runner = nullptr;
    run::SwipeControls* swipe = nullptr;
    run::PitsMainController* pits = nullptr;
    run::PowerupsMainController* powerups = nullptr;
    run::EnemyController* enemy = nullptr;

    explicit RunWorld(Options o = {}) {
        platform::Log::setConsoleEnabled(false);
        engine.random().setSeed(11);
        engine.setInputSource(&pending);
        player = engine.createNode("Player");
        player->setPosition({50, 0.6f, 0});
        rotation = player->createChild("PlayerRotation");
        Node* meshRoot = rotation->createChild("PlayerMesh");
        mesh = meshRoot->createChild("Prisoner");
        clips = mesh->addComponent<platform::ClipPlayer>();
        using platform::WrapMode;
        clips->addClip(makeClip("run", 0.6f, WrapMode::Loop));
        clips->addClip(makeClip("jump", 0.74f, WrapMode::Once));
        clips->addClip(makeClip("slide", 0.7f, WrapMode::Once));
        clips->addClip(makeClip("death", 1.0f, WrapMode::ClampForever));
        clips->addClip(makeClip("glide", 0.5f, WrapMode::Once));
        clips->addClip(makeClip("left", 0.35f, WrapMode::Once));
        clips->addClip(makeClip("right", 0.35f, WrapMode::Once));
        shadow = player->createChild("BlobShadowPlane");

        // The game's matrix: the sensors touch obstacles only.
        run::RunLayers::applyCollisionMatrix(engine.system<platform::PhysicsWorld>());
        front = engine.createNode("PlayerFrontCollider");
        front->setPosition({57, 5.6f, 0});
        front->setLocalScale({2, 2, 2});
        // Narrower than the sides box, so a contact beside the runner reaches the sides only.
        frontBox = front->addComponent<platform::BoxCollider>(Vector3{2, 3, 1});
        frontBox->setLayer(run::RunLayers::kPlayerSensor);
        sides = engine.createNode("PlayerSidesCollider");
        sides->setPosition({50, 5.6f, 0});
        sidesBox = sides->addComponent<platform::BoxCollider>(Vector3{3, 3, 6});
        sidesBox->setLayer(run::RunLayers::kPlayerSensor);
        if (o.sensorScripts) {
            front->addComponent<run::PlayerFrontColliderScript>();
            sides->addComponent<run::PlayerSidesColliderScript>();
        }

        session = player->addComponent<run::InGameScript>();
        runner = player->addComponent<run::ControllerScript>();
        swipe = player->addComponent<run::SwipeControls>();
        if (o.pits) pits = player->addComponent<run::PitsMainController>();
        if (o.powerups) powerups = player->addComponent<run::PowerupsMainController>();

        if (o.enemy) enemy = engine.createNode("Enemy")->addComponent<run::EnemyController>();
        if (o.ground) addGround(-100, 100000);
    }

    // An obstacle box centred at (x, 5, z).
    Node* addObstacle(float x, float z, Vector3 size = {2, 6, 1}) {
        Node* n = engine.createNode("Obstacle");
        n->setPosition({x, 5, z});
        auto* box = n->addComponent<platform::BoxCollider>(size);
        box->setLayer(run::RunLayers::kObstacle);
        return n;
    }
    // Frames until the runner is past x (false if it never gets there).
    bool runTo(float x, int limit = 5000) {
        for (int i = 0; i < limit && player->position().x < x; ++i) frame();
        return player->position().x >= x;
    }

    // A walkable box with its top at `top`, from x0 to x1, spanning z in [z0, z1].
    Node* addGround(float x0, float x1, float top = 0, float z0 = -40, float z1 = 40) {
        Node* g = engine.createNode("Ground");
        g->setPosition({(x0 + x1) / 2, top - 0.5f, (z0 + z1) / 2});
        auto* box = g->addComponent<platform::BoxCollider>(Vector3{x1 - x0, 1, z1 - z0});
        box->setLayer(kGroundLayer);
        return g;
    }

    platform::InputState& input() { return engine.input(); }
    double now() const { return platform::Time::time(); }

    void frame(double seconds = kStep) { engine.runFrame(seconds); }
    void frames(int n, double seconds = kStep) {
        for (int i = 0; i < n; ++i) frame(seconds);
    }
    // One frame whose input state `f` edits after the engine has cleared the last frame's.
    void frameWith(std::function<void(platform::InputState&)> f, double seconds = kStep) {
        pending.f = std::move(f);
        frame(seconds);
    }
    void pressKey(platform::Key k) {
        frameWith([k](platform::InputState& s) { s.pressKey(k); });
        input().releaseKey(k);
    }
    // Runs frames until the first countdown has launched the runner (false if it never does).
    bool launch(double seconds = kStep) {
        for (int i = 0; i < 2000; ++i) {
            frame(seconds);
            if (runner->started() && !session->isGamePaused()) return true;
        }
        return false;
    }
};

}  // namespace player_test
