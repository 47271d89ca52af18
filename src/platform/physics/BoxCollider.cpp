/*
 * Ties a box on a node to the engine's PhysicsWorld through a proxy id, which is valid only while
 * world_ is set. Setters store the value first and then tell the world, so before attachment they
 * merely store it. Changes to the node or the enabled state are passed on the same way, and casts
 * are answered by the world.
 */
#include "platform/physics/BoxCollider.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

BoxCollider::BoxCollider(const Vector3& size, const Vector3& center, bool trigger)
    : center_(center), size_(size), trigger_(trigger) {}

BoxCollider::~BoxCollider() {
    // Covers destruction while still attached; after onDetach world_ is null, so the proxy is not
    // removed twice.
    if (world_) world_->remove(proxy_);
}

void BoxCollider::onAttach() {
    world_ = &node()->engine()->system<PhysicsWorld>();
    proxy_ = world_->add(this);
    listenToNode(true);
}

// The world refreshes the box at its next step or cast.
void BoxCollider::onNodeChanged() {
    if (world_) world_->colliderChanged(proxy_);
}

void BoxCollider::onEnabledChanged() {
    if (world_) world_->colliderChanged(proxy_);
}

void BoxCollider::onDetach() {
    if (world_) world_->remove(proxy_);
    world_ = nullptr;
}

void BoxCollider::setCenter(const Vector3& c) {
    center_ = c;
    if (world_) world_->colliderChanged(proxy_);
}

void BoxCollider::setSize(const Vector3& s) {
    size_ = s;
    if (world_) world_->colliderChanged(proxy_);
}

void BoxCollider::setTrigger(bool trigger) {
    trigger_ = trigger;
    if (world_) world_->triggerChanged(proxy_, trigger);
}

void BoxCollider::setLayer(int layer) {
    if (layer < 0 || layer >= PhysicsWorld::kLayerCount) {
        Log::error("Physics: a collider's layer must be between 0 and 31 (got " + std::to_string(layer) + ")");
        // A refused layer leaves the previous one in force, here and in the world.
        return;
    }
    layer_ = layer;
    if (world_) world_->layerChanged(proxy_, layer);
}

bool BoxCollider::lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit) const {
    if (!world_) {
        // Clears the caller's hit so that no earlier result remains in it.
        hit = RaycastHit{};
        return false;
    }
    return world_->lineCastOne(proxy_, start, end, hit);
}

const OrientedBox* BoxCollider::castBox() const { return world_ ? world_->proxyBox(proxy_) : nullptr; }

// Computed afresh from the node on each call, unlike castBox, which returns the world's own copy.
// Without a node, the box sits at the origin with unit scale.
OrientedBox BoxCollider::worldBox() const {
    const Node* n = node();
    if (!n) return OrientedBox::fromTransform({}, {}, Vector3::one(), center_, size_);
    return OrientedBox::fromTransform(n->position(), n->rotation(), n->lossyScale(), center_, size_);
}

}  // namespace platform
