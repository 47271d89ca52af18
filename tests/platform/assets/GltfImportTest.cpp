/*
 * Feeds the glTF importer small files and checks what comes out. Most cases start from one
 * triangle written as JSON text, which a test edits by string replacement, saves to a temporary
 * folder and loads with Model::load. The resulting Model is then read directly, or instantiated
 * into an Engine to look at nodes and renderers. Failures are judged by two signs together: a null
 * model and a captured log message that names the file. The later tests damage real files from
 * GltfWriter at random and read a skinned sample from the source tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/anim/ClipPlayer.h"
#include "platform/assets/GltfImporter.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/Model.h"
#include "platform/core/Log.h"
#include "platform/crypto/Base64.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// All files go into one folder under the system's temporary directory and stay there afterwards.
// Writing a name again replaces the old content. The stream is a temporary, so it is flushed and
// closed at the end of its statement, before a caller can load the path.
std::filesystem::path writeText(const std::string& name, const std::string& text) {
    auto dir = std::filesystem::temp_directory_path() / "runaway_gltf_tests";
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Changes the first match only. A pattern that is not found fails the test and prints the pattern,
// so an edit to the text of triangle() cannot quietly turn a malformed case into a valid one. The
// text then comes back unchanged and the test runs on.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One triangle with byte colours, written by hand the way other tools write glTF: a matrix
// transform, an unnamed second root, no material.
std::string triangle(uint16_t lastIndex = 2) {
    // Layout of the 56 bytes: nine floats of positions at 0 to 35, three 16-bit indices at 36 to
    // 41, two bytes of padding, then three RGBA colours at 44 to 55. The padding puts the colours
    // on a multiple of four. The byteOffset values in the JSON below must follow any change here.
    std::vector<uint8_t> buf(56, 0);
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(buf.data(), pos, 36);
    // With the default of 2 the triangle is valid; a larger value points past its three vertices.
    const uint16_t idx[3] = {0, 1, lastIndex};
    std::memcpy(buf.data() + 36, idx, 6);
    // The last alpha is 51, which a normalized byte accessor reads as 51 / 255 = 0.2.
    const uint8_t col[12] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 51};
    std::memcpy(buf.data() + 44, col, 12);
    // The tests match pieces of this text literally, spaces included, so reformatting it breaks
    // their replacements. glTF matrices are stored column by column: node A has the columns
    // (0,0,-2), (0,2,0) and (2,0,0) and the translation (5,6,7).
    return R"({"asset":{"version":"2.0"},
 "buffers":[{"byteLength":56,"uri":"data:application/octet-stream;base64,)" +
           Base64::encode(buf) + R"("}],
 "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6},
                {"buffer":0,"byteOffset":44,"byteLength":12}],
 "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
              {"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"},
              {"bufferView":2,"componentType":5121,"normalized":true,"count":3,"type":"VEC4"}],
 "meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0,"COLOR_0":2},"indices":1}]}],
 "nodes":[{"name":"A","mesh":0,"matrix":[0,0,-2,0, 0,2,0,0, 2,0,0,0, 5,6,7,1]},{"children":[]}],
 "scenes":[{"nodes":[0,1]}],"scene":0})";
}

}  // namespace

// Covers input that is legal but differs from what a simple exporter gives: a matrix in place of
// separate position, rotation and scale, two scene roots, a node without a name, byte colours, and
// a primitive without normals or material.
TEST(GltfImporter, ReadsForeignGlTfConventions) {
    auto model = Model::load(writeText("hand.gltf", triangle()));
    ASSERT_TRUE(model);
    Engine engine;
    Node* root = model->instantiate(engine);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "hand");  // two roots: wrapped in a node named after the file
    ASSERT_EQ(root->childCount(), 2u);
    // The second node has no name, so it is called after its index in the file's node list.
    EXPECT_EQ(root->child(1)->name(), "Node1");
    Node* a = root->child(0);
    EXPECT_EQ(a->localPosition(), (Vector3{5, 6, 7}));
    // Each matrix column has length 2, which becomes the scale. Dividing it out leaves the pure
    // rotation checked next: the x column (0,0,-2) becomes (0,0,-1).
    EXPECT_NEAR(Vector3::distance(a->localScale(), {2, 2, 2}), 0, 1e-5f);
    // Columns x→-z, y→y, z→x: a yaw of -90 degrees.
    Vector3 x = a->localRotation() * Vector3::right();
    EXPECT_NEAR(Vector3::distance(x, {0, 0, -1}), 0, 1e-5f);
    auto* r = a->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    const Mesh& m = *r->mesh();
    // The file holds 16-bit indices; the mesh keeps them as 32-bit ones.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(m.colors.size(), 3u);
    EXPECT_NEAR(m.colors[2].a, 0.2f, 1e-6f);
    EXPECT_TRUE(m.normals.empty());
    // The primitive names no material, yet the renderer still gets one slot, filled with a
    // material called "Default".
    ASSERT_EQ(r->sharedMaterials().size(), 1u);
    EXPECT_EQ(r->sharedMaterial()->name(), "Default");
}

// Texture n uses image n here, so a material's texture index picks the case: 0 is a file beside
// the model, 1 a file that does not exist, 2 a PNG embedded as base64, and 3 embedded bytes that
// are no PNG. The last material has no texture at all.
TEST(GltfImporter, BaseColourTexturesAreDecodedOncePerImageBesideTheFileOrInsideIt) {
    // A 2 × 1 image: red, then blue.
    Image png;
    png.width = 2;
    png.height = 1;
    png.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    // Called for its side effect of creating the folder, and to learn where that folder is. The
    // image must lie beside the model because its URI is relative.
    const auto dir = writeText("unused.txt", "").parent_path();
    ASSERT_TRUE(Screenshot::writePng((dir / "red_blue.png").string(), png));
    std::ifstream in(dir / "red_blue.png", std::ios::binary);
    // The PNG is read back so that the embedded image holds the very same bytes as the file. The
    // extra parentheses around the first argument keep the line from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The new arrays go in just before the "scenes" key, so the replacement has to end with that
    // key again.
    const std::string text = replaced(triangle(), R"("scenes":)",
                                      R"("materials":[
   {"name":"Beside","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},
   {"name":"AlsoBeside","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},
   {"name":"Missing","pbrMetallicRoughness":{"baseColorTexture":{"index":1}}},
   {"name":"Inside","pbrMetallicRoughness":{"baseColorTexture":{"index":2}}},
   {"name":"Broken","pbrMetallicRoughness":{"baseColorTexture":{"index":3}}},
   {"name":"Plain"}],
 "textures":[{"source":0},{"source":1},{"source":2},{"source":3}],
 "images":[{"uri":"red_blue.png"},{"uri":"no_such.png"},
           {"uri":"data:image/png;base64,)" +
                                          Base64::encode(bytes) + R"("},
           {"uri":"data:image/png;base64,)" +
                                          Base64::encode(std::vector<uint8_t>(40, 7)) + R"("}],
 "scenes":)");
    CaptureLogSink log;
    auto model = Model::load(writeText("textured.gltf", text));
    ASSERT_TRUE(model);
    // A lower bound, because the triangle names none of these six materials and the list may also
    // hold the one it falls back to.
    ASSERT_GE(model->materials.size(), 6u);
    const auto& beside = model->materials[0]->textureImage();
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->width, 2);
    EXPECT_EQ(beside->height, 1);
    EXPECT_EQ(beside->pixels, png.rgba);
    // This compares the image handles, not the pixels: two materials with equal but separately
    // decoded images would fail.
    EXPECT_EQ(model->materials[1]->textureImage(), beside);  // one image, decoded once
    EXPECT_EQ(model->materials[0]->texture(), "red_blue.png");
    // A missing or broken image: logged, the material untextured, the model loaded.
    EXPECT_FALSE(model->materials[2]->textureImage());
    EXPECT_TRUE(log.contains("no_such.png"));
    const auto& inside = model->materials[3]->textureImage();
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->pixels, png.rgba);
    // The embedded copy has the same pixels but counts as an image of its own, with its own id.
    EXPECT_NE(inside->id(), beside->id());
    EXPECT_FALSE(model->materials[4]->textureImage());
    EXPECT_TRUE(log.contains("cannot be decoded"));
    EXPECT_FALSE(model->materials[5]->textureImage());
}

// Sharing here goes across separate Model::load calls, where the test before looked at materials
// within one model. What identifies an image has to include its content, since the last part
// reuses the file name.
TEST(GltfImporter, ModelsSharingAnImageFileShareItsDecodedTextureUntilTheFileChanges) {
    // Every track piece carries the road's image beside it: decoded once for all of them.
    Image png;
    png.width = 1;
    png.height = 1;
    png.rgba = {10, 20, 30, 255};
    const auto dir = writeText("unused.txt", "").parent_path();
    ASSERT_TRUE(Screenshot::writePng((dir / "shared.png").string(), png));
    const std::string text =
        replaced(triangle(), R"("scenes":)",
                 R"("materials":[{"name":"Road","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],
 "textures":[{"source":0}], "images":[{"uri":"shared.png"}],
 "scenes":)");
    // Both models hold the same text and differ only in file name, so both refer to the same
    // shared.png.
    auto first = Model::load(writeText("piece_a.gltf", text));
    auto second = Model::load(writeText("piece_b.gltf", text));
    ASSERT_TRUE(first && second);
    // The first model and this handle keep the old image alive to the end of the test, so the
    // later inequality compares two images that exist at the same time.
    const auto image = first->materials[0]->textureImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(second->materials[0]->textureImage(), image);
    EXPECT_EQ(image->pixels, png.rgba);

    // Other bytes under the same name are another image.
    png.rgba = {40, 50, 60, 255};
    // The name and the 1 × 1 size stay the same and only the colour differs, so neither of those
    // is enough to notice the change.
    ASSERT_TRUE(Screenshot::writePng((dir / "shared.png").string(), png));
    auto third = Model::load(writeText("piece_c.gltf", text));
    ASSERT_TRUE(third && third->materials[0]->textureImage());
    EXPECT_NE(third->materials[0]->textureImage(), image);
    EXPECT_EQ(third->materials[0]->textureImage()->pixels, png.rgba);
    // The model loaded earlier keeps its old pixels; a changed file affects later loads only.
    EXPECT_EQ(first->materials[0]->textureImage()->pixels, (std::vector<uint8_t>{10, 20, 30, 255}));
}

TEST(GltfImporter, AttributesOnlySomePrimitivesHaveAreFilledInAndMeshesHoldNoSpareRoom) {
    // Two primitives on their own vertices: colours on the second only, normals, UVs and joints
    // on neither. The first gets white; a rigid, unlit, untextured mesh keeps no room for what it
    // lacks (a session holds every model's meshes).
    std::string text = replaced(
        triangle(), R"("meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0,"COLOR_0":2},"indices":1}]}])",
        R"("meshes":[{"name":"Tri","primitives":[
   {"attributes":{"POSITION":0},"indices":1},
   {"attributes":{"POSITION":3,"COLOR_0":2},"indices":1}]}])");
    // Adds accessor 3, a second description of the same position bytes. The second primitive
    // thereby has a position accessor of its own, and its vertices are appended: 3 + 3 = 6.
    text = replaced(text, R"({"bufferView":2,"componentType":5121,"normalized":true,"count":3,"type":"VEC4"}])",
                    R"({"bufferView":2,"componentType":5121,"normalized":true,"count":3,"type":"VEC4"},
              {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}])");
    auto model = Model::load(writeText("partly_coloured.gltf", text));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->meshes.size(), 1u);
    const Mesh& m = *model->meshes[0];
    ASSERT_EQ(m.positions.size(), 6u);
    ASSERT_EQ(m.colors.size(), 6u);
    // Vertices 0 to 2 come from the primitive without colours and are filled with white. Vertex 5
    // is the third one of the coloured primitive, with alpha 51 / 255.
    EXPECT_EQ(m.colors[0], Color::white());
    EXPECT_EQ(m.colors[2], Color::white());
    EXPECT_NEAR(m.colors[5].a, 0.2f, 1e-6f);
    // The second primitive also stores 0, 1, 2; its indices are moved up by the three vertices
    // before it.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(m.normals.empty());
    EXPECT_TRUE(m.uvs.empty());
    EXPECT_TRUE(m.skin.empty());
    // Emptiness alone would not show reserved memory, so the capacities are checked too: zero for
    // absent attributes, the exact size for present ones.
    EXPECT_EQ(m.normals.capacity() + m.uvs.capacity() + m.skin.capacity(), 0u);
    EXPECT_EQ(m.positions.capacity(), m.positions.size());
    EXPECT_EQ(m.colors.capacity(), m.colors.size());
}

TEST(GltfImporter, MalformedFilesGiveNullAndAnErrorNamingTheFile) {
    const std::string good = triangle();
    // The added accessor reads two floats of the position data as key times, while the channel
    // takes its values from accessor 0, which has three. Two keys against three values is the
    // fault under test.
    const std::string anim = replaced(
        replaced(good, R"("type":"VEC4"}])",
                 R"("type":"VEC4"},{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"}])"),
        R"("scene":0)",
        R"("scene":0,"animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],"samplers":[{"input":3,"output":0}]}])");
    // Each entry has one fault, and fragment is the part of the message that describes it. In
    // count.gltf, 4 positions of 12 bytes need 48 bytes from a view of 36. In view.gltf, 44 + 120
    // runs past the 56 byte buffer. In matrix.gltf, 13 of the 16 numbers remain. In loop.gltf,
    // node 1 claims node 0, which the scene lists as a root. The explicit length 12 in garbage.glb
    // keeps the zero bytes of its header in the string.
    struct Case {
        const char* file;
        std::string text;
        const char* fragment;
    } cases[] = {
        {"index.gltf", triangle(7), "index 7 past the 3 vertices"},
        {"count.gltf", replaced(good, R"("count":3,"type":"VEC3")", R"("count":4,"type":"VEC3")"),
         "elements past the end of the buffer view"},
        {"view.gltf", replaced(good, R"("byteOffset":44,"byteLength":12)", R"("byteOffset":44,"byteLength":120)"), ""},
        {"type.gltf", replaced(good, R"("type":"VEC3")", R"("type":"VEC2")"), "wrong element type"},
        {"missing_view.gltf", replaced(good, R"({"bufferView":1,)", R"({"bufferView":9,)"), ""},
        {"child.gltf", replaced(good, R"({"children":[]})", R"({"children":[9]})"), "missing child"},
        {"self.gltf", replaced(good, R"({"children":[]})", R"({"children":[1]})"), "more than one parent"},
        {"loop.gltf", replaced(good, R"({"children":[]})", R"({"children":[0]})"), "has a parent"},
        {"base64.gltf", replaced(good, "base64,", "base64,!!"), ""},
        {"matrix.gltf", replaced(good, R"("matrix":[0,0,-2,0,)", R"("matrix":[0,)"), "malformed transform"},
        {"anim.gltf", anim, "key and value counts differ"},
        {"truncated.gltf", good.substr(0, good.size() / 2), "not valid glTF"},
        {"not_gltf.gltf", R"({"hello":1})", ""},
        {"garbage.glb", std::string("glTF\x02\0\0\0\xff\xff\0\0", 12) + std::string(40, 'x'), "not valid glTF"},
        {"empty.gltf", "", "empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new sink for each case, set up before the load, so a message from an earlier case
        // cannot satisfy the checks.
        CaptureLogSink log;
        auto path = writeText(c.file, c.text);
        EXPECT_FALSE(Model::load(path));
        EXPECT_TRUE(log.contains("GltfImporter: [" + path.string() + "]"));
        EXPECT_TRUE(log.contains(c.fragment)) << (log.entries.empty() ? "" : log.entries[0].text);
    }
    CaptureLogSink log;
    // A path that cannot be opened is reported with the same prefix as a malformed file.
    EXPECT_FALSE(Model::load("/nonexistent/Patch1.gltf"));
    EXPECT_TRUE(log.contains("GltfImporter: [/nonexistent/Patch1.gltf] cannot open file"));
}

TEST(GltfImporter, CorruptedBytesNeverCrash) {
    // Real files from our writer (one rigid, one skinned), then random damage: every load either
    // works or says why, and what loads can be instantiated, animated and queued for drawing.
    auto dir = std::filesystem::temp_directory_path() / "runaway_gltf_tests";
    std::vector<std::filesystem::path> files;
    {
        Engine engine;
        Node* n = engine.createNode("Piece");
        auto mesh = std::make_shared<Mesh>();
        mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh->indices = {0, 1, 2, 2, 1, 3};
        mesh->recalculateBounds();
        n->addComponent<MeshRenderer>(mesh, std::vector{std::make_shared<Material>("M")});
        GltfWriter w;
        w.addSubtree(*n);
        AnimationClip clip;
        clip.name = "bob";
        clip.translations.push_back({"", {0, 1}, {{0, 0, 0}, {0, 1, 0}}});
        // Index 0 is "Piece", the only node in the writer at this point. The track's empty path
        // means that node itself.
        w.addAnimation(clip, 0);
        ASSERT_TRUE(w.save(dir / "fuzz.glb"));
        files.push_back(dir / "fuzz.glb");

        // A copy, so that the rigid mesh stays without skin data. Each vertex lists four joint
        // numbers, then four weights; the second vertex is split evenly between joints 0 and 1.
        auto skinned = std::make_shared<Mesh>(*mesh);
        skinned->skin = {{{0, 0, 0, 0}, {1, 0, 0, 0}},
                         {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}},
                         {{1, 0, 0, 0}, {1, 0, 0, 0}},
                         {{1, 0, 0, 0}, {1, 0, 0, 0}}};
        skinned->recalculateBounds();
        GltfWriter s;
        // addNode returns the index by which later calls refer to the node, so a parent has to be
        // added before its children. The joint numbers in the mesh count along the list given to
        // addSkin: 0 is A and 1 is B.
        const int root = s.addNode("Rig");
        const int body = s.addNode("Body", root), a = s.addNode("A", root), b = s.addNode("B", a);
        s.setTransform(b, {0, 1, 0});
        s.setRenderer(body, s.addMesh(skinned), {s.addMaterial(std::make_shared<Material>("M"))});
        s.setSkin(body, s.addSkin("Skin", {a, b}));
        AnimationClip bend;
        bend.name = "bend";
        bend.rotations.push_back({"A/B", {0, 1}, {Quaternion{}, Quaternion::euler({0, 0, 90})}});
        s.addAnimation(bend, root);
        ASSERT_TRUE(s.save(dir / "fuzz-skinned.glb"));
        files.push_back(dir / "fuzz-skinned.glb");
    }

    Log::setConsoleEnabled(false);
    // A fixed seed makes the damage repeat from run to run with the same C library, so a failing
    // round can be found again.
    std::srand(11);
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string label = file.filename().string();
        // The undamaged file has to load first; otherwise the rounds below would say nothing about
        // damage.
        ASSERT_TRUE(GltfImporter::loadFromMemory(good, label, dir));
        int loaded = 0;
        for (int round = 0; round < 400; ++round) {
            std::vector<unsigned char> bytes = good;
            int hits = 1 + std::rand() % 4;
            // One to four bytes are hit per round. The XOR value lies between 1 and 255, so a
            // single hit does change its byte.
            for (int k = 0; k < hits; ++k)
                bytes[static_cast<size_t>(std::rand()) % bytes.size()] ^=
                    static_cast<unsigned char>(1 + std::rand() % 255);
            // Every fifth round also cuts the file short, to a length from zero up to one byte
            // less than the whole.
            if (round % 5 == 0) bytes.resize(static_cast<size_t>(std::rand()) % bytes.size());
            CaptureLogSink log;
            auto model = GltfImporter::loadFromMemory(bytes, label, dir);
            if (model) {
                ++loaded;
                Engine e;
                Node* root = model->instantiate(e);
                if (root)
                    if (auto* clips = root->getComponent<ClipPlayer>(); clips && clips->clipCount() > 0)
                        clips->play(clips->clipState(0)->name());
                // One frame lets the clip started above act on the nodes. From here to the end of
                // the block no result is compared: the round passes if the calls return.
                e.runFrame(0.1);
                Node* eye = e.createNode("Eye");
                eye->setPosition({0, 0, -10});
                auto* camera = eye->addComponent<Camera>();
                RenderQueue queue;
                queue.build(e.system<RenderWorld>(), RenderQueue::view(*camera, 1.0f));
                for (MeshRenderer* r : e.system<RenderWorld>().renderers()) (void)r->worldBounds();
            } else {
                EXPECT_TRUE(log.contains("[" + label + "]"));
            }
        }
        // Guards against an importer that rejects every damaged file, which would leave the block
        // above unused.
        EXPECT_GT(loaded, 0) << label;  // some damage lands where it does not matter
    }
    Log::setConsoleEnabled(true);
}

TEST(GltfImporter, ASceneIndexOutOfRangeIsAnErrorNamingTheFileAndTheNodesStillLoad) {
    // The triangle has a single scene, so 3 lies past the end and -2 before the start. Unlike the
    // malformed files above, this error is logged but still yields a model.
    for (const char* scene : {R"("scene":3)", R"("scene":-2)"}) {
        SCOPED_TRACE(scene);
        CaptureLogSink log;
        auto path = writeText("scene.gltf", replaced(triangle(), R"("scene":0)", scene));
        auto model = Model::load(path);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->roots.size(), 2u);  // every node without a parent, as when no scene is named
        EXPECT_TRUE(log.contains("GltfImporter: [" + path.string() + "]"))
            << (log.entries.empty() ? "" : log.entries[0].text);
        EXPECT_TRUE(log.contains("scene 3") || log.contains("scene -2"));
    }
}

TEST(GltfImporter, AnExportedSkinBringsItsJointsBindMatricesAndWeights) {
    CaptureLogSink log;
    auto model = Model::load(std::filesystem::path(RUNAWAY_SOURCE_DIR) / "tests/data/gltf-skins/RiggedSimple.gltf");
    ASSERT_TRUE(model);
    EXPECT_FALSE(log.contains("skin")) << "no warning about skins";
    ASSERT_EQ(model->skins.size(), 1u);
    const ModelSkin& s = model->skins[0];
    ASSERT_EQ(s.joints.size(), 2u);
    // Joints are indices into the model's node list, not names or pointers.
    EXPECT_EQ(model->nodes[static_cast<size_t>(s.joints[0])].name, "Bone");
    EXPECT_EQ(model->nodes[static_cast<size_t>(s.joints[1])].name, "Bone.001");
    // The file's first bind matrix moves the bone's 4.18 along z back to the origin.
    EXPECT_NEAR(s.skin->inverseBindMatrices[0].m[14], 4.18f, 0.01f);
    const int cylinder = model->findNode("Cylinder");
    // Stops here on a negative index, which the casts below would turn into a huge subscript.
    ASSERT_GE(cylinder, 0);
    EXPECT_EQ(model->nodes[static_cast<size_t>(cylinder)].skin, 0);
    const Mesh& mesh = *model->meshes[static_cast<size_t>(model->nodes[static_cast<size_t>(cylinder)].mesh)];
    ASSERT_EQ(mesh.skin.size(), 160u);
    EXPECT_EQ(mesh.jointsUsed(), 2u);
    int blended = 0;
    for (const VertexSkin& v : mesh.skin) {
        EXPECT_NEAR(v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3], 1.0f, 1e-5f);
        // The condition adds 0 or 1, so this counts the vertices on which both joints have weight.
        // With rigid weights alone the count would stay at zero.
        blended += v.weights[0] > 0 && v.weights[1] > 0;
    }
    EXPECT_GT(blended, 0) << "vertices near the middle follow both bones";
}
