#include "game/MenuBackdrop.h"
#include "frontend/OutfitScripts.h"

#include <cmath>

#include "game/GameContent.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/assets/Model.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Script.h"

namespace game {

using platform::Node;
using platform::Vector3;

namespace {

// Where the runner stands on the piece, and the camera's orbit around it: in front of it and to
// its right, low enough that the road runs off behind it into the fog.
constexpr float kRunnerX = 80;
constexpr float kGround = 0.6f;
constexpr float kOrbitRadius = 72;
constexpr float kOrbitHeight = 14;
constexpr float kLookHeight = 1.5f;
// Degrees around the runner from straight in front (+x), and how far and how slowly it swings.
constexpr float kOrbitCentre = -35;
constexpr float kOrbitSwing = 22;
constexpr float kOrbitPeriod = 36;

// The slow camera move: a swing back and forth around the runner, eased at both ends.
class MenuCameraDrift : public platform::Script {
public:
    Vector3 target;

    void update() override { place(static_cast<float>(platform::Time::time())); }
    void place(float t) {
        const float degrees = kOrbitCentre + kOrbitSwing * std::sin(t * 2 * platform::kPi / kOrbitPeriod);
        const float a = degrees * platform::kPi / 180;
        const Vector3 from = target + Vector3{std::cos(a) * kOrbitRadius, kOrbitHeight, std::sin(a) * kOrbitRadius};
        node()->setPosition(from);
        node()->setRotation(platform::Quaternion::lookRotation(target + Vector3{0, kLookHeight - kGround, 0} - from));
    }
};

}  // namespace

void buildMenuBackdrop(platform::Engine& engine, Node* cameraNode) {
    platform::RenderSettings::setFogColor({0.72f, 0.84f, 0.95f});
    platform::RenderSettings::setFogMode(platform::FogMode::Linear);
    platform::RenderSettings::setFogStartDistance(200);
    platform::RenderSettings::setFogEndDistance(1400);
    platform::RenderSettings::setAmbientLight({0.55f, 0.58f, 0.65f});
    Node* backdrop = engine.createNode("MenuBackdrop");
    Node* sun = backdrop->createChild("Directional Light");
    sun->setLocalEulerAngles({45, -40, 0});  // from in front of the runner, the side the camera sees
    sun->addComponent<platform::DirectionalLight>()->intensity = 1.0f;

    const auto& pieces = GameContent::trackPieces();
    if (!pieces.empty())
        if (auto piece = GameContent::model(pieces.front())) piece->instantiate(engine, backdrop);
    const Vector3 stand{kRunnerX, kGround, 0};
    if (auto runner = GameContent::model("characters/Prisoner.glb")) {
        if (Node* prisoner = runner->instantiate(engine, backdrop)) {
            auto* outfit = prisoner->addComponent<frontend::OutfitWearer>();
            outfit->models = &GameContent::model;
            outfit->follow();
            prisoner->setLocalPosition(stand);
            if (auto* clips = prisoner->getComponent<platform::ClipPlayer>()) clips->play("idle");
        }
    }
    if (auto* camera = cameraNode->getComponent<platform::Camera>()) {
        camera->setFieldOfView(50);
        camera->setClipPlanes(1, 2000);
    }
    auto* drift = cameraNode->addComponent<MenuCameraDrift>();
    drift->target = stand;
    drift->place(0);
}

}  // namespace game
