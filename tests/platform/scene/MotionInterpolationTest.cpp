// Nodes moved in fixed steps are drawn between them: evenly at any frame rate, their children
// with them, turned part of the way, while what scripts read stays where the steps put it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/MotionInterpolation.h"
#include "platform/scene/Node.h"

using namespace platform;

namespace {

// One unit along x and 10 degrees of yaw per fixed step, and, when asked, `grow` more scale.
class Mover : public Script {
public:
    float yaw = 0;
    float grow = 0;
    void fixedUpdate() override {
        Vector3 p = node()->localPosition();
        node()->setLocalPosition({p.x + 1, p.y, p.z});
        yaw += 10;
        node()->setLocalEulerAngles({0, yaw, 0});
        if (grow != 0) node()->setLocalScale(node()->localScale() + Vector3{grow, grow, grow});
    }
};

struct World {
    Engine engine;
    Node* node;
    Node* child;
    explicit World(bool interpolated = true) {
        node = engine.createNode("Mover");
        node->addComponent<Mover>();
        child = node->createChild("Child");
        child->setLocalPosition({0, 0, 2});
        node->setInterpolated(interpolated);
    }
};

}  // namespace

TEST(MotionInterpolation, DrawnPoseAdvancesEvenlyInEveryFrameAtAnyFrameRate) {
    for (double hz : {30.0, 60.0, 144.0, 240.0}) {
        SCOPED_TRACE(hz);
        World w;
        const double frame = 1.0 / hz;
        const double perFrame = frame / 0.02;  // units a frame at one unit a step
        for (int i = 0; i < 10; ++i) w.engine.runFrame(frame);
        float last = w.node->drawnPose().position.x;
        int stillReal = 0;
        float lastReal = w.node->position().x;
        for (int i = 0; i < 200; ++i) {
            w.engine.runFrame(frame);
            const float x = w.node->drawnPose().position.x;
            EXPECT_NEAR(x - last, perFrame, 1e-3) << "frame " << i;
            // Drawn at most one step behind the real position, never ahead.
            EXPECT_LE(x, w.node->position().x + 1e-4f);
            EXPECT_GE(x, w.node->position().x - 1.0f - 1e-4f);
            if (w.node->position().x == lastReal) ++stillReal;
            lastReal = w.node->position().x;
            last = x;
        }
        if (hz > 50) {
            EXPECT_GT(stillReal, 0);  // the real position does stand still in some frames
        }
    }
}

TEST(MotionInterpolation, ChildrenAndRotationAreDrawnWithTheNodeScriptsSeeTheRealPose) {
    World w;
    w.engine.runFrame(0.02);  // one step: x 1, yaw 10
    w.engine.runFrame(0.01);  // half way to the next
    EXPECT_NEAR(w.engine.fixedStepFraction(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(w.node->position().x, 1.0f);  // scripts and traces: the step's pose
    EXPECT_NEAR(w.node->rotation().eulerAngles().y, 10.0f, 1e-3f);
    const Node::Pose drawn = w.node->drawnPose();
    EXPECT_NEAR(drawn.position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(drawn.rotation.eulerAngles().y, 5.0f, 1e-3f);
    // The child two units along the node's z, turned with the drawn node.
    const Node::Pose c = w.child->drawnPose();
    const float yaw = 5.0f * kPi / 180.0f;
    EXPECT_NEAR(c.position.x, 0.5f + 2 * std::sin(yaw), 1e-4f);
    EXPECT_NEAR(c.position.z, 2 * std::cos(yaw), 1e-4f);
    EXPECT_NE(w.child->position().x, c.position.x);
}

TEST(MotionInterpolation, ScaleIsDrawnBetweenStepsAndTheChildrenWithIt) {
    World w;
    w.node->getComponent<Mover>()->grow = 1;
    w.engine.runFrame(0.02);  // one step: scale 2
    w.engine.runFrame(0.01);  // half way to the next
    EXPECT_FLOAT_EQ(w.node->localScale().x, 2.0f);
    const Node::Pose drawn = w.node->drawnPose();
    EXPECT_NEAR(drawn.scale.x, 1.5f, 1e-5f);
    EXPECT_NEAR(drawn.scale.z, 1.5f, 1e-5f);
    // The child two units along z is drawn 1.5 × 2 out, turned by the drawn 5 degrees.
    const Node::Pose c = w.child->drawnPose();
    const float yaw = 5.0f * kPi / 180.0f;
    EXPECT_NEAR(c.position.z, 3 * std::cos(yaw), 1e-4f);
    EXPECT_NEAR(c.scale.y, 1.5f, 1e-5f);
    // A scale set outside the step shows at once.
    w.node->setLocalScale({5, 5, 5});
    EXPECT_NEAR(w.node->drawnPose().scale.x, 4.5f, 1e-5f);
}

TEST(MotionInterpolation, MovesOutsideTheStepShowAtOnceAndPlainNodesAreDrawnWhereTheyAre) {
    World w;
    for (int i = 0; i < 7; ++i) w.engine.runFrame(1.0 / 60);
    const float lag = w.node->position().x - w.node->drawnPose().position.x;
    // A teleport between steps (in update, by a routine, by a test) is not smeared over a step.
    Vector3 p = w.node->localPosition();
    w.node->setLocalPosition({p.x + 100, p.y, p.z});
    EXPECT_NEAR(w.node->position().x - w.node->drawnPose().position.x, lag, 1e-4f);
    w.engine.runFrame(1.0 / 60);
    EXPECT_NEAR(w.node->drawnPose().position.x, w.node->position().x - 1 + w.engine.fixedStepFraction(), 1e-3f);

    // Not interpolated, or no longer: drawn exactly where it is.
    World plain(false);
    for (int i = 0; i < 7; ++i) plain.engine.runFrame(1.0 / 60);
    EXPECT_EQ(plain.node->drawnPose().position.x, plain.node->position().x);
    w.node->setInterpolated(false);
    EXPECT_EQ(w.child->drawnPose().position.x, w.child->position().x);

    // A destroyed node leaves the list.
    World gone;
    gone.engine.runFrame(0.02);
    EXPECT_EQ(gone.engine.system<MotionInterpolation>().count(), 1u);
    Node::destroy(gone.node);
    gone.engine.runFrame(0.02);
    gone.engine.runFrame(0.02);
    EXPECT_EQ(gone.engine.system<MotionInterpolation>().count(), 0u);
}

TEST(MotionInterpolation, AJumpSpreadOverStepsIsDrawnAsSlightlyLongerStridesAndNeverBackwards) {
    // One unit a step; at the 20th step the node is carried 5 units more, to be drawn over 10 steps.
    struct Jumper : public Script {
        int steps = 0;
        void fixedUpdate() override {
            Vector3 p = node()->localPosition();
            const bool jump = ++steps == 20;
            node()->setLocalPosition({p.x + (jump ? 6.0f : 1.0f), p.y, p.z});
            if (jump) node()->spreadDrawnJump({5, 0, 0}, 10);
        }
    };
    for (double hz : {50.0, 144.0}) {
        SCOPED_TRACE(hz);
        Engine engine;
        Node* n = engine.createNode("Jumper");
        n->addComponent<Jumper>();
        n->setInterpolated(true);
        const double frame = 1.0 / hz;
        const double perFrame = frame / 0.02;
        for (int i = 0; i < 5; ++i) engine.runFrame(frame);
        float last = n->drawnPose().position.x;
        double longest = 0;
        for (int i = 0; i < static_cast<int>(hz); ++i) {  // one second: the jump and after
            engine.runFrame(frame);
            const float x = n->drawnPose().position.x;
            const double stride = (x - last) / perFrame;
            EXPECT_GE(stride, 0.99) << "frame " << i;
            longest = std::max(longest, stride);
            last = x;
        }
        EXPECT_NEAR(longest, 1.5, 0.02) << "each of the 10 steps draws half a unit more";
        // Caught up: drawn only the usual part of a step behind.
        const float behind = 1.0f - static_cast<float>(engine.fixedStepFraction());
        EXPECT_NEAR(n->drawnPose().position.x, n->position().x - behind, 1e-3f);
    }
}
