#pragma once
// Smooth drawing of what moves in fixed steps. Motion scripts move their nodes in 0.02-s fixed
// steps while frames come at 60 or 144 Hz, so a node drawn where it stands would stand still in
// some frames and leap in others. A node marked with Node::setInterpolated is instead drawn
// between its local poses before and after the last fixed step, at the fraction of a step the
// clock stands past it (Engine::fixedStepFraction), so it is drawn up to one step behind where
// it is, and moves in every frame. Position and scale go along a line, rotation along the
// shorter arc (a node that turns more than half a turn in one step would be drawn turning back).
//
// Only what is drawn changes: scripts, physics, line casts and traces read the real transform.
// A change made outside fixed steps (in update, by a teleport between steps) shows at once: the
// drawn pose is the real one minus the part of the last step's motion still ahead, so nothing
// that happened outside the step is delayed or undone. The camera is marked like the runner it
// follows, so it is drawn from the same fraction of the same step.
//
// This system keeps the list of marked nodes (weak handles: a node that goes drops out) and
// records their poses around each fixed step, after every other system's step.
#include <vector>

#include "platform/scene/EngineSystem.h"
#include "platform/scene/NodeHandle.h"

namespace platform {

class Engine;
class Node;

class MotionInterpolation : public EngineSystem {
public:
    explicit MotionInterpolation(Engine& engine) : engine_(engine) {}

    void fixedStepBegin() override;
    void fixedStep(float dt) override;
    int order() const override { return 1 << 20; }

    size_t count() const { return nodes_.size(); }

private:
    friend class Node;
    void add(Node* node);
    void remove(Node* node);

    Engine& engine_;
    std::vector<NodeHandle> nodes_;
};

}  // namespace platform
