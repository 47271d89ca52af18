/*
 * Checks the data side of rendering: materials, meshes, cameras, lights, fog settings and the
 * renderer that ties a mesh to its material slots. Tests that need nodes build an Engine of their
 * own, hang components on its nodes and read the state back, partly through that engine's
 * RenderWorld, where cameras and lights are listed. Camera::main() and RenderSettings are reached
 * without naming an engine, so what they answer depends on the Engine alive at that moment.
 * Destruction and tweens take effect only as frames are run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tween.h"

using namespace platform;

namespace {

// A flat rectangle in the xz plane, 2 wide and 4 long, made of two triangles that share the
// diagonal from vertex 0 to vertex 2. The unequal sides let a test see a quarter turn in the
// bounds. The sub-mesh and the bounds are derived from indices and positions, so both arrays are
// filled first.
std::shared_ptr<Mesh> quad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-1, 0, -2}, {1, 0, -2}, {1, 0, 2}, {-1, 0, 2}};
    m->indices = {0, 1, 2, 0, 2, 3};
    m->ensureSubMesh();
    m->recalculateBounds();
    return m;
}

}  // namespace

TEST(MeshRenderer, OwnMaterialIsACopyMadeOnceAndSwapsReplaceTheSlot) {
    Engine engine;
    auto normal = std::make_shared<Material>("Normal", Color{1, 0, 0, 1});
    auto see = std::make_shared<Material>("Alpha", Color{1, 0, 0, 1}, BlendMode::Alpha);
    auto* a = engine.createNode("A")->addComponent<MeshRenderer>(quad(), std::vector{normal});
    auto* b = engine.createNode("B")->addComponent<MeshRenderer>(a->mesh(), std::vector{normal});

    // The first material() call puts a private copy into the slot and later calls hand back that
    // same copy. Without it the green set below would also show on renderer b, which holds the
    // same shared material.
    auto own = a->material();
    EXPECT_NE(own, normal);
    EXPECT_EQ(a->material(), own);  // made once
    EXPECT_EQ(own->name(), "Normal (Instance)");
    own->setColor({0, 1, 0, 1});
    EXPECT_EQ(normal->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b->sharedMaterial(), normal);

    a->setMaterial(see);  // the blinking swap
    EXPECT_EQ(a->sharedMaterial(), see);
    auto ownSee = a->material();
    EXPECT_NE(ownSee, see);
    // Setting a material drops the private copy along with the old slot content, so the colour put
    // on the first copy does not come back with it.
    a->setMaterial(normal);
    EXPECT_EQ(a->sharedMaterial(), normal);
    EXPECT_NE(a->material(), own);  // a new copy of what is in the slot now
}

TEST(MeshRenderer, FadeSetsTheAlphaOfItsOwnCopiesOfEverySlot) {
    Engine engine;
    auto m0 = std::make_shared<Material>("Body", Color::white(), BlendMode::Alpha);
    auto m1 = std::make_shared<Material>("Eyes", Color::black(), BlendMode::Alpha);
    auto* r = engine.createNode("Mesh")->addComponent<MeshRenderer>(quad(), std::vector{m0, m1});
    Fadeable& fade = *r;
    EXPECT_FLOAT_EQ(fade.alpha(), 1.0f);
    // One call has to reach both slots, yet m0 and m1 must keep their alpha of 1, so the renderer
    // fades private copies and leaves them in its slots.
    fade.setAlpha(0.5f);
    EXPECT_FLOAT_EQ(fade.alpha(), 0.5f);
    ASSERT_EQ(r->sharedMaterials().size(), 2u);
    EXPECT_FLOAT_EQ(r->sharedMaterials()[1]->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(m0->alpha(), 1.0f);  // the shared materials stay as they were
    EXPECT_FLOAT_EQ(m1->alpha(), 1.0f);
    // Components are found by an interface they implement as well as by their own class: a node
    // without a renderer gives null, and the renderer's node gives the renderer itself.
    EXPECT_EQ(engine.createNode("Other")->getComponent<Fadeable>(), nullptr);
    EXPECT_EQ(r->node()->getComponent<Fadeable>(), r);
}

TEST(Material, AlphaIsClampedAndCloneIsIndependent) {
    Material m("Glass", {0.2f, 0.4f, 0.6f, 0.8f}, BlendMode::Alpha);
    m.setTexture("textures/glass.png");
    const float in[] = {-0.5f, 0.25f, 2.0f};
    const float out[] = {0.0f, 0.25f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        m.setAlpha(in[i]);
        EXPECT_FLOAT_EQ(m.alpha(), out[i]);
    }
    // The loop leaves m at alpha 1, since its last input, 2.0, is clamped. The clone starts from
    // that state, and setting it to 0.1 must not reach back to m.
    auto c = m.clone();
    EXPECT_EQ(c->texture(), "textures/glass.png");
    EXPECT_EQ(c->blendMode(), BlendMode::Alpha);
    c->setAlpha(0.1f);
    EXPECT_FLOAT_EQ(m.alpha(), 1.0f);
}

// Each case spoils one thing in a fresh quad of 4 vertices and 6 indices and expects the exact
// message; an empty one means valid. Normals, UVs and colours may be absent, as in the untouched
// quad, but once present there must be one for each vertex.
TEST(Mesh, ValidateNamesWhatIsInconsistent) {
    struct Case {
        const char* what;
        void (*spoil)(Mesh&);
        const char* message;
    } cases[] = {
        {"fine", [](Mesh&) {}, ""},
        {"normals",
         [](Mesh& m) {
             m.normals = {{0, 1, 0}};
         },
         "normal count differs from vertex count"},
        {"uvs", [](Mesh& m) { m.uvs.resize(5); }, "UV count differs from vertex count"},
        {"colours", [](Mesh& m) { m.colors.resize(3); }, "colour count differs from vertex count"},
        {"partial triangle", [](Mesh& m) { m.indices.push_back(0); }, "index count is not a multiple of 3"},
        {"index out of range", [](Mesh& m) { m.indices[4] = 4; }, "index 4 past the 4 vertices"},
        {"sub-mesh",
         [](Mesh& m) {
             // A range of 6 indices from index 3 would end at 9, past the 6 that exist.
             m.subMeshes.push_back({3, 6});
         },
         "sub-mesh past the indices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = quad();
        c.spoil(*m);
        EXPECT_EQ(m->validate(), c.message);
    }
}

TEST(MeshRenderer, WorldBoundsFollowTheNode) {
    Engine engine;
    Node* n = engine.createNode("Patch");
    auto* r = n->addComponent<MeshRenderer>(quad(), std::vector<std::shared_ptr<Material>>{});
    EXPECT_EQ(r->mesh()->bounds(), (Bounds{{-1, 0, -2}, {1, 0, 2}}));
    n->setLocalPosition({3000, 0, 0});
    n->setLocalEulerAngles({0, 90, 0});
    n->setLocalScale({2, 2, 2});
    // The local half sizes are 1 along x and 2 along z. Scale 2 makes them 2 and 4, and the
    // quarter turn swaps them, so x spans 3000 ± 4 and z spans ± 2. Floats near 3000 are about
    // 0.00024 apart, hence the tolerance of 1e-3.
    Bounds w = r->worldBounds();
    EXPECT_NEAR(w.min.x, 2996, 1e-3);
    EXPECT_NEAR(w.max.x, 3004, 1e-3);
    EXPECT_NEAR(w.min.z, -2, 1e-3);
    EXPECT_NEAR(w.max.z, 2, 1e-3);
    EXPECT_EQ(r->mesh()->indexFormat(), IndexFormat::UInt16);
}

TEST(Camera, MainIsTheEnabledCameraOnTheMainCameraNode) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    engine.createNode("UI Camera")->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    Node* rig = engine.createNode("CameraRig");
    Node* mainNode = rig->createChild("Main Camera");
    auto* cam = mainNode->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->setEnabled(true);
    // The camera itself stays enabled here; an inactive ancestor is enough to rule it out.
    rig->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    rig->setActive(true);
    // The rig is made active again first, so that the null below can only come from the
    // destruction. That waits for the end of a frame, which is why one is run; the UI camera is
    // the one left in the world.
    Node::destroy(rig);
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(engine.system<RenderWorld>().cameras().size(), 1u);
}

TEST(Camera, KeepsItsProjectionUsable) {
    Engine engine;
    auto* c = engine.createNode("Main Camera")->addComponent<Camera>();
    EXPECT_FLOAT_EQ(c->fieldOfView(), 60.0f);
    c->setFieldOfView(500);
    EXPECT_FLOAT_EQ(c->fieldOfView(), 179.0f);
    // Neither value can be used as given: the near plane has to end up above zero and the far
    // plane beyond it.
    c->setClipPlanes(-1, -5);
    EXPECT_GT(c->nearClipPlane(), 0.0f);
    EXPECT_GT(c->farClipPlane(), c->nearClipPlane());
    c->setClipPlanes(1, 2000);
    EXPECT_FLOAT_EQ(c->farClipPlane(), 2000.0f);
}

TEST(DirectionalLight, ShinesAlongItsNodeForward) {
    Engine engine;
    Node* n = engine.createNode("Sun");
    auto* l = n->addComponent<DirectionalLight>();
    // A pitch of 90 degrees turns the forward axis from +z to straight down, so y is −1.
    n->setLocalEulerAngles({90, 0, 0});
    EXPECT_NEAR(l->direction().y, -1.0f, 1e-5f);
    EXPECT_EQ(engine.system<RenderWorld>().lights().size(), 1u);
}

TEST(RenderSettings, BelongToTheCurrentEngine) {
    {
        Engine engine;
        EXPECT_FALSE(RenderSettings::fog());
        RenderSettings::setFog(true);
        RenderSettings::setFogColor({0.1f, 0.2f, 0.3f, 1});
        RenderSettings::setFogDensity(-4);
        EXPECT_TRUE(engine.system<RenderWorld>().settings().fog);
        EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.0f);
        EXPECT_EQ(RenderSettings::fogColor(), (Color{0.1f, 0.2f, 0.3f, 1}));
    }
    // The first engine is gone at this point, and its fog must not leak into the settings of the
    // next one.
    Engine fresh;
    EXPECT_FALSE(RenderSettings::fog());
}

TEST(MeshRenderer, FadeTweenBlinksTheSwappedMaterialAndTheSwapBackEndsIt) {
    Engine engine;
    auto normal = std::make_shared<Material>("Prisoner", Color::white());
    auto see = std::make_shared<Material>("PrisonerAlpha", Color::white(), BlendMode::Alpha);
    Node* mesh = engine.createNode("Prisoner");
    auto* r = mesh->addComponent<MeshRenderer>(quad(), std::vector{normal});
    engine.runFrame(1.0 / 60);

    r->setMaterial(see);
    TweenParams blink;
    blink.time = 0.5f;
    blink.ease = Ease::Linear;
    blink.loop = LoopType::PingPong;
    Tween::fadeTo(mesh, 0.5f, blink);
    // 15 frames are 0.25 s, half of the 0.5 s fade from 1 to 0.5, so alpha is near 0.75. One frame
    // moves it by about 0.017, so the tolerance covers being a single frame off.
    for (int i = 0; i < 15; ++i) engine.runFrame(1.0 / 60);
    EXPECT_NEAR(r->alpha(), 0.75f, 0.02f);
    EXPECT_EQ(r->sharedMaterial()->blendMode(), BlendMode::Alpha);
    EXPECT_FLOAT_EQ(see->alpha(), 1.0f);  // other renderers using it do not blink

    r->setMaterial(normal);  // the tween goes on, but on an opaque material nothing shows
    for (int i = 0; i < 15; ++i) engine.runFrame(1.0 / 60);
    EXPECT_EQ(r->sharedMaterial()->blendMode(), BlendMode::Opaque);
    EXPECT_FLOAT_EQ(normal->alpha(), 1.0f);
}
