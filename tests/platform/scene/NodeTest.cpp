/*
 * Checks a node tree for lookup by path or name, transforms passed down from parents, the form in
 * which Euler angles are read back, and how activity and component lookup follow the hierarchy.
 * Each test builds its tree in its own Engine, so no nodes carry over between tests. Within a test
 * the order matters, since later checks start from the poses or active flags left by earlier
 * steps.
 */
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include "platform/scene/Engine.h"

using namespace platform;

namespace {
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
struct Marker : Script {};
struct Other : Component {};
}  // namespace

TEST(Node, FindsByPathAndByName) {
    Engine engine;
    Node* player = engine.createNode("Player");
    Node* mesh = player->createChild("PlayerRotation")->createChild("PlayerMesh")->createChild("Prisoner");
    // A path given to a node starts below it, without its own name, while the engine's paths begin
    // with the root's name.
    EXPECT_EQ(player->find("PlayerRotation/PlayerMesh/Prisoner"), mesh);
    EXPECT_EQ(player->find("PlayerRotation/Nope"), nullptr);
    EXPECT_EQ(engine.find("Prisoner"), mesh);
    EXPECT_EQ(engine.find("Player/PlayerRotation/PlayerMesh/Prisoner"), mesh);
    EXPECT_EQ(engine.find("Missing"), nullptr);
    EXPECT_EQ(mesh->path(), "Player/PlayerRotation/PlayerMesh/Prisoner");
}

TEST(Node, WorldTransformFollowsParents) {
    Engine engine;
    Node* a = engine.createNode("A");
    Node* b = a->createChild("B");
    a->setLocalPosition({10, 0, 0});
    a->setLocalEulerAngles({0, 90, 0});
    a->setLocalScale({2, 2, 2});
    b->setLocalPosition({0, 0, 1});
    // B's offset (0, 0, 1) is doubled by A's scale, turned from z to x by the 90 degree yaw, then
    // added to A's position: 10 + 2 = 12.
    expectNear(b->position(), {12, 0, 0});
    expectNear(b->forward(), {1, 0, 0});
    expectNear(b->up(), {0, 1, 0});
    // Moving the parent moves the child, and bumps its transform version.
    uint32_t v = b->transformVersion();
    a->setPosition({0, 5, 0});
    EXPECT_GT(b->transformVersion(), v);
    expectNear(b->position(), {2, 5, 0});
    // Setting a world position through a transformed parent.
    b->setPosition({0, 5, -4});
    // The way back down: (0, 5, -4) less A's (0, 5, 0) is (0, 0, -4), which the inverse yaw turns
    // to (4, 0, 0) and the scale halves to (2, 0, 0).
    expectNear(b->localPosition(), {2, 0, 0});
    expectNear(b->position(), {0, 5, -4});
    expectNear(a->inverseTransformPoint(b->position()), b->localPosition());
    // Reparenting keeping the world position.
    b->setParent(nullptr, true);
    EXPECT_EQ(b->parent(), nullptr);
    expectNear(b->position(), {0, 5, -4});
}

TEST(Node, EulerAnglesKeepTheirGivenForm) {
    Engine engine;
    Node* n = engine.createNode("N");
    n->setLocalEulerAngles({0, -100, 0});
    EXPECT_EQ(n->localEulerAngles(), Vector3(0, -100, 0));
    n->rotate({0, 10, 0});
    // Rotating gives up the form that was set: -100 + 10 = -90 reads back as 270.
    expectNear(n->localEulerAngles(), {0, 270, 0}, 1e-3f);
    // The angles follow the last rotation set, however many came unread before it.
    n->setLocalRotation(Quaternion::euler({0, 30, 0}));
    n->setLocalRotation(Quaternion::euler({0, 50, 0}));
    expectNear(n->localEulerAngles(), {0, 50, 0}, 1e-3f);
    n->setLocalRotation(Quaternion::euler({0, 70, 0}));
    n->setLocalEulerAngles({0, -20, 0});
    // The unread 70 degree rotation must not replace the angles set after it.
    EXPECT_EQ(n->localEulerAngles(), Vector3(0, -20, 0));
}

TEST(Node, ActiveInHierarchyAndComponentLookup) {
    Engine engine;
    Node* root = engine.createNode("Root");
    Node* mid = root->createChild("Mid");
    Node* leaf = mid->createChild("Leaf");
    auto* m = leaf->addComponent<Marker>();
    leaf->addComponent<Other>();
    EXPECT_EQ(root->getComponentInChildren<Marker>(), m);
    EXPECT_NE(leaf->getComponent<Other>(), nullptr);
    EXPECT_EQ(leaf->getComponent<Marker>(), m);

    mid->setActive(false);
    EXPECT_TRUE(leaf->activeSelf());
    EXPECT_FALSE(leaf->activeInHierarchy());
    // The search passes over inactive nodes unless its argument is true, although the leaf's own
    // flag is still set.
    EXPECT_EQ(root->getComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->getComponentInChildren<Marker>(true), m);
    std::vector<Marker*> all;
    root->getComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 1u);

    // A child created under an inactive parent is inactive too.
    Node* late = mid->createChild("Late");
    EXPECT_FALSE(late->activeInHierarchy());
    mid->setActive(true);
    EXPECT_TRUE(late->activeInHierarchy());
    EXPECT_TRUE(leaf->activeInHierarchy());
}
