// Skinned meshes drawn by the GPU, checked by pixels against where each vertex's weights put it
// (worked out here on the CPU from the joint nodes): a file exported by a common tool, and one
// of our own writer in a known pose reached through a cross-fade.
#include <gtest/gtest.h>

#include <cmath>

#include "common/TestDir.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/app/WindowApp.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/Model.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"

using namespace platform;

namespace {

Vector3 apply(const Matrix4& m, const Vector3& p) {
    const float* a = m.m;
    return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
            a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]};
}

// Where vertex i goes: the weighted sum of its joints' images of it.
Vector3 skinned(const MeshRenderer& r, size_t i) {
    const Mesh& m = *r.mesh();
    Vector3 out;
    for (int k = 0; k < 4; ++k) {
        const VertexSkin& v = m.skin[i];
        if (v.weights[k] <= 0) continue;
        const Node* joint = r.joints()[v.joints[k]].get();
        out += joint->transformPoint(apply(r.skin()->inverseBindMatrices[v.joints[k]], m.positions[i])) * v.weights[k];
    }
    return out;
}

class SkinningTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = WindowApp::create(engine, gltest::offscreenOptions(400, 400), error);
        if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
        camera = gltest::addCameraAndSun(engine);
    }
    Image frame() {
        app->renderer().render(engine.system<RenderWorld>(), 400, 400);
        return app->renderer().readPixels(400, 400);
    }
    // The pixel a world point lands on; false when it is off screen.
    bool pixelOf(const Vector3& p, int& x, int& y) const {
        const CameraView v = RenderQueue::view(*camera, 1.0f);
        const float* m = v.viewProjection;
        const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (cw <= 0) return false;
        x = static_cast<int>((cx / cw * 0.5f + 0.5f) * 400);
        y = static_cast<int>((1 - (cy / cw * 0.5f + 0.5f)) * 400);
        return x >= 0 && y >= 0 && x < 400 && y < 400;
    }
    // Whether the point shows something other than the empty view there.
    bool covered(const Image& img, const Image& empty, const Vector3& p) const {
        int x, y;
        if (!pixelOf(p, x, y)) return false;
        const uint8_t *a = img.pixel(x, y), *b = empty.pixel(x, y);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
    }
    void look(const Vector3& at, const Vector3& direction, float distance) {
        camera->node()->setPosition(at - direction.normalized() * distance);
        camera->node()->setRotation(Quaternion::lookRotation(direction));
    }
    Engine engine;
    std::unique_ptr<WindowApp> app;
    Camera* camera = nullptr;
};

// A column of two boxes from y = 0 to 4 on joints "Base" (at 0) and "Tip" (at 2): the bottom
// follows Base, the top Tip, the middle ring half each. Clips "straight" and "bent" (Tip turned
// 90 degrees about z).
std::filesystem::path writeColumn(const std::filesystem::path& dir) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Column";
    auto ring = [&](float y0, float y1, VertexSkin s0, VertexSkin s1) {
        const float h = 0.4f;
        const Vector3 c[8] = {{-h, y0, -h}, {h, y0, -h}, {h, y0, h}, {-h, y0, h},
                              {-h, y1, -h}, {h, y1, -h}, {h, y1, h}, {-h, y1, h}};
        const int faces[6][4] = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {4, 7, 6, 5}, {0, 1, 2, 3}};
        for (const auto& f : faces) {
            const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
            for (int k : f) {
                mesh->positions.push_back(c[k]);
                mesh->skin.push_back(k < 4 ? s0 : s1);
            }
            mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    };
    const VertexSkin base{{0, 0, 0, 0}, {1, 0, 0, 0}}, half{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}},
        tip{{1, 0, 0, 0}, {1, 0, 0, 0}};
    ring(0, 2, base, half);
    ring(2, 4, half, tip);
    mesh->ensureSubMesh();
    mesh->recalculateBounds();

    GltfWriter w;
    const int rig = w.addNode("Rig");
    const int body = w.addNode("Body", rig);
    const int baseN = w.addNode("Base", rig);
    const int tipN = w.addNode("Tip", baseN);
    w.setTransform(tipN, {0, 2, 0});
    w.setRenderer(body, w.addMesh(mesh),
                  {w.addMaterial(std::make_shared<Material>("Red", Color{0.9f, 0.05f, 0.05f, 1}))});
    w.setSkin(body, w.addSkin("Column", {baseN, tipN}));
    for (auto [name, degrees] : {std::pair{"straight", 0.0f}, std::pair{"bent", 90.0f}}) {
        AnimationClip c;
        c.name = name;
        c.wrapMode = WrapMode::Loop;
        c.rotations.push_back(
            {"Base/Tip", {0, 1}, {Quaternion::euler({0, 0, degrees}), Quaternion::euler({0, 0, degrees})}});
        c.length = c.computeLength();
        w.addAnimation(c, rig);
    }
    const auto file = dir / "column.glb";
    EXPECT_TRUE(w.save(file));
    return file;
}

}  // namespace

TEST_F(SkinningTest, AnExportedSkinDrawsEachVertexWhereItsWeightsPutIt) {
    auto model = Model::load(std::filesystem::path(RUNAWAY_SOURCE_DIR) / "tests/data/gltf-skins/RiggedSimple.gltf");
    ASSERT_TRUE(model);
    Node* root = model->instantiate(engine);
    auto* r = root->getComponentInChildren<MeshRenderer>();
    auto* clips = root->getComponentInChildren<ClipPlayer>();
    ASSERT_TRUE(r && r->skin() && clips && clips->clipCount() == 1);
    ASSERT_EQ(r->joints().size(), 2u);
    const size_t n = r->mesh()->vertexCount();
    std::vector<Vector3> rest(n);
    for (size_t i = 0; i < n; ++i) rest[i] = skinned(*r, i);

    // The clip's strongest bend: the key whose rotation turns furthest from the first.
    AnimationState* s = clips->clipState(0);
    const RotationTrack& track = s->clip().rotations.at(0);
    size_t strongest = 0;
    for (size_t k = 0; k < track.values.size(); ++k)
        if (std::abs(Quaternion::dot(track.values[k], track.values[0])) <
            std::abs(Quaternion::dot(track.values[strongest], track.values[0])))
            strongest = k;
    clips->play(s->name());
    s->setTime(track.times[strongest]);
    clips->sample();

    std::vector<Vector3> posed(n);
    size_t top = 0;
    Vector3 centre;
    for (size_t i = 0; i < n; ++i) {
        posed[i] = skinned(*r, i);
        centre += posed[i] / static_cast<float>(n);
        if (rest[i].y > rest[top].y) top = i;
    }
    Vector3 bend = posed[top] - rest[top];
    bend.y = 0;
    ASSERT_GT(bend.magnitude(), 1.5f) << "the clip bends the cylinder";
    // Looking across the bend, so it shows in full.
    const Vector3 view = Vector3::cross(Vector3::up(), bend).normalized();
    look(centre, view, 22);

    root->setActive(false);
    const Image empty = frame();
    root->setActive(true);
    const Image img = frame();

    // Every triangle that faces the camera shows at its posed centre.
    const Mesh& m = *r->mesh();
    int facing = 0, shown = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 a = posed[m.indices[t]], b = posed[m.indices[t + 1]], c = posed[m.indices[t + 2]];
        const Vector3 normal = Vector3::cross(b - a, c - a);
        if (normal.magnitude() < 0.05f || std::abs(Vector3::dot(normal.normalized(), view)) < 0.6f) continue;
        ++facing;
        shown += covered(img, empty, (a + b + c) / 3.0f);
    }
    EXPECT_GT(facing, 20);
    EXPECT_GE(shown, facing * 95 / 100) << shown << " of " << facing;
    // The top is where the bend put it, and no longer where it stood unbent.
    EXPECT_TRUE(covered(img, empty, posed[top] - (posed[top] - centre).normalized() * 0.5f));
    EXPECT_FALSE(covered(img, empty, rest[top]));
}

TEST_F(SkinningTest, OurOwnSkinFollowsItsJointsThroughACrossFadeOpaqueAndSeeThrough) {
    const auto dir = test_support::freshTestDir("skinning");
    auto model = Model::load(writeColumn(dir));
    ASSERT_TRUE(model);
    Node* holder = engine.createNode("Holder");
    holder->setPosition({0, -1, 0});
    Node* root = model->instantiate(engine, holder);
    auto* r = root->getComponentInChildren<MeshRenderer>();
    auto* clips = root->getComponent<ClipPlayer>();
    ASSERT_TRUE(r && r->skin() && clips);
    Node* tip = root->find("Base/Tip");
    ASSERT_TRUE(tip);
    look({0, 1, 0}, {0, 0, 1}, 10);
    root->setActive(false);
    const Image empty = frame();
    root->setActive(true);

    // The top's centre, 0.3 below the cap, in the bind pose: on Tip, 1.7 above it.
    auto top = [&] { return tip->transformPoint({0, 1.7f, 0}); };
    const Vector3 straightTop = top();
    EXPECT_TRUE(covered(frame(), empty, straightTop));

    clips->play("straight");
    clips->crossFade("bent", 1.0f);
    clips->update(0.5f);  // half-way: Tip turned 45 degrees
    const Vector3 halfTop = top();
    EXPECT_GT((halfTop - straightTop).magnitude(), 1.0f);
    Image img = frame();
    EXPECT_TRUE(covered(img, empty, halfTop));
    EXPECT_FALSE(covered(img, empty, straightTop));
    // The middle ring goes half with each joint: its vertices lie where the reference puts them.
    for (size_t i = 0; i < r->mesh()->vertexCount(); ++i) {
        if (std::abs(r->mesh()->positions[i].y - 2) > 1e-4f) continue;
        const Vector3 p = skinned(*r, i), inward = (Vector3{0, 2, 0} + holder->position() - p) * 0.15f;
        EXPECT_TRUE(covered(img, empty, p + inward)) << i;
    }

    // See-through (the runner blinks so): the same pose.
    auto mat = r->material();
    mat->setBlendMode(BlendMode::Alpha);
    mat->setAlpha(0.9f);
    img = frame();
    EXPECT_TRUE(covered(img, empty, halfTop));
    EXPECT_FALSE(covered(img, empty, straightTop));
    EXPECT_EQ(app->renderer().stats().transparentDraws, 1);

    clips->update(1.0f);  // fully bent
    img = frame();
    EXPECT_TRUE(covered(img, empty, top()));
    EXPECT_FALSE(covered(img, empty, halfTop));

    // A lost context: the skinned mesh is uploaded again from what the engine keeps.
    app->renderer().contextLost();
    std::string error;
    ASSERT_TRUE(app->renderer().init(error)) << error;
    img = frame();
    EXPECT_TRUE(covered(img, empty, top()));
    EXPECT_FALSE(covered(img, empty, halfTop));
}
