/*
 * Records the local poses of marked nodes on both sides of a fixed step and blends them into the
 * pose to draw. setInterpolated keeps the node list and each node's motion_ in step, the two hooks
 * fill in the poses, and drawnPose combines them along the parent chain.
 */
#include "platform/scene/MotionInterpolation.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

void MotionInterpolation::add(Node* node) {
    if (std::find(nodes_.begin(), nodes_.end(), node) == nodes_.end()) nodes_.push_back(node->handle());
}

void MotionInterpolation::remove(Node* node) {
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [&](const NodeHandle& h) { return !h || h == node; }),
                 nodes_.end());
}

void MotionInterpolation::fixedStepBegin() {
    bool gone = false;
    for (const NodeHandle& h : nodes_) {
        Node* n = h.get();
        if (!n) {
            gone = true;
            continue;
        }
        // Used without a test: a listed node has its motion_, which setInterpolated creates before
        // add and resets after remove.
        n->motion_->fromPosition = n->localPosition_;
        n->motion_->fromRotation = n->localRotation_;
        n->motion_->fromScale = n->localScale_;
    }
    // Erased after the loop, since erasing inside it would invalidate the iteration.
    if (gone) nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), NodeHandle()), nodes_.end());
}

void MotionInterpolation::fixedStep(float /*dt*/) {
    for (const NodeHandle& h : nodes_)
        if (Node* n = h.get()) {
            n->motion_->toPosition = n->localPosition_;
            n->motion_->toRotation = n->localRotation_;
            n->motion_->toScale = n->localScale_;
        }
}

// --- the node's side ---

void Node::setInterpolated(bool on) {
    if (on == interpolated()) return;
    auto& system = engine_->system<MotionInterpolation>();
    if (on) {
        // Both ends start at the current pose, so the node is drawn where it stands until a step
        // moves it.
        motion_ = std::make_unique<Motion>(
            Motion{localPosition_, localPosition_, localRotation_, localRotation_, localScale_, localScale_});
        system.add(this);
    } else {
        system.remove(this);
        motion_.reset();
    }
}

Node::Pose Node::drawnPose() const {
    bool moving = false;
    // A marked ancestor is enough to move this node on screen; without one the real world pose
    // serves.
    for (const Node* n = this; n && !n->isRoot_ && !moving; n = n->parent_) moving = n->motion_ != nullptr;
    if (!moving) {
        const World& w = world();
        return {w.position, w.rotation, w.scale};
    }
    Pose local{localPosition_, localRotation_, localScale_};
    if (motion_) {
        // The real pose, less what of the last step's motion the clock has not reached yet.
        const float a = engine_->fixedStepFraction();
        const Motion& m = *motion_;
        // For a step from 0 to 2 and a fraction of 0.25, this draws 2 - 2 × 0.75 = 0.5. After a
        // later teleport to 10, it draws 8.5.
        local.position = localPosition_ + (m.fromPosition - m.toPosition) * (1.0f - a);
        const Quaternion between = Quaternion::slerp(m.fromRotation, m.toRotation, a);
        // The first two factors are the turn still to be taken back; if nothing has turned the
        // node since the step, the result is simply between.
        local.rotation = (between * m.toRotation.inverse() * localRotation_).normalized();
        local.scale = localScale_ + (m.fromScale - m.toScale) * (1.0f - a);
    }
    if (!parent_ || parent_->isRoot_) return local;
    const Pose p = parent_->drawnPose();
    return {p.position + p.rotation * Vector3::scale(p.scale, local.position), p.rotation * local.rotation,
            Vector3::scale(p.scale, local.scale)};
}

}  // namespace platform
