#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestUtil.h"
#include "platform/physics/Physics.h"

using namespace physics_test;

namespace {

class ContactTest : public PhysicsFixture {};

TEST_F(ContactTest, BeginIsReportedOnceToBothSidesAndAgainAfterSeparating) {
    Node* wall = box("Wall", {10, 0, 0}, {2, 4, 4});
    Node* runner = box("Runner", {0, 0, 0});
    step();
    EXPECT_TRUE(take().empty());

    runner->setPosition({8.8f, 0, 0});  // 0.3 deep into the wall
    step();
    ASSERT_EQ(heard.size(), 2u);
    const Heard& w = heard[0];
    EXPECT_EQ(w.self, "Wall");  // added first, hears first
    EXPECT_EQ(w.collision.other, runner);
    EXPECT_EQ(w.collision.collider, collider(wall));
    EXPECT_EQ(w.collision.otherCollider, collider(runner));
    const Heard& r = heard[1];
    EXPECT_EQ(r.self, "Runner");
    EXPECT_EQ(r.collision.other, wall);
    EXPECT_EQ(r.collision.collider, collider(runner));
    EXPECT_EQ(r.collision.otherCollider, collider(wall));
    // The point lies in the overlap, x in [9, 9.3].
    EXPECT_GE(w.collision.point.x, 9.0f - 1e-4f);
    EXPECT_LE(w.collision.point.x, 9.3f + 1e-4f);
    EXPECT_EQ(w.collision.point, r.collision.point);
    heard.clear();

    // Still overlapping, moving deeper and standing still: nothing more.
    runner->setPosition({9.5f, 0, 0});
    step();
    step(3);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world().contactCount(), 1u);

    runner->setPosition({0, 0, 0});
    step();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world().contactCount(), 0u);

    runner->setPosition({8.5f, 0, 0});  // faces touching count
    step();
    EXPECT_EQ(take(), (Names{"Wall<-Runner", "Runner<-Wall"}));
}

TEST_F(ContactTest, BoxesCreatedOverlappingMeetInTheFirstStep) {
    box("A", {0, 0, 0});
    box("B", {0.5f, 0, 0});
    step();
    EXPECT_EQ(take(), (Names{"A<-B", "B<-A"}));
    step();
    EXPECT_TRUE(take().empty());
}

TEST_F(ContactTest, ContactsOfOneStepComeInTheOrderTheCollidersWereAdded) {
    Node* first = box("First", {0, 0, 0});
    Node* mover = box("Mover", {50, 0, 0}, {4, 1, 1});
    Node* second = box("Second", {1, 0, 0});
    box("Far", {30, 0, 0});
    step();
    take();
    // The mover reaches both at once; a second mover lands on "Second" in the same step.
    mover->setPosition({0.5f, 0, 0});
    Node* late = box("Late", {1.2f, 0, 0});
    step();
    EXPECT_EQ(take(), (Names{"First<-Mover", "Mover<-First", "Mover<-Second", "Second<-Mover", "Mover<-Late",
                             "Late<-Mover", "Second<-Late", "Late<-Second"}));
    (void)first;
    (void)second;
    (void)late;
}

TEST_F(ContactTest, PassThroughBoxesAreSilent) {
    struct Case {
        bool aTrigger, bTrigger;
        size_t heardCount;
    };
    const Case cases[] = {{false, false, 2}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        Node* a = box("A", {100, 0, 0}, {1, 1, 1}, c.aTrigger);
        Node* b = box("B", {0, 0, 0}, {1, 1, 1}, c.bTrigger);
        step();
        b->setPosition({100.5f, 0, 0});
        step();
        EXPECT_EQ(heard.size(), c.heardCount) << c.aTrigger << c.bTrigger;
        heard.clear();
        Node::destroy(a);
        Node::destroy(b);
        step();
    }
}

// After a revive the runner's sensors are pass-through while it may still stand in the obstacle
// that killed it; turning them solid there must not kill it again.
TEST_F(ContactTest, TurningSolidInsideABoxReportsNothingUntilTheyTouchAgain) {
    Node* obstacle = box("Obstacle", {10, 0, 0}, {2, 2, 2});
    Node* sensor = box("Sensor", {9.5f, 0, 0}, {1, 1, 1}, /*trigger*/ true);
    step();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world().contactCount(), 1u);  // in contact, silently

    sensor->setPosition({9.8f, 0, 0});
    step();
    collider(sensor)->setTrigger(false);
    step();
    sensor->setPosition({10.1f, 0, 0});  // solid, moving, still inside
    step();
    EXPECT_TRUE(take().empty());

    sensor->setPosition({20, 0, 0});
    step();
    sensor->setPosition({10.5f, 0, 0});
    step();
    EXPECT_EQ(take(), (Names{"Obstacle<-Sensor", "Sensor<-Obstacle"}));

    // Switching to pass-through and back while still inside does not report it twice.
    collider(sensor)->setTrigger(true);
    step();
    collider(sensor)->setTrigger(false);
    sensor->setPosition({10.4f, 0, 0});
    step();
    EXPECT_TRUE(take().empty());
    (void)obstacle;
}

TEST_F(ContactTest, ABoxThatTurnsPassThroughInsideAnotherLeavesSilently) {
    box("Obstacle", {10, 0, 0}, {2, 2, 2});
    Node* sensor = box("Sensor", {0, 0, 0}, {1, 1, 1}, /*trigger*/ true);
    step();
    sensor->setPosition({9.5f, 0, 0});
    step();
    collider(sensor)->setTrigger(false);
    sensor->setPosition({30, 0, 0});
    step();
    EXPECT_TRUE(take().empty());
    sensor->setPosition({10, 0, 0});
    step();
    EXPECT_EQ(take().size(), 2u);
}

TEST_F(ContactTest, LayerMatrixDecidesWhichBoxesTouch) {
    struct Case {
        int a, b;
        bool touch;
    };
    // Sensors on 8 meet obstacles on 10, not the walkable ground (9) nor diamonds (11).
    Physics::ignoreLayerCollision(8, 9);
    Physics::ignoreLayerCollision(11, 8, true);
    Physics::ignoreLayerCollision(10, 10);
    const Case cases[] = {{8, 10, true},  {10, 8, true},   {8, 9, false}, {9, 8, false},
                          {8, 11, false}, {10, 10, false}, {9, 9, true},  {0, 31, true}};
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(8, 10));
    for (const Case& c : cases) {
        Node* a = box("A", {0, 0, 0}, {1, 1, 1}, false, c.a);
        Node* b = box("B", {0.5f, 0, 0}, {1, 1, 1}, false, c.b);
        step();
        EXPECT_EQ(heard.size(), c.touch ? 2u : 0u) << c.a << " vs " << c.b;
        heard.clear();
        Node::destroy(a);
        Node::destroy(b);
        step();
    }
}

TEST_F(ContactTest, LayerChangesTakeEffectAtTheNextStep) {
    Physics::ignoreLayerCollision(3, 4);
    Node* a = box("A", {0, 0, 0}, {1, 1, 1}, false, 3);
    box("B", {0.5f, 0, 0}, {1, 1, 1}, false, 4);
    step();
    EXPECT_TRUE(take().empty());
    // Allowing the pair while the boxes overlap makes their contact begin.
    Physics::ignoreLayerCollision(3, 4, false);
    step();
    EXPECT_EQ(take().size(), 2u);
    // Moving one box to an ignored layer ends the contact; back again, it begins anew.
    collider(a)->setLayer(5);
    Physics::ignoreLayerCollision(5, 4);
    step();
    EXPECT_EQ(world().contactCount(), 0u);
    collider(a)->setLayer(3);
    step();
    EXPECT_EQ(take().size(), 2u);
}

TEST_F(ContactTest, BadLayerNumbersAreLoggedAndIgnored) {
    CaptureLogSink log;
    Node* a = box("A", {0, 0, 0}, {1, 1, 1}, false, 7);
    collider(a)->setLayer(32);
    collider(a)->setLayer(-1);
    EXPECT_EQ(collider(a)->layer(), 7);
    Physics::ignoreLayerCollision(0, 40);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(0, 40));
    EXPECT_EQ(log.count(LogLevel::Error), 3u);
}

TEST_F(ContactTest, InactiveNodesAndDisabledCollidersHaveNoBoxes) {
    Node* parent = engine.createNode("Pool");
    Node* pooled = box("Pooled", {0, 0, 0}, {1, 1, 1}, false, 0, parent);
    Node* disabled = box("Disabled", {0, 0, 1.8f});
    Node* other = box("Other", {0, 0, 0.9f});  // touches both, they do not touch each other
    parent->setActive(false);
    collider(disabled)->setEnabled(false);
    step();
    EXPECT_TRUE(take().empty());

    // Coming back while overlapping is a new contact.
    parent->setActive(true);
    step();
    EXPECT_EQ(take(), (Names{"Pooled<-Other", "Other<-Pooled"}));
    collider(disabled)->setEnabled(true);
    step();
    EXPECT_EQ(take(), (Names{"Disabled<-Other", "Other<-Disabled"}));

    // Leaving ends the contact: going away and coming back reports it again.
    parent->setActive(false);
    step();
    EXPECT_EQ(world().contactCount(), 1u);
    parent->setActive(true);
    step();
    EXPECT_EQ(take(), (Names{"Pooled<-Other", "Other<-Pooled"}));

    Node::destroy(other);
    step();
    EXPECT_EQ(world().contactCount(), 0u);
    EXPECT_EQ(world().colliderCount(), 2u);
    (void)pooled;
}

TEST_F(ContactTest, BoxesFollowTheirParentsTransformAndScale) {
    Node* parent = engine.createNode("Rig");
    Node* child = box("Child", {1, 0, 0}, {1, 1, 1}, false, 0, parent);
    Node* target = box("Target", {0, 0, 6}, {1, 1, 1});
    step();
    EXPECT_TRUE(take().empty());
    // Yaw 90 takes the child's local +x to world −z; the target sits at +z, so not yet.
    parent->setLocalEulerAngles({0, 90, 0});
    step();
    EXPECT_TRUE(take().empty());
    // Yaw −90 puts the child at z = +1, a scale of 5 at z = +5 with a 5-unit box: they meet.
    parent->setLocalEulerAngles({0, -90, 0});
    parent->setLocalScale({5, 5, 5});
    step();
    EXPECT_EQ(take(), (Names{"Child<-Target", "Target<-Child"}));
    EXPECT_NEAR(collider(child)->worldBounds().max.z, 7.5f, 1e-4);

    // Moved under another parent far away (keeping its local place), it leaves the target.
    Node* far = engine.createNode("Far");
    far->setPosition({100, 0, 0});
    child->setParent(far);
    step();
    EXPECT_EQ(world().contactCount(), 0u);
    EXPECT_NEAR(collider(child)->worldBounds().center().x, 101, 1e-4);
    (void)target;
}

TEST_F(ContactTest, ABoxAtAPositionThatIsNotANumberTouchesNothing) {
    box("A", {0, 0, 0});
    Node* lost = box("Lost", {NAN, 0, 0});
    box("B", {3, 0, 0});
    step();
    lost->setPosition({0.2f, NAN, 0});
    step();
    EXPECT_TRUE(take().empty());
    RaycastHit hit;
    ASSERT_TRUE(Physics::lineCast({0.2f, 5, 0}, {0.2f, -5, 0}, hit));
    EXPECT_EQ(hit.node->name(), "A");
    lost->setPosition({3.2f, 0, 0});  // back to sane values, it takes part again
    step();
    EXPECT_EQ(take(), (Names{"Lost<-B", "B<-Lost"}));
    lost->setActive(false);
    step();
    EXPECT_EQ(world().contactCount(), 0u);
}

// Scripts may do anything in a callback: switch boxes, add colliders, hide or destroy nodes.
struct Meddler : Script {
    Node* hide = nullptr;
    int adds = 0;
    void onCollisionEnter(const Collision&) override {
        if (hide) hide->setActive(false);
        for (int i = 0; i < adds; ++i) node()->engine()->createNode("Extra")->addComponent<BoxCollider>();
        if (auto* c = node()->getComponent<BoxCollider>()) c->setTrigger(true);
        Node::destroy(node());
    }
};

TEST_F(ContactTest, CallbacksThatChangeTheWorldDoNotBreakTheStep) {
    Node* a = box("A", {0, 0, 0});
    Node* b = box("B", {5, 0, 0});
    Node* c = box("C", {5, 0, 0.9f});
    step();
    take();
    auto* m = a->addComponent<Meddler>();
    m->hide = c;
    m->adds = 200;                 // enough to move the world's storage
    a->setPosition({5, 0, 0.4f});  // meets B and C in one step
    step();
    // A hears B and meddles: C goes inactive and A is on its way out; B still hears of A, then
    // nobody hears anything more.
    EXPECT_EQ(take(), (Names{"A<-B", "B<-A"}));
    step();
    EXPECT_EQ(world().colliderCount(), 202u);
    (void)b;
}

}  // namespace
