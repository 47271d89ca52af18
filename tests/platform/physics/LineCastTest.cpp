/*
 * Casts lines at boxes and checks the point, normal, distance, collider and node that come back.
 * Expected hits on tilted boxes are worked out separately by expectedTopHit() from the node's
 * transform, and expectEmpty() checks the record a miss must leave. The fixture tests build their
 * scene with box() and call step() where the world has to take in a change first; several leave
 * the step out on purpose, to show that casts see changes made since the last one. The last test
 * runs without the fixture, to cover calls made while no engine exists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestUtil.h"
#include "platform/physics/Physics.h"

using namespace physics_test;

namespace {

class LineCastTest : public PhysicsFixture {};

void expectEmpty(const RaycastHit& h, const char* what) {
    EXPECT_EQ(h.point, Vector3::zero()) << what;
    EXPECT_EQ(h.normal, Vector3::zero()) << what;
    EXPECT_EQ(h.distance, 0.0f) << what;
    EXPECT_EQ(h.collider, nullptr) << what;
    EXPECT_EQ(h.node, nullptr) << what;
}

// Where a vertical line through (x, z) crosses the face of `n`'s box that looks most upward,
// worked out from the node's own transform: a plane through the face centre.
void expectedTopHit(Node* n, float x, float z, Vector3& point, Vector3& normal) {
    BoxCollider* c = n->getComponent<BoxCollider>();
    Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    // Below the y of any unit vector, so the first face tried is always taken as a start.
    float best = -2;
    Vector3 faceLocal;
    for (int i = 0; i < 3; ++i)
        for (float sign : {-1.0f, 1.0f}) {
            Vector3 w = n->transformDirection(axes[i] * sign);
            if (w.y > best) {
                best = w.y;
                normal = w;
                // Half the size along the axis, from the collider's centre: a box 1 high has its
                // top face centre 0.5 above it.
                faceLocal = c->center() + axes[i] * (sign * c->size()[i] * 0.5f);
            }
        }
    Vector3 faceCenter = n->transformPoint(faceLocal);
    // Solves dot(normal, p) = dot(normal, faceCenter) for y. The most upward of six box faces
    // never has a normal.y near 0, so the division holds. The face's edges are not checked: the
    // caller must pick an x and z that lie over it. For the flat ramp at y 3 this gives 3.5.
    float y = (Vector3::dot(normal, faceCenter) - normal.x * x - normal.z * z) / normal.y;
    point = {x, y, z};
}

TEST_F(LineCastTest, RampsGiveThePointAndNormalOfTheirSurface) {
    struct Case {
        const char* name;
        Vector3 euler;
        Vector3 size;
    };
    const Case cases[] = {
        {"flat", {0, 0, 0}, {20, 1, 10}},
        {"ramp up along x (roll)", {0, 0, 20}, {20, 1, 10}},
        {"ramp up along z (pitch)", {-25, 0, 0}, {10, 1, 20}},
        {"ramp turned with the track", {0, 35, 15}, {20, 1, 10}},
        {"all three angles", {12, 200, -18}, {16, 2, 16}},
        {"on its side", {0, 0, 90}, {1, 20, 10}},
    };
    for (const Case& c : cases) {
        Node* ramp = box("Ramp", {500, 3, 40}, c.size, false, 9);
        ramp->setLocalEulerAngles(c.euler);
        // Off the ramp's centre by 1.5 and 0.8, so a tilt changes the height of the hit, yet still
        // over the top face in all the cases.
        const float x = 501.5f, z = 40.8f;
        Vector3 wantPoint, wantNormal;
        expectedTopHit(ramp, x, z, wantPoint, wantNormal);
        RaycastHit hit;
        // 0x200 is bit 9, the layer the ramp was put on.
        ASSERT_TRUE(Physics::lineCast({x, 30, z}, {x, -30, z}, hit, 0x200)) << c.name;
        EXPECT_NEAR(Vector3::distance(hit.point, wantPoint), 0, 1e-3) << c.name;
        EXPECT_NEAR(Vector3::distance(hit.normal, wantNormal), 0, 1e-4) << c.name;
        EXPECT_NEAR(hit.normal.magnitude(), 1, 1e-5) << c.name;
        // The line runs straight down from y 30, so the distance is the drop in height: 26.5 for
        // the flat ramp.
        EXPECT_NEAR(hit.distance, 30 - wantPoint.y, 1e-3) << c.name;
        EXPECT_EQ(hit.node, ramp) << c.name;
        EXPECT_EQ(hit.collider, collider(ramp)) << c.name;
        Node::destroy(ramp);
        // Lets the destroyed ramp leave the world before the next case puts one in the same place.
        step();
    }
}

TEST_F(LineCastTest, ScaledAndTurnedParentsCarryTheBox) {
    Node* patch = engine.createNode("Patch");
    patch->setPosition({3000, 0, 0});
    patch->setLocalEulerAngles({0, 30, 0});
    patch->setLocalScale({2, 2, 2});
    Node* ramp = box("Ramp", {1, 0.5f, 0}, {4, 1, 4}, false, 9, patch);
    ramp->setLocalEulerAngles({0, 0, 20});
    ramp->getComponent<BoxCollider>()->setCenter({0.5f, 0, 0});
    // The patch doubles the ramp's offset to (2, 1, 0) and its yaw of 30 turns that to about
    // (1.73, 1, -1), so this line passes close to the ramp's middle and meets its top face.
    const float x = 3002.5f, z = -1.0f;
    Vector3 wantPoint, wantNormal;
    expectedTopHit(ramp, x, z, wantPoint, wantNormal);
    RaycastHit hit;
    ASSERT_TRUE(Physics::lineCast({x, 20, z}, {x, -20, z}, hit));
    EXPECT_NEAR(Vector3::distance(hit.point, wantPoint), 0, 1e-3);
    EXPECT_NEAR(Vector3::distance(hit.normal, wantNormal), 0, 1e-4);
}

TEST_F(LineCastTest, TheNearestSolidBoxOnTheMaskIsMet) {
    // A long ground piece, boxes stacked above it, and decoys nearer to the start.
    box("High", {10, 10, 0}, {1, 1, 1}, false, 3);
    box("Ground", {1500, -1, 0}, {3000, 1, 60}, false, 9);
    box("Low", {10, 0, 0}, {1, 1, 1}, false, 9);
    // Its top at 15.5 is the first thing below the start, and it shares High's layer, so only its
    // being pass-through keeps it from being the answer.
    box("Decoy", {10, 15, 0}, {1, 1, 1}, /*trigger*/ true, 3);
    box("Middle", {10, 5, 0}, {1, 1, 1}, false, 4);
    struct Case {
        uint32_t mask;
        const char* expect;
        float y;
    };
    // Each mask drops the box that won before it: without layer 3 the top of Middle at 5.5 is
    // nearest, 14.5 from the start. Low and Ground share layer 9, so there the nearer one has to
    // win. Nothing is on layer 2.
    const Case cases[] = {
        {Physics::kAllLayers, "High", 10.5f},
        {(1u << 4) | (1u << 9), "Middle", 5.5f},
        {0x200, "Low", 0.5f},
        {1u << 2, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool met = Physics::lineCast({10, 20, 0}, {10, -100, 0}, hit, c.mask);
        ASSERT_EQ(met, c.expect != nullptr) << c.mask;
        if (!met) {
            expectEmpty(hit, "mask without boxes");
            continue;
        }
        EXPECT_EQ(hit.node->name(), c.expect);
        EXPECT_FLOAT_EQ(hit.point.y, c.y);
        EXPECT_FLOAT_EQ(hit.distance, 20 - c.y);
        EXPECT_EQ(hit.normal, Vector3::up());
    }
    // Beside the stack only the ground is there.
    RaycastHit hit;
    // Ground reaches from 0 to 3000 in x and from -30 to 30 in z, so this point is still over it.
    ASSERT_TRUE(Physics::lineCast({2900, 20, 25}, {2900, -100, 25}, hit, 0x200));
    EXPECT_EQ(hit.node->name(), "Ground");
    EXPECT_FLOAT_EQ(hit.point.y, -0.5f);
    // Sideways into the stack: the face looking back at the start.
    ASSERT_TRUE(Physics::lineCast({0, 5, 0}, {20, 5, 0}, hit));
    EXPECT_EQ(hit.node->name(), "Middle");
    EXPECT_EQ(hit.normal, (Vector3{-1, 0, 0}));
    EXPECT_FLOAT_EQ(hit.point.x, 9.5f);
}

TEST_F(LineCastTest, MissesGiveAnEmptyRecord) {
    box("Block", {0, 0, 0}, {2, 2, 2});
    box("Ghost", {20, 0, 0}, {2, 2, 2}, /*trigger*/ true);
    Node* hidden = box("Hidden", {40, 0, 0}, {2, 2, 2});
    hidden->setActive(false);
    Node* off = box("Off", {60, 0, 0}, {2, 2, 2});
    collider(off)->setEnabled(false);
    struct Case {
        const char* name;
        Vector3 start, end;
    };
    // Block spans -1 to 1, so "stops short" ends 0.5 above its top. "Starts inside" leaves through
    // the bottom, and leaving a box is no hit. The lines at x 20, 40 and 60 do cross a box, but
    // one that casts must skip.
    const Case cases[] = {
        {"beside", {3, 5, 0}, {3, -5, 0}},          {"stops short", {0, 5, 0}, {0, 1.5f, 0}},
        {"starts inside", {0, 0, 0}, {0, -5, 0}},   {"no length", {0, 5, 0}, {0, 5, 0}},
        {"not a number", {0, NAN, 0}, {0, -5, 0}},  {"pass-through box", {20, 5, 0}, {20, -5, 0}},
        {"inactive node", {40, 5, 0}, {40, -5, 0}}, {"disabled collider", {60, 5, 0}, {60, -5, 0}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        hit.distance = 7;  // must be cleared
        EXPECT_FALSE(Physics::lineCast(c.start, c.end, hit)) << c.name;
        expectEmpty(hit, c.name);
        // The overload without a record has to give the same answer.
        EXPECT_FALSE(Physics::lineCast(c.start, c.end)) << c.name;
    }
}

TEST_F(LineCastTest, CastsSeeBoxesWhereTheirNodesAreNow) {
    Node* ground = box("Ground", {1500, -1, 0}, {3000, 1, 60}, false, 9);
    Node* step1 = box("Step", {10, 0, 0}, {2, 2, 2}, false, 9);
    step();
    ASSERT_TRUE(Physics::lineCast({4500, 20, 0}, {4500, -100, 0}, 0x200) == false);
    // Moved between physics steps: the next cast already finds them in their new places.
    ground->setPosition({4500, -1, 0});
    // No step() follows, so the casts below depend on the world picking up the moves by itself.
    // Ground now spans x 3000 to 6000 and lies under both new cast positions.
    step1->setPosition({4600, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::lineCast({4500, 20, 0}, {4500, -100, 0}, hit, 0x200));
    EXPECT_EQ(hit.node, ground);
    ASSERT_TRUE(Physics::lineCast({4600, 20, 0}, {4600, -100, 0}, hit, 0x200));
    EXPECT_EQ(hit.node, step1);
    // The old places must be empty too, not just the new ones filled.
    EXPECT_FALSE(Physics::lineCast({10, 20, 0}, {10, -100, 0}, 0x200));
    // Switched off, resized, made pass-through: seen at once as well.
    collider(step1)->setSize({2, 10, 2});
    ASSERT_TRUE(Physics::lineCast({4600, 20, 0}, {4600, -100, 0}, hit, 0x200));
    // The box is centred at y 0 and now 10 high, so its top is at 5.
    EXPECT_FLOAT_EQ(hit.point.y, 5);
    collider(step1)->setTrigger(true);
    ASSERT_TRUE(Physics::lineCast({4600, 20, 0}, {4600, -100, 0}, hit, 0x200));
    // The cast now passes through the step and reaches the ground beneath it.
    EXPECT_EQ(hit.node, ground);
    collider(ground)->setEnabled(false);
    EXPECT_FALSE(Physics::lineCast({4600, 20, 0}, {4600, -100, 0}, 0x200));
}

// A cast against one box answers as the world's cast does when that box is the only one on
// the mask: the same hit, to the bit, whether the box is turned, just moved, pass-through or out
// of the world, and whatever other boxes stand in the way.
TEST_F(LineCastTest, ACastAgainstOneBoxMeetsItAsTheWorldDoes) {
    Node* slab = box("Slab", {20, -3, 0}, {41, 6, 52}, false, 1);
    Node* turned = box("Turned", {60, -3, 5}, {41, 6, 52}, false, 2);
    turned->setLocalEulerAngles({4, 27, -6});
    Node* moved = box("Moved", {0, 0, 0}, {8, 4, 20}, false, 3);
    Node* trigger = box("Trigger", {30, 0, 0}, {10, 10, 10}, true, 4);
    Node* off = box("Off", {40, 0, 0}, {10, 10, 10}, false, 5);
    Node* parent = engine.createNode("Parent");
    Node* hidden = box("Hidden", {50, 0, 0}, {10, 10, 10}, false, 6, parent);
    box("InTheWay", {45, 20, 0}, {200, 2, 200}, false, 7);  // above everything, on a layer of its own
    step();
    moved->setPosition({100, -2, 10});  // not yet stepped: both casts must see it where it is now
    collider(off)->setEnabled(false);
    // Switched off through the parent: the node's own active flag is left alone, and the box must
    // still count as out of the world.
    parent->setActive(false);
    const Node* boxes[] = {slab, turned, moved, trigger, off, hidden};
    int met = 0;
    // 57 values of x, 5 of z and 2 leans make 570 lines, tried on six boxes. They include misses
    // and edge cases: the upright lines at z 26 run exactly along the slab's side.
    for (float x = -10; x <= 130; x += 2.5f)
        for (float z : {-30.0f, -15.0f, 0.0f, 11.5f, 26.0f})
            for (const Vector3 lean : {Vector3(0, 0, 0), Vector3(7, 0, -3)}) {
                const Vector3 from(x, 100, z), to = Vector3(x, -100, z) + lean;
                for (const Node* n : boxes) {
                    BoxCollider* c = n->getComponent<BoxCollider>();
                    RaycastHit one, all;
                    const bool a = c->lineCast(from, to, one);
                    // The six boxes have a layer each, so this mask leaves the world's cast a
                    // single candidate, which makes the two answers comparable.
                    const bool b = world().lineCast(from, to, all, 1u << c->layer());
                    ASSERT_EQ(a, b) << n->name() << " x " << x << " z " << z;
                    EXPECT_EQ(one.point, all.point) << n->name();
                    EXPECT_EQ(one.normal, all.normal) << n->name();
                    EXPECT_EQ(one.distance, all.distance) << n->name();
                    EXPECT_EQ(one.collider, all.collider) << n->name();
                    EXPECT_EQ(one.node, all.node) << n->name();
                    met += a;
                }
            }
    EXPECT_GT(met, 100);  // the table does meet boxes, and not only misses agree
    RaycastHit hit;
    // Aimed through the middle of the three boxes that must not be hit, so a miss here cannot come
    // from poor aim.
    EXPECT_FALSE(collider(trigger)->lineCast({30, 100, 0}, {30, -100, 0}, hit));
    EXPECT_FALSE(collider(off)->lineCast({40, 100, 0}, {40, -100, 0}, hit));
    EXPECT_FALSE(collider(hidden)->lineCast({50, 100, 0}, {50, -100, 0}, hit));
    expectEmpty(hit, "out of the world");
    // Moved again, and asked before any other cast could bring it up to date.
    moved->setPosition({120, -2, 10});
    // The box is 8 wide and now spans x 116 to 124, so it must be met at 120 and no longer at 100.
    EXPECT_TRUE(collider(moved)->lineCast({120, 100, 10}, {120, -100, 10}, hit));
    EXPECT_FALSE(collider(moved)->lineCast({100, 100, 10}, {100, -100, 10}, hit));
}

TEST(PhysicsFacadeTest, WithoutAnEngineCallsAreLoggedAndFindNothing) {
    // A precondition: with an engine still running, the calls below would reach its world and not
    // log the errors counted at the end.
    ASSERT_EQ(Engine::current(), nullptr);
    Log::setConsoleEnabled(false);
    CaptureLogSink log;
    RaycastHit hit;
    // Set to something other than zero, so the check below shows that the failed call cleared it.
    hit.distance = 3;
    EXPECT_FALSE(Physics::lineCast({0, 1, 0}, {0, -1, 0}, hit, 0x200));
    EXPECT_EQ(hit.distance, 0.0f);
    Physics::ignoreLayerCollision(1, 2);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(1, 2));
    EXPECT_TRUE(log.contains("Physics.lineCast: no engine is running"));
    // One error for each of the three calls: the cast, setting the layer rule and reading it.
    EXPECT_EQ(log.count(LogLevel::Error), 3u);
}

}  // namespace
