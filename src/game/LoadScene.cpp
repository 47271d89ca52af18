// The loading scene "LoadScene": the bar and percentage of the game scene's background load,
// one of two tips, and the running animation.
#include "frontend/Language.h"
#include "frontend/LoadController.h"
#include "game/Scenes.h"
#include "game/UiBuild.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace game {

using platform::Node;
namespace c = uib::colors;
namespace l = uib::looks;

void buildLoadScene(platform::Engine& engine) {
    frontend::setUpLanguage(engine);
    Node* cameraNode = engine.createNode("Main Camera");
    cameraNode->addComponent<platform::Camera>()->setBackgroundColor({0.3f, 0.55f, 0.85f});

    Node* root = uib::canvas(engine, "UI Root");
    uib::sprite(root, "Glow", l::kGlow, {0.5f, 0.55f}, {2400, 2400}, {0, 0}, false, {1, 1, 1, 0.25f});

    Node* tip = uib::sprite(root, "Tip", "tip_swipe", {0.5f, 0.7f}, {800, 560});
    auto* loadTip = tip->addComponent<frontend::LoadTip>();
    // The first entry is the picture the sprite above already starts with.
    loadTip->ActivatorTexture = {"tip_swipe", "tip_revive"};
    // The caption under the picture.
    Node* caption = uib::label(tip, "Caption", "", 54, c::kWhite, {0.5f, 0}, {900, 260}, {0, -160});
    // The caption starts empty and is a child of the tip, so it moves with the picture; wrapping
    // lets a long text run over several lines within its box.
    caption->getComponent<platform::Label>()->setWrap(true);
    tip->addComponent<frontend::LoadTipCaption>()->caption = caption;

    // The animation, bar, percentage and loading text share the anchor {0.5, 0.16} and are spread
    // by vertical offsets of 215, 0, 90 and -90, so they stay together as a group. Moving the
    // group means changing all four anchors.
    Node* animation = uib::sprite(root, "Animation", "Laod_Animation_1", {0.5f, 0.16f}, {170, 170}, {0, 215});
    animation->addComponent<frontend::LoadAnimation>()->ActivateWait = true;

    Node* bar = uib::bar(root, "ProgressBar", {0.5f, 0.16f}, {800, 64});
    Node* percent = uib::label(root, "Percent", "", 64, c::kWhite, {0.5f, 0.16f}, {400, 100}, {0, 90});
    uib::label(root, "Loading", "load_loading", 52, c::kWhite, {0.5f, 0.16f}, {800, 90}, {0, -90});

    // Added last because it is wired to the bar and percentage nodes, which must exist first; the
    // percentage has no text until something sets it.
    auto* controller = root->addComponent<frontend::LoadController>();
    controller->progressBar = bar;
    controller->label = percent;
}

}  // namespace game
