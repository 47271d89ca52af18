/*
 * Records the local pose of each marked node on both sides of a fixed step and blends the two for
 * drawing. fixedStepBegin copies the pose into the from half of Node::Motion, the step moves the
 * node, and fixedStep fills the to half. drawnPose later combines both with the clock's fraction
 * and the node's present transform, which it leaves unchanged.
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
        // motion_ needs no null check: setInterpolated creates it before listing the node and
        // unlists the node before freeing it.
        Node::Motion& m = *n->motion_;
        m.fromPosition = n->localPosition_;
        m.fromRotation = n->localRotation_;
        m.fromScale = n->localScale_;
        m.fromLag = m.toLag;
    }
    // Handles compare by the node they read, so an empty one matches each handle whose node has
    // gone.
    if (gone) nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), NodeHandle()), nodes_.end());
}

void MotionInterpolation::fixedStep(float /*dt*/) {
    for (const NodeHandle& h : nodes_)
        if (Node* n = h.get()) {
            Node::Motion& m = *n->motion_;
            m.toPosition = n->localPosition_;
            m.toRotation = n->localRotation_;
            m.toScale = n->localScale_;
            // A lag added during this step must first be drawn whole, so its first reduction waits
            // for the next step. With offset 4 over 4 steps, toLag ends this step at 4, then goes
            // 3, 2, 1, 0; the last value is set to zero outright, so no rounding remains.
            if (m.lagFresh) {
                m.lagFresh = false;
            } else if (m.lagSteps > 0) {
                m.toLag = --m.lagSteps > 0 ? m.toLag - m.lagStep : Vector3{};
            }
        }
}

// --- the node's side ---

void Node::spreadDrawnJump(const Vector3& offset, int fixedSteps) {
    if (!motion_ || fixedSteps <= 0) return;
    Motion& m = *motion_;
    m.toLag += offset;
    m.lagSteps = fixedSteps;
    m.lagStep = m.toLag / static_cast<float>(fixedSteps);
    m.lagFresh = true;
}

void Node::setInterpolated(bool on) {
    if (on == interpolated()) return;
    auto& system = engine_->system<MotionInterpolation>();
    if (on) {
        motion_ = std::make_unique<Motion>();
        // Equal from and to poses cancel out in drawnPose, so until a step is recorded the node is
        // drawn where it stands.
        motion_->fromPosition = motion_->toPosition = localPosition_;
        motion_->fromRotation = motion_->toRotation = localRotation_;
        motion_->fromScale = motion_->toScale = localScale_;
        system.add(this);
    } else {
        system.remove(this);
        motion_.reset();
    }
}

Node::Pose Node::drawnPose() const {
    bool moving = false;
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
        // With from 0, to 10 and a = 0.25 this draws 10 - 10 * 0.75 = 2.5. If an update then moves
        // the node to 110, it draws 102.5: the outside move shows in full.
        local.position =
            localPosition_ + (m.fromPosition - m.toPosition) * (1.0f - a) - (m.fromLag + (m.toLag - m.fromLag) * a);
        const Quaternion between = Quaternion::slerp(m.fromRotation, m.toRotation, a);
        local.rotation = (between * m.toRotation.inverse() * localRotation_).normalized();
        local.scale = localScale_ + (m.fromScale - m.toScale) * (1.0f - a);
    }
    if (!parent_ || parent_->isRoot_) return local;
    const Pose p = parent_->drawnPose();
    return {p.position + p.rotation * Vector3::scale(p.scale, local.position), p.rotation * local.rotation,
            Vector3::scale(p.scale, local.scale)};
}

}  // namespace platform
