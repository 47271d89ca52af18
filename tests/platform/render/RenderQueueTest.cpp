// The render queue without OpenGL: what a camera would draw, in which batches and order.
#include "platform/render/RenderQueue.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

using namespace platform;

namespace {

struct RenderQueueTest : ::testing::Test {
    Engine engine;
    Camera* camera = gltest::addCameraAndSun(engine);  // at (0, 1, −10), looking along +z
    RenderQueue queue;

    void build() { queue.build(engine.system<RenderWorld>(), RenderQueue::view(*camera, 9.0f / 16.0f)); }
    // The z of an instance's position (column 3 of its model matrix).
    float z(uint32_t instance) const { return queue.instances()[instance].model[14]; }
};

std::shared_ptr<Material> colour(const char* name, Color c, BlendMode mode = BlendMode::Opaque) {
    return std::make_shared<Material>(name, c, mode);
}

std::shared_ptr<Material> textured(const char* name, Color c, std::shared_ptr<const Texture> t,
                                   BlendMode mode = BlendMode::Opaque) {
    auto m = colour(name, c, mode);
    m->setTexture(std::string(name) + ".png");
    m->setTextureImage(std::move(t));
    return m;
}

std::shared_ptr<Texture> image(int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    return t;
}

}  // namespace

TEST_F(RenderQueueTest, RenderersOutOfViewAreCulledAndInactiveOnesAreNotLookedAt) {
    auto red = colour("Red", {1, 0, 0, 1});
    auto mesh = gltest::boxMesh();
    gltest::addBox(engine, "Ahead", {0, 1, 5}, {1, 1, 1}, red, mesh);
    gltest::addBox(engine, "Behind", {0, 1, -30}, {1, 1, 1}, red, mesh);
    gltest::addBox(engine, "FarLeft", {-200, 1, 5}, {1, 1, 1}, red, mesh);
    gltest::addBox(engine, "PastFar", {0, 1, 2000}, {1, 1, 1}, red, mesh);
    // Its centre is behind the camera, but its bounds reach into the view.
    gltest::addBox(engine, "Long", {0, 1, -12}, {1, 1, 10}, red, mesh);
    gltest::addBox(engine, "Hidden", {0, 1, 6}, {1, 1, 1}, red, mesh)->node()->setActive(false);
    gltest::addBox(engine, "Off", {0, 1, 7}, {1, 1, 1}, red, mesh)->setEnabled(false);
    build();
    EXPECT_EQ(queue.culled(), 3);
    ASSERT_EQ(queue.opaque().size(), 1u);
    EXPECT_EQ(queue.opaque()[0].count, 2u);
    EXPECT_TRUE(queue.transparent().empty());
}

TEST_F(RenderQueueTest, ACameraDrawsOnlyTheLayersOfItsCullingMask) {
    auto red = colour("Red", {1, 0, 0, 1});
    auto mesh = gltest::boxMesh();
    struct Placed {
        const char* name;
        int layer;
        float z;
    } placed[] = {{"Default", 0, 2}, {"Three", 3, 3}, {"Top", 31, 4}};
    for (const Placed& p : placed)
        gltest::addBox(engine, p.name, {0, 1, p.z}, {1, 1, 1}, red, mesh)->node()->setLayer(p.layer);
    // The layer of its own node counts, not its parent's.
    Node* parent = engine.createNode("Parent");
    parent->setLayer(3);
    gltest::addBox(engine, "Child", {0, 1, 5}, {1, 1, 1}, red, mesh)->node()->setParent(parent);
    struct Case {
        unsigned mask;
        std::vector<float> drawn;  // z of what is drawn, nearest first
    } cases[] = {
        {~0u, {2, 3, 4, 5}}, {~(1u << 3), {2, 4, 5}}, {1u << 3, {3}}, {1u << 31 | 1u, {2, 4, 5}}, {0u, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        camera->setCullingMask(c.mask);
        build();
        std::vector<float> drawn;
        for (uint32_t i = 0; i < queue.instances().size(); ++i) drawn.push_back(z(i));
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(queue.culled(), 0);  // left out, not outside the view
    }
    // A layer that does not exist is refused.
    CaptureLogSink log;
    parent->setLayer(32);
    parent->setLayer(-1);
    EXPECT_EQ(parent->layer(), 3);
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST_F(RenderQueueTest, OpaqueSubMeshesBatchByMeshAndSubMeshNearestFirstWithTheirOwnColour) {
    auto shared = gltest::boxMesh();
    auto red = colour("Red", {1, 0, 0, 0.5f}), blue = colour("Blue", {0, 0, 1, 1});
    gltest::addBox(engine, "Far", {0, 1, 20}, {1, 1, 1}, red, shared);
    gltest::addBox(engine, "Other", {1, 1, 8}, {1, 1, 1}, red);  // a mesh of its own
    gltest::addBox(engine, "Near", {0, 1, 2}, {1, 1, 1}, blue, shared);
    gltest::addBox(engine, "Middle", {0, 1, 10}, {1, 1, 1}, red, shared);
    // Two sub-meshes; the second has no material and is not drawn.
    auto split = gltest::boxMesh();
    split->subMeshes = {{0, 18}, {18, 18}};
    auto* twoSlots = gltest::addBox(engine, "Split", {-1, 1, 4}, {1, 1, 1}, blue, split);
    twoSlots->setSharedMaterials({blue, nullptr});
    build();

    const auto& runs = queue.opaque();
    ASSERT_EQ(runs.size(), 3u);  // in the order the first instance was met
    EXPECT_EQ(runs[0].mesh, shared.get());
    EXPECT_EQ(runs[0].count, 3u);
    EXPECT_EQ(runs[1].count, 1u);
    EXPECT_EQ(runs[2].mesh, split.get());
    EXPECT_EQ(runs[2].subMesh, 0u);
    uint32_t next = 0;
    for (const DrawRun& r : runs) {  // packed back to back
        EXPECT_EQ(r.first, next);
        next += r.count;
    }
    EXPECT_EQ(queue.instances().size(), next);
    EXPECT_FLOAT_EQ(z(0), 2);
    EXPECT_FLOAT_EQ(z(1), 10);
    EXPECT_FLOAT_EQ(z(2), 20);
    const float* nearColour = queue.instances()[0].color;
    EXPECT_FLOAT_EQ(nearColour[2], 1);
    const float* farColour = queue.instances()[2].color;
    EXPECT_FLOAT_EQ(farColour[0], 1);
    EXPECT_FLOAT_EQ(farColour[3], 1);  // an opaque material's alpha does not show
}

TEST_F(RenderQueueTest, SeeThroughSubMeshesGoBackToFrontAfterTheOpaqueOnesAndNeighboursShareARun) {
    auto mesh = gltest::boxMesh(), other = gltest::boxMesh();
    auto glass = colour("Glass", {1, 1, 1, 0.5f}, BlendMode::Alpha);
    auto gone = colour("Gone", {1, 1, 1, 0}, BlendMode::Alpha);
    gltest::addBox(engine, "Near", {0, 1, 0}, {1, 1, 1}, glass, mesh);
    gltest::addBox(engine, "Far", {0, 1, 30}, {1, 1, 1}, glass, mesh);
    gltest::addBox(engine, "Between", {0, 1, 10}, {1, 1, 1}, glass, other);
    gltest::addBox(engine, "Farther", {0, 1, 40}, {1, 1, 1}, glass, mesh);
    gltest::addBox(engine, "Invisible", {0, 1, 20}, {1, 1, 1}, gone, mesh);
    gltest::addBox(engine, "Solid", {0, 1, 50}, {1, 1, 1}, colour("Solid", {0, 1, 0, 1}), mesh);
    build();

    ASSERT_EQ(queue.opaque().size(), 1u);
    const auto& runs = queue.transparent();
    ASSERT_EQ(runs.size(), 3u);  // Farther+Far, Between, Near
    EXPECT_EQ(runs[0].first, 1u);
    EXPECT_EQ(runs[0].count, 2u);
    EXPECT_EQ(runs[1].mesh, other.get());
    EXPECT_EQ(runs[2].mesh, mesh.get());
    EXPECT_FLOAT_EQ(z(1), 40);
    EXPECT_FLOAT_EQ(z(2), 30);
    EXPECT_FLOAT_EQ(z(3), 10);
    EXPECT_FLOAT_EQ(z(4), 0);
    EXPECT_FLOAT_EQ(queue.instances()[4].color[3], 0.5f);
}

TEST_F(RenderQueueTest, EveryRunCarriesItsMaterialsTextureAndTexturesBatchApart) {
    auto mesh = gltest::boxMesh();
    auto road = image(4, 4), grass = image(2, 2), broken = image(0, 0);
    // Materials that differ only in colour share a batch, with or without a texture; another
    // texture is another batch; an image without pixels draws as untextured.
    gltest::addBox(engine, "Red", {0, 1, 2}, {1, 1, 1}, colour("Red", {1, 0, 0, 1}), mesh);
    gltest::addBox(engine, "Road", {0, 1, 3}, {1, 1, 1}, textured("Road", {1, 1, 1, 1}, road), mesh);
    gltest::addBox(engine, "Grass", {0, 1, 4}, {1, 1, 1}, textured("Grass", {1, 1, 1, 1}, grass), mesh);
    gltest::addBox(engine, "DarkRoad", {0, 1, 5}, {1, 1, 1}, textured("DarkRoad", {0.5f, 0.5f, 0.5f, 1}, road), mesh);
    gltest::addBox(engine, "Broken", {0, 1, 6}, {1, 1, 1}, textured("Broken", {0, 0, 1, 1}, broken), mesh);
    // See-through neighbours in depth order split where the texture changes.
    gltest::addBox(engine, "GlassFar", {0, 1, 30}, {1, 1, 1},
                   textured("Glass", {1, 1, 1, 0.5f}, road, BlendMode::Alpha), mesh);
    gltest::addBox(engine, "GlassMid", {0, 1, 20}, {1, 1, 1},
                   textured("Glass", {1, 1, 1, 0.5f}, road, BlendMode::Alpha), mesh);
    gltest::addBox(engine, "Clear", {0, 1, 10}, {1, 1, 1}, colour("Clear", {1, 1, 1, 0.5f}, BlendMode::Alpha), mesh);
    build();

    const auto& runs = queue.opaque();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].texture, nullptr);
    EXPECT_EQ(runs[0].count, 2u);  // Red and Broken
    EXPECT_EQ(runs[1].texture, road.get());
    EXPECT_EQ(runs[1].count, 2u);
    EXPECT_FLOAT_EQ(queue.instances()[runs[1].first + 1].color[0], 0.5f);  // each keeps its colour
    EXPECT_EQ(runs[2].texture, grass.get());
    EXPECT_EQ(runs[2].count, 1u);
    const auto& see = queue.transparent();
    ASSERT_EQ(see.size(), 2u);
    EXPECT_EQ(see[0].texture, road.get());
    EXPECT_EQ(see[0].count, 2u);
    EXPECT_EQ(see[1].texture, nullptr);
    // A copy of a texture is another texture.
    const Texture copy = *road;
    EXPECT_NE(copy.id(), road->id());
    EXPECT_EQ(copy.pixels, road->pixels);
}

TEST_F(RenderQueueTest, AFilterDecidesWhichMeshesAreDrawnAndTheNextBuildStartsAfresh) {
    auto mesh = gltest::boxMesh();
    auto empty = std::make_shared<Mesh>();
    auto red = colour("Red", {1, 0, 0, 1});
    gltest::addBox(engine, "Kept", {0, 1, 5}, {1, 1, 1}, red);
    gltest::addBox(engine, "Refused", {0, 1, 6}, {1, 1, 1}, red, mesh);
    gltest::addBox(engine, "Empty", {0, 1, 7}, {1, 1, 1}, red, empty);
    build();
    EXPECT_EQ(queue.opaque().size(), 2u);  // no triangles, nothing to draw

    int asked = 0;
    queue.setMeshFilter([&](const std::shared_ptr<const Mesh>& m) {
        ++asked;
        return m != mesh;
    });
    build();
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(queue.opaque().size(), 2u);  // the filter's word holds, even for the empty mesh
    EXPECT_NE(queue.opaque()[0].mesh, mesh.get());
    EXPECT_EQ(queue.instances().size(), 2u);
}

TEST(CameraView, LooksAlongTheNodesForwardAndInvertsItsOwnMatrix) {
    Engine engine;
    Node* n = engine.createNode(Camera::kMainCameraName);
    n->setLocalPosition({3, 2, 1});
    n->setLocalEulerAngles({0, 90, 0});  // looking along +x
    auto* cam = n->addComponent<Camera>();
    CameraView v = RenderQueue::view(*cam, 1.0f);
    EXPECT_NEAR(v.forward.x, 1, 1e-5f);
    EXPECT_EQ(v.position, (Vector3{3, 2, 1}));
    // A point ahead on the axis lands in the middle of clip space, in front of the camera.
    const float* m = v.viewProjection;
    const float p[4] = {13, 2, 1, 1};
    float clip[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) clip[r] += m[c * 4 + r] * p[c];
    EXPECT_NEAR(clip[0] / clip[3], 0, 1e-4f);
    EXPECT_NEAR(clip[1] / clip[3], 0, 1e-4f);
    EXPECT_GT(clip[3], 0);
    EXPECT_GT(clip[2] / clip[3], -1);
    EXPECT_LT(clip[2] / clip[3], 1);
    // The inverse takes it back.
    float back[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) back[r] += v.inverseViewProjection[c * 4 + r] * clip[c];
    EXPECT_NEAR(back[0] / back[3], 13, 1e-3f);
}

TEST_F(RenderQueueTest, WhatMovesInFixedStepsIsDrawnBetweenThemAndTheCameraWithIt) {
    auto red = colour("Red", {1, 0, 0, 1});
    MeshRenderer* box = gltest::addBox(engine, "Box", {0, 1, 5}, {1, 1, 1}, red);
    box->node()->setInterpolated(true);
    camera->node()->setInterpolated(true);
    engine.runFrame(0.02);  // a step with nothing moving
    // The next step moves both by 4 along x; a frame later the clock stands half way past it.
    struct Move : Script {
        void fixedUpdate() override { node()->translate({4, 0, 0}, Node::Space::World); }
    };
    box->node()->addComponent<Move>();
    camera->node()->addComponent<Move>();
    engine.runFrame(0.02);  // scripts start
    engine.runFrame(0.03);
    ASSERT_NEAR(engine.fixedStepFraction(), 0.5f, 1e-4f);
    build();
    ASSERT_EQ(queue.instances().size(), 1u);
    EXPECT_NEAR(queue.instances()[0].model[12], box->node()->position().x - 2, 1e-4f);
    const CameraView v = RenderQueue::view(*camera, 1.0f);
    EXPECT_NEAR(v.position.x, camera->node()->position().x - 2, 1e-4f);
}

TEST_F(RenderQueueTest, ASkinnedRendererIsARunOfItsOwnBoundedByWhereItsJointsCarryIt) {
    auto mesh = std::make_shared<Mesh>(*gltest::boxMesh());
    mesh->skin.assign(mesh->vertexCount(), VertexSkin{});
    auto skin = std::make_shared<Skin>();
    skin->inverseBindMatrices.resize(1);
    auto red = colour("Red", {1, 0, 0, 1});
    // Two rigid boxes and two skinned ones on one mesh: the rigid share a batch, each skinned is its own.
    for (float x : {-1.0f, 1.0f}) gltest::addBox(engine, "Rigid", {x, 1, 0}, {1, 1, 1}, red, mesh);
    std::vector<Node*> joints;
    for (float x : {-2.0f, 2.0f}) {
        auto* r = gltest::addBox(engine, "Skinned", {x, 1, 0}, {1, 1, 1}, red, mesh);
        joints.push_back(engine.createNode("Joint"));
        joints.back()->setPosition({x, 1, 0});
        r->setSkin(skin, {NodeHandle(joints.back())});
    }
    build();
    ASSERT_EQ(queue.opaque().size(), 3u);
    EXPECT_EQ(queue.opaque()[0].jointCount, 0u);
    EXPECT_EQ(queue.opaque()[0].count, 2u);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(queue.opaque()[i].jointCount, 1u);
        EXPECT_EQ(queue.opaque()[i].count, 1u);
    }
    EXPECT_EQ(queue.jointRows().size(), 2 * kJointRowFloats);

    // A joint carried far behind the camera takes its mesh out of view although its node stands
    // in view; one carried into view from behind brings it back.
    joints[0]->setPosition({0, 1, -100});
    build();
    EXPECT_EQ(queue.culled(), 1);
    Node* behind = gltest::addBox(engine, "Behind", {0, 1, -50}, {1, 1, 1}, red, mesh)->node();
    behind->getComponent<MeshRenderer>()->setSkin(skin, {NodeHandle(joints[1])});
    build();
    EXPECT_EQ(queue.culled(), 1);
    EXPECT_EQ(queue.opaque().size(), 3u);
    // Without its joint node the mesh stands rigid at its own node.
    Node::destroy(joints[1]);
    engine.runFrame(1.0 / 60.0);
    build();
    EXPECT_EQ(queue.jointRows().size(), 0u);
    EXPECT_EQ(queue.culled(), 2);  // the one whose node is behind the camera, and the far joint's
    // Nor while its vertices name a joint its skin does not have.
    joints[1] = engine.createNode("Joint");
    auto* skinned = behind->getComponent<MeshRenderer>();
    skinned->setSkin(skin, {NodeHandle(joints[1])});
    behind->setPosition({0, 1, 5});
    build();
    EXPECT_EQ(queue.jointRows().size(), kJointRowFloats);
    auto beyond = std::make_shared<Mesh>(*mesh);
    beyond->skin[0] = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    beyond->recalculateBounds();
    skinned->setMesh(beyond);
    build();
    EXPECT_EQ(queue.jointRows().size(), 0u);
}
