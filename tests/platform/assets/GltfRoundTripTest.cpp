/*
 * Writes content with GltfWriter, loads it again with Model and compares the two. The main test
 * builds a track piece from live nodes, saves it as text and as binary glTF, and instantiates the
 * loaded model in the same engine beside the original. Others check what two instances of one
 * model share, which content the writer refuses, and how skins come through. The writer is first
 * filled, from a node tree or call by call, and save then reports success or logs the reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/anim/AnimationState.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/Model.h"
#include "platform/assets/NodeExtras.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// The importer tests use the same folder, so file names have to stay distinct between the two.
std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() / "runaway_gltf_tests";
    std::filesystem::create_directories(dir);
    return dir;
}

// Six vertices in two submeshes, each given as first index and index count: {0, 6} is a quad on
// vertices 0 to 3, {6, 3} a triangle on 3, 4 and 5. Vertex 3 belongs to both, so copying vertices
// for each submesh would give back more than six.
std::shared_ptr<Mesh> groundMesh() {
    auto m = std::make_shared<Mesh>();
    m->name = "Ground";
    m->positions = {{0, 0, -10}, {3000, 0, -10}, {3000, 0, 10}, {0, 0, 10}, {0, 5, 0}, {10, 5, 0}};
    m->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}, {0.25f, 0.75f}};
    // An alpha of 0.5 would be 127.5 as a byte, so the exact comparison of colours later fails if
    // they are stored as bytes.
    m->colors = {Color::white(), {1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}, Color::gray(), Color::black()};
    m->indices = {0, 2, 1, 0, 3, 2, 3, 4, 5};
    m->subMeshes = {{0, 6}, {6, 3}};
    m->recalculateBounds();
    return m;
}

// 53 points spaced 60 apart, x running from -60 to -60 + 60 × 52 = 3060. The sine gives z values
// with long fractions, which shows whether floats survive being written as extras.
std::vector<Vector3> checkpoints() {
    std::vector<Vector3> pts;
    for (int i = 0; i < 53; ++i) pts.push_back({-60.0f + 60.0f * i, 0, std::sin(i * 0.3f) * 12.345678f});
    return pts;
}

// A track piece with most of what content carries: meshes with two materials, colliders on
// layer 9, prepared checkpoint data, a runner with clips.
Node* buildPatch(Engine& engine) {
    Node* patch = engine.createNode("Patch1");
    patch->setLocalPosition({0, 0, 0});

    Node* cps = patch->createChild("CheckPoints");
    // Covers the kinds of value extras can hold here: a list of vectors, a number, a string, and
    // an array that mixes a boolean, an integer and a nested object.
    ExtrasValue data = ExtrasValue::object();
    data.set("Parameterized_CPPositions", ExtrasValue::vector3List(checkpoints()));
    data.set("fPathLength", 3012.625);
    data.set("note", "prepared");
    data.set("flags", ExtrasValue::array({true, 7, ExtrasValue::object().set("depth", -2.5)}));
    cps->addComponent<NodeExtras>(data);

    auto mesh = groundMesh();
    auto road = std::make_shared<Material>("Road", Color{0.3f, 0.3f, 0.35f, 1});
    auto glass = std::make_shared<Material>("Glass", Color{0.6f, 0.8f, 1.0f, 0.4f}, BlendMode::Alpha);
    glass->setTexture("textures/glass.png");
    Node* ground = patch->createChild("Ground");
    ground->setLocalPosition({0, -0.5f, 0});
    ground->addComponent<MeshRenderer>(mesh, std::vector{road, glass});
    // The arguments are size, then centre, and on the obstacle below a third one that makes the
    // box a trigger.
    ground->addComponent<BoxCollider>(Vector3{3000, 1, 20}, Vector3{1500, -0.5f, 0})->setLayer(9);

    Node* obstacle = patch->createChild("Obstacle");
    obstacle->setLocalPosition({812.5f, 2, -4});
    obstacle->setLocalRotation(Quaternion::euler({0, 90, 0}));
    obstacle->setLocalScale({2, 3, 0.5f});
    obstacle->addComponent<MeshRenderer>(mesh, std::vector{glass, road});  // same mesh, other pairing
    obstacle->addComponent<BoxCollider>(Vector3{4, 4, 1}, Vector3{0, 2, 0}, true);

    Node* runner = patch->createChild("Prisoner");
    Node* hips = runner->createChild("Hips");
    hips->createChild("Spine");
    auto run = std::make_shared<AnimationClip>();
    run->name = "run";
    run->wrapMode = WrapMode::Loop;
    // A track has a node path relative to the node with the player, then key times, then one value
    // per key.
    run->translations.push_back({"Hips", {0, 0.5f, 1}, {{0, 1, 0}, {0, 1.2f, 0}, {0, 1, 0}}});
    run->rotations.push_back(
        {"Hips/Spine", {0, 1}, {Quaternion::euler({0, 0, 0}), Quaternion::euler({10, 20, 0})}, Interpolation::Step});
    // The length follows from the keys: the last one is at 1 second for this clip and at 0.25 for
    // the jump.
    run->length = run->computeLength();
    auto jump = std::make_shared<AnimationClip>();
    jump->name = "jump";
    // An empty path animates the runner itself rather than a child.
    jump->scales.push_back({"", {0, 0.25f}, {{1, 1, 1}, {1, 0.8f, 1}}});
    jump->length = jump->computeLength();
    auto* player = runner->addComponent<ClipPlayer>();
    player->addClip(run);
    player->addClip(jump);
    return patch;
}

void expectSameTransform(const Node* a, const Node* b) {
    SCOPED_TRACE(a->path());
    EXPECT_NEAR(Vector3::distance(a->localPosition(), b->localPosition()), 0, 1e-4f);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped before it is compared with 1.
    EXPECT_NEAR(std::fabs(Quaternion::dot(a->localRotation(), b->localRotation())), 1, 1e-5f);
    EXPECT_NEAR(Vector3::distance(a->localScale(), b->localScale()), 0, 1e-5f);
}

// Children are compared in order. The count is asserted before the loop, so child(i) is valid on
// both sides. A failed assertion leaves only this call, and the callers further up go on with
// their remaining children.
void expectSameTree(const Node* a, const Node* b) {
    ASSERT_EQ(a->name(), b->name());
    expectSameTransform(a, b);
    ASSERT_EQ(a->childCount(), b->childCount()) << a->path();
    for (size_t i = 0; i < a->childCount(); ++i) expectSameTree(a->child(i), b->child(i));
}

}  // namespace

TEST(GltfRoundTrip, NodesMeshesMaterialsCollidersExtrasAndClipsSurvive) {
    for (const char* file : {"patch.gltf", "patch.glb"}) {
        SCOPED_TRACE(file);
        // Original and copy live in one engine at the same time, and each file format gets a new
        // engine.
        Engine engine;
        Node* original = buildPatch(engine);
        GltfWriter writer;
        writer.addSubtree(*original);
        auto path = tempDir() / file;
        ASSERT_TRUE(writer.save(path));

        auto model = Model::load(path);
        ASSERT_TRUE(model);
        // The model is named after the file without its extension.
        EXPECT_EQ(model->name, "patch");
        Node* copy = model->instantiate(engine);
        ASSERT_NE(copy, nullptr);
        expectSameTree(original, copy);

        // Meshes and materials.
        auto* ground = copy->find("Ground")->getComponent<MeshRenderer>();
        ASSERT_NE(ground, nullptr);
        const Mesh& want = *original->find("Ground")->getComponent<MeshRenderer>()->mesh();
        const Mesh& got = *ground->mesh();
        EXPECT_EQ(got.name, "Ground");
        // Vertex data is compared exactly, without a tolerance: floats have to come back bit for
        // bit equal in value.
        EXPECT_EQ(got.positions, want.positions);
        EXPECT_EQ(got.normals, want.normals);
        EXPECT_EQ(got.uvs, want.uvs);
        EXPECT_EQ(got.colors, want.colors);
        EXPECT_EQ(got.indices, want.indices);
        EXPECT_EQ(got.subMeshes, want.subMeshes);
        EXPECT_EQ(got.bounds(), want.bounds());
        ASSERT_EQ(ground->sharedMaterials().size(), 2u);
        EXPECT_TRUE(ground->sharedMaterials()[0]->sameLook(Material("Road", {0.3f, 0.3f, 0.35f, 1})));
        const Material& glass = *ground->sharedMaterials()[1];
        EXPECT_EQ(glass.name(), "Glass");
        EXPECT_EQ(glass.blendMode(), BlendMode::Alpha);
        EXPECT_EQ(glass.texture(), "textures/glass.png");
        EXPECT_FLOAT_EQ(glass.alpha(), 0.4f);
        auto* obstacle = copy->find("Obstacle")->getComponent<MeshRenderer>();
        // glTF keeps the material on the primitive, inside the mesh, and the two nodes pair this
        // mesh with materials in opposite order. They still have to end up with one shared Mesh.
        EXPECT_EQ(obstacle->mesh(), ground->mesh());
        EXPECT_EQ(obstacle->sharedMaterials()[0]->name(), "Glass");

        // Colliders and layers.
        auto* box = copy->find("Ground")->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->size(), (Vector3{3000, 1, 20}));
        EXPECT_EQ(box->center(), (Vector3{1500, -0.5f, 0}));
        EXPECT_FALSE(box->isTrigger());
        EXPECT_EQ(box->layer(), 9);
        auto* trigger = copy->find("Obstacle")->getComponent<BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger());
        // The obstacle's collider was given no layer, so it comes back on layer 0.
        EXPECT_EQ(trigger->layer(), 0);
        EXPECT_EQ(copy->find("Ground")->getComponent<NodeExtras>(), nullptr);  // nothing left over

        // Free-form data, exactly.
        auto* extras = copy->find("CheckPoints")->getComponent<NodeExtras>();
        ASSERT_NE(extras, nullptr);
        std::vector<Vector3> pts;
        ASSERT_TRUE((*extras)["Parameterized_CPPositions"].asVector3List(pts));
        EXPECT_EQ(pts, checkpoints());
        // 3012.625 has an exact binary form, so plain equality is right here.
        EXPECT_EQ((*extras)["fPathLength"].asFloat(), 3012.625f);
        EXPECT_EQ(extras->data, original->find("CheckPoints")->getComponent<NodeExtras>()->data)
            << extras->data.toJson();

        // Clips, on the node that had them, with their paths, keys and wrap modes.
        auto* player = copy->find("Prisoner")->getComponent<ClipPlayer>();
        ASSERT_NE(player, nullptr);
        // The player belongs on the runner that had it, not on the root of the copy.
        EXPECT_EQ(copy->getComponent<ClipPlayer>(), nullptr);
        ASSERT_NE(player->state("run"), nullptr);
        ASSERT_NE(player->state("jump"), nullptr);
        const AnimationClip& run = player->state("run")->clip();
        EXPECT_EQ(run.wrapMode, WrapMode::Loop);
        EXPECT_FLOAT_EQ(run.length, 1.0f);
        ASSERT_EQ(run.translations.size(), 1u);
        EXPECT_EQ(run.translations[0].path, "Hips");
        EXPECT_EQ(run.translations[0].values[1], (Vector3{0, 1.2f, 0}));
        ASSERT_EQ(run.rotations.size(), 1u);
        EXPECT_EQ(run.rotations[0].path, "Hips/Spine");
        EXPECT_EQ(run.rotations[0].interpolation, Interpolation::Step);
        const AnimationClip& jump = player->state("jump")->clip();
        // The jump was built without setting a wrap mode, and it returns as Once.
        EXPECT_EQ(jump.wrapMode, WrapMode::Once);
        ASSERT_EQ(jump.scales.size(), 1u);
        EXPECT_EQ(jump.scales[0].path, "");

        // And the clip drives the copy's nodes.
        player->play("run");
        engine.runFrame(0.25);
        // At 0.25 seconds the clip is halfway between the keys at 0 (y = 1) and 0.5 (y = 1.2),
        // which gives 1.1.
        EXPECT_NEAR(copy->find("Prisoner/Hips")->localPosition().y, 1.1f, 1e-3f);
    }
}

// Both instances come from a single loaded model. Meshes, clips and shared materials are compared
// by identity, since equal copies would waste memory without failing a comparison by value.
TEST(GltfRoundTrip, InstancesShareDataButNotNodesOrMaterialCopies) {
    Engine engine;
    GltfWriter writer;
    writer.addSubtree(*buildPatch(engine));
    auto path = tempDir() / "pool.gltf";
    ASSERT_TRUE(writer.save(path));
    auto model = Model::load(path);
    ASSERT_TRUE(model);
    Node* pool = engine.createNode("Pool");
    Node* a = model->instantiate(engine, pool);
    Node* b = model->instantiate(engine, pool);
    ASSERT_EQ(pool->childCount(), 2u);
    auto* ra = a->find("Ground")->getComponent<MeshRenderer>();
    auto* rb = b->find("Ground")->getComponent<MeshRenderer>();
    EXPECT_EQ(ra->mesh(), rb->mesh());
    EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());
    EXPECT_EQ(&a->find("Prisoner")->getComponent<ClipPlayer>()->state("run")->clip(),
              &b->find("Prisoner")->getComponent<ClipPlayer>()->state("run")->clip());
    // material() gives the renderer its own copy, unlike sharedMaterial(). Instance a changes its
    // copy, and b still sees the road's original alpha of 1. The check for a shared material has
    // to come before this.
    ra->material()->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(rb->material()->alpha(), 1.0f);
    a->find("Obstacle")->setLocalPosition({0, 0, 0});
    EXPECT_EQ(b->find("Obstacle")->localPosition(), (Vector3{812.5f, 2, -4}));
}

TEST(GltfWriter, RefusesContentItCannotWriteAndNamesTheFile) {
    // The lambdas capture nothing, so they convert to the plain function pointer in fill. Each one
    // puts a single fault into an empty writer.
    struct Case {
        const char* what;
        void (*fill)(GltfWriter&);
        const char* message;
    } cases[] = {
        {"unknown parent", [](GltfWriter& w) { w.addNode("A", 5); }, "node \"A\" has an unknown parent"},
        {"bad mesh",
         [](GltfWriter& w) {
             auto m = std::make_shared<Mesh>();
             m->positions = {{0, 0, 0}};
             // Index 1 needs two vertices and the mesh has one.
             m->indices = {0, 0, 1};
             w.setRenderer(w.addNode("A"), w.addMesh(m), {});
         },
         "index 1 past the 1 vertices"},
        {"unresolved track",
         [](GltfWriter& w) {
             AnimationClip c;
             c.name = "wave";
             // "Body" has no child called "Arm", so the path leads nowhere.
             c.translations.push_back({"Arm", {0, 1}, {{0, 0, 0}, {1, 0, 0}}});
             w.addAnimation(c, w.addNode("Body"));
         },
         "animation \"wave\": no node at path \"Arm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GltfWriter w;
        c.fill(w);
        // The sink is created after the writer is filled, so the expected message has to come from
        // save itself.
        CaptureLogSink log;
        auto path = tempDir() / "refused.gltf";
        // All cases use one file name. A file left by an earlier run would make the existence
        // check below fail for the wrong reason.
        std::filesystem::remove(path);
        EXPECT_FALSE(w.save(path));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(log.contains("GltfWriter: [" + path.string() + "]"));
        EXPECT_TRUE(log.contains(c.message)) << (log.entries.empty() ? "" : log.entries[0].text);
    }
}

TEST(GltfRoundTrip, SkinsSurviveAndAMeshNamingJointsItsSkinLacksIsDrawnUnbent) {
    auto mesh = std::make_shared<Mesh>(*groundMesh());
    // One entry per vertex of the ground mesh. The fourth vertex is weighted to joints 0 to 3, so
    // a skin needs at least four joints to carry this mesh.
    mesh->skin = {{{0, 0, 0, 0}, {1, 0, 0, 0}},         {{1, 0, 0, 0}, {1, 0, 0, 0}},
                  {{0, 1, 0, 0}, {0.25f, 0.75f, 0, 0}}, {{0, 1, 2, 3}, {0.4f, 0.3f, 0.2f, 0.1f}},
                  {{1, 0, 0, 0}, {1, 0, 0, 0}},         {{0, 0, 0, 0}, {1, 0, 0, 0}}};
    GltfWriter w;
    const int root = w.addNode("Rig");
    // The joints form a chain, A over B over C over D, so each world transform includes those of
    // the joints above it. With the transforms set below, B rests at (1,2,3) + (0,4,0) = (1,6,3),
    // turned by 90 degrees.
    const int a = w.addNode("A", root), b = w.addNode("B", a), c = w.addNode("C", b), d = w.addNode("D", c);
    w.setTransform(a, {1, 2, 3});
    w.setTransform(b, {0, 4, 0}, Quaternion::euler({0, 90, 0}));
    const int good = w.addNode("Good", root), bad = w.addNode("Bad", root);
    const int mat = w.addMaterial(std::make_shared<Material>("M"));
    // Two materials, one for each submesh of the mesh.
    w.setRenderer(good, w.addMesh(mesh), {mat, mat});
    w.setRenderer(bad, w.addMesh(mesh), {mat, mat});
    w.setSkin(good, w.addSkin("Four", {a, b, c, d}));
    w.setSkin(bad, w.addSkin("Two", {a, b}));  // the mesh names joints 2 and 3 too
    const auto file = tempDir() / "skinned.glb";
    ASSERT_TRUE(w.save(file));

    // Created after the save, so only messages from loading are captured.
    CaptureLogSink log;
    auto model = Model::load(file);
    ASSERT_TRUE(model);
    EXPECT_TRUE(log.contains("node \"Bad\": the mesh names joints its skin does not have; drawn unbent"));
    ASSERT_EQ(model->skins.size(), 2u);
    // The loaded nodes keep the writer's indices, which is why a, b, good and bad can be used on
    // the model too.
    EXPECT_EQ(model->skins[0].joints, (std::vector<int>{a, b, c, d}));
    EXPECT_EQ(model->meshes[0]->skin, mesh->skin);
    EXPECT_EQ(model->nodes[static_cast<size_t>(good)].skin, 0);
    // -1 stands for no skin: the unsuitable one is dropped from this node, while both skins remain
    // in the model's list.
    EXPECT_EQ(model->nodes[static_cast<size_t>(bad)].skin, -1);

    // The bind matrices written from the rest pose undo each joint's world transform.
    Engine engine;
    Node* rig = model->instantiate(engine);
    auto* r = rig->find("Good")->getComponent<MeshRenderer>();
    ASSERT_TRUE(r->skin());
    ASSERT_EQ(r->joints().size(), 4u);
    // Joint indices have been resolved to nodes of this instance, in the order of the skin's list.
    EXPECT_EQ(r->joints()[1].get(), rig->find("A/B"));
    EXPECT_FALSE(rig->find("Bad")->getComponent<MeshRenderer>()->skin());
    const Matrix4& inv = r->skin()->inverseBindMatrices[1];
    const Vector3 p{5, -2, 7};
    // Multiplies the matrix by the point by hand. Elements are stored by column, so m[12] to m[14]
    // are the translation. The result is p as seen from joint B at rest, and B's own transform
    // then has to bring it back to p.
    const Vector3 local{inv.m[0] * p.x + inv.m[4] * p.y + inv.m[8] * p.z + inv.m[12],
                        inv.m[1] * p.x + inv.m[5] * p.y + inv.m[9] * p.z + inv.m[13],
                        inv.m[2] * p.x + inv.m[6] * p.y + inv.m[10] * p.z + inv.m[14]};
    const Vector3 back = rig->find("A/B")->transformPoint(local);
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);

    // Written again from the live nodes, the skin comes back the same.
    GltfWriter again;
    // This time the skin comes from the renderer on the live nodes, not from setSkin calls. Only
    // "Good" still has one, hence a single skin in the file read back.
    again.addSubtree(*rig);
    ASSERT_TRUE(again.save(tempDir() / "skinned-again.glb"));
    auto reread = Model::load(tempDir() / "skinned-again.glb");
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->skins.size(), 1u);
    // The matrices are compared without a tolerance, so a second trip through a file may not let
    // them drift at all.
    EXPECT_EQ(reread->skins[0].skin->inverseBindMatrices, r->skin()->inverseBindMatrices);
}
