/*
 * Shows a recorded attempt as a translucent runner beside the live one. The builder makes three
 * nested nodes: the outer one carries the script and is moved and turned, the middle one is
 * switched on and off, and the model hangs below it. Each late update asks RunRecords for the
 * ghost's present sample, which either places the runner and picks its clip or, when missing,
 * hides it.
 */
#include "game/Ghost.h"

#include <cmath>
#include <vector>

#include "game/GameContent.h"
#include "game/RunRecords.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/assets/Model.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

namespace game {

using platform::Node;

namespace {

const platform::Color kGhostTint{0.65f, 0.85f, 1.0f, 0.4f};

void seeThrough(Node* n, const std::shared_ptr<platform::Material>& m) {
    if (auto* r = n->getComponent<platform::MeshRenderer>()) {
        // At least one slot is filled, so a renderer with an empty material list still gets the
        // ghost material.
        std::vector<std::shared_ptr<platform::Material>> slots(std::max<size_t>(1, r->sharedMaterials().size()), m);
        r->setSharedMaterials(std::move(slots));
    }
    if (auto* box = n->getComponent<platform::BoxCollider>()) box->setEnabled(false);
    for (size_t i = 0; i < n->childCount(); ++i) seeThrough(n->child(i), m);
}

}  // namespace

void GhostRunner::start() {
    if (body) body->setActive(false);
}

void GhostRunner::lateUpdate() {
    auto* records = RunRecords::of(*node()->engine());
    auto now = records ? records->ghostNow() : std::nullopt;
    if (!body) return;
    if (!now) {
        if (body->activeSelf()) body->setActive(false);
        return;
    }
    if (!body->activeSelf()) body->setActive(true);
    const platform::Vector3 at{now->x, now->y, now->z};
    // Read before the move, since the heading comes from the difference between the two positions.
    const platform::Vector3 was = node()->position();
    node()->setPosition(at);
    // Facing where it goes (the track's heading), the model's +x forward as the runner's.
    const float dx = at.x - was.x, dz = at.z - was.z;
    // Steps of 0.01 units or less keep the old heading, as a tiny difference gives no reliable
    // direction. A move along +z gives atan2(1, 0), about 1.57, so a yaw of about -90 degrees.
    if (dx * dx + dz * dz > 1e-4f) node()->setLocalEulerAngles({0, -std::atan2(dz, dx) * 57.3f, 0});
    // Fades only on a change of pose, so a held pose does not restart its clip every frame.
    if (now->pose != pose_ && clips) {
        pose_ = now->pose;
        const char* clip = pose_ == RunRecords::kGhostJump    ? "jump"
                           : pose_ == RunRecords::kGhostSlide ? "slide"
                           : pose_ == RunRecords::kGhostDown  ? "death"
                                                              : "run";
        if (!clips->state(clip)) clip = "run";
        clips->crossFade(clip, 0.15f);
    }
}

void buildGhost(platform::Engine& engine) {
    RunRecords* records = RunRecords::of(engine);
    if (!records || !records->hasGhost()) return;
    auto model = GameContent::model("characters/Prisoner.glb");
    if (!model) return;
    Node* ghost = engine.createNode("Ghost");
    Node* turn = ghost->createChild("GhostRotation");
    Node* body = model->instantiate(engine, turn);
    if (!body) return;
    body->setName("GhostBody");
    seeThrough(body, std::make_shared<platform::Material>("Ghost", kGhostTint, platform::BlendMode::Alpha));
    auto* script = ghost->addComponent<GhostRunner>();
    script->body = turn;
    script->clips = body->getComponent<platform::ClipPlayer>();
    if (script->clips)
        for (const char* loop : {"run", "glide"})
            if (auto* st = script->clips->state(loop)) st->wrapMode = platform::WrapMode::Loop;
}

}  // namespace game
