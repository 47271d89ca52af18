// The generated content files themselves: the track pieces' prepared curves join at every
// boundary and their only boxes are walkable ground, on the ground layer; the sound clips are audible,
// unclipped, and the loops join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/GameContent.h"
#include "platform/assets/Model.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "run/RunLayers.h"

namespace gametest {
namespace {

using platform::Vector3;

float headingDegrees(const Vector3& d) { return std::atan2(d.z, d.x) * 180.0f / platform::kPi; }

// The model node's children, recursively, that carry colliders, with the name of the direct
// child of the root they are under.
void colliderNodes(const platform::Model& m, int node, const std::string& group,
                   std::vector<std::pair<std::string, const platform::ModelNode*>>& out) {
    const auto& n = m.nodes[node];
    if (!n.colliders.empty()) out.push_back({group, &n});
    for (int c : n.children) colliderNodes(m, c, group.empty() ? m.nodes[c].name : group, out);
}

class TrackPieceContentTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TrackPieceContentTest, CurveRunsFromZeroTo3000StraightAlongXAtBothEnds) {
    auto model = game::GameContent::model(GetParam());
    ASSERT_TRUE(model);
    const int cps = model->findNode("CheckPoints");
    ASSERT_GE(cps, 0);
    const auto& extras = model->nodes[cps].extras;
    std::vector<Vector3> p;
    ASSERT_TRUE(extras["Parameterized_CPPositions"].asVector3List(p));
    ASSERT_EQ(p.size(), 53u);
    const float length = extras["fPathLength"].asFloat(0);

    // The curve passes through p[1] at its start and p[51] at its end; its tangents there
    // are (p[2] - p[0]) / 2 and (p[52] - p[50]) / 2.
    EXPECT_NEAR(p[1].x, 0, 1.0f);
    EXPECT_NEAR(p[1].z, 0, 0.5f);
    EXPECT_NEAR(p[51].x, 3000, 1.0f);
    EXPECT_NEAR(p[51].z, p[1].z, 0.5f);
    // Within a degree: the curves leave the ends level, and the checkpoints 100 apart let the
    // ends' tangents lean by about half a degree on the curved pieces.
    EXPECT_NEAR(headingDegrees(p[2] - p[0]), 0, 1.0f);
    EXPECT_NEAR(headingDegrees(p[52] - p[50]), 0, 1.0f);
    for (const auto& q : p) EXPECT_EQ(q.y, 0);
    // Nearly equal spacing, and a length that matches the points.
    float chords = 0, shortest = 1e9f, longest = 0;
    for (size_t i = 1; i < 51; ++i) {
        const float d = Vector3::distance(p[i], p[i + 1]);
        chords += d;
        shortest = std::min(shortest, d);
        longest = std::max(longest, d);
    }
    EXPECT_LT(longest - shortest, 0.05f * longest);
    EXPECT_GE(length, 2999);
    EXPECT_NEAR(length, chords, 0.002f * length);
}

TEST_P(TrackPieceContentTest, EveryBoxIsWalkableGroundOnLayer9) {
    auto model = game::GameContent::model(GetParam());
    ASSERT_TRUE(model);
    std::vector<std::pair<std::string, const platform::ModelNode*>> boxes;
    colliderNodes(*model, model->roots.front(), "", boxes);
    // A box that nothing walks on, casts for or touches (the runner keeps to its lanes) would
    // only cost: each one is brought into the physics world and out again at every piece switch.
    for (const auto& [group, node] : boxes) {
        EXPECT_TRUE(group == "Ground" || group == run::RunLayers::kPitFloorGroup) << group << "/" << node->name;
        EXPECT_EQ(node->layer, run::RunLayers::kGround) << group << "/" << node->name;
    }
    EXPECT_GT(boxes.size(), 50u);

    // Placed in a scene, the ground answers the runner's downward casts along the whole lane
    // width, and both ends stand at height 0 so that consecutive pieces join.
    platform::Engine engine;
    ASSERT_NE(model->instantiate(engine), nullptr);
    platform::Physics::syncTransforms();
    for (float x : {1.0f, 2999.0f}) {
        for (float z : {-16.0f, 0.0f, 16.0f}) {
            platform::RaycastHit hit;
            ASSERT_TRUE(platform::Physics::lineCast({x, 100, z}, {x, -100, z}, hit, run::RunLayers::kGroundMask))
                << "x " << x << " z " << z;
            EXPECT_NEAR(hit.point.y, 0, 0.05f);
        }
    }
}

// The road's top is one textured strip: the texture decoded, UVs on every vertex, and the
// texture's repeat along the road a whole number of times per piece, so it runs on across joins.
TEST_P(TrackPieceContentTest, RoadSurfaceIsTexturedAndItsPatternRunsOnAcrossTheJoins) {
    auto model = game::GameContent::model(GetParam());
    ASSERT_TRUE(model);
    const int surface = model->findNode("Surface");
    ASSERT_GE(surface, 0);
    const platform::ModelNode& node = model->nodes[surface];
    ASSERT_GE(node.mesh, 0);
    ASSERT_EQ(node.materials.size(), 1u);
    const auto& texture = model->materials[node.materials[0]]->textureImage();
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->valid());
    const platform::Mesh& mesh = *model->meshes[node.mesh];
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    float uAtStart = 1e9f, uAtEnd = -1e9f;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        if (mesh.positions[i].x < 1) uAtStart = std::min(uAtStart, mesh.uvs[i].x);
        if (mesh.positions[i].x > 2999) uAtEnd = std::max(uAtEnd, mesh.uvs[i].x);
    }
    EXPECT_FLOAT_EQ(uAtStart, 0);
    EXPECT_GE(uAtEnd, 1);
    EXPECT_FLOAT_EQ(uAtEnd, std::round(uAtEnd));
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        // Along x by one scale, so where one span ends and the next begins the texture agrees
        // (the strip's edges stand square to the centre line, a few units off its x on curves).
        EXPECT_NEAR(mesh.uvs[i].x * 3000 / uAtEnd, mesh.positions[i].x, 8.0f) << i;
        EXPECT_GE(mesh.uvs[i].y, 0);
        EXPECT_LE(mesh.uvs[i].y, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, TrackPieceContentTest, ::testing::ValuesIn(game::GameContent::trackPieces()),
                         [](const auto& info) {
                             std::string n = info.param.substr(info.param.find('/') + 1);
                             return n.substr(0, n.find('.'));
                         });

TEST(SoundFilesTest, EveryClipIsAudibleUnclippedAndLoopsJoinWithoutAClick) {
    namespace fs = std::filesystem;
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(game::GameContent::soundsDir())) {
        if (entry.path().extension() != ".wav" && entry.path().extension() != ".ogg") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++clips;
        auto clip = platform::AudioClip::load(entry.path(), platform::AudioKeep::Decoded);
        ASSERT_TRUE(clip);
        ASSERT_FALSE(clip->empty());
        const auto& s = clip->samples();
        const int ch = clip->channels();
        double energy = 0, step = 0;
        float peak = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            energy += double(s[i]) * s[i];
            peak = std::max(peak, std::fabs(s[i]));
            if (i >= size_t(ch)) step += std::fabs(s[i] - s[i - ch]);
        }
        const double rms = std::sqrt(energy / s.size());
        const double typicalStep = step / (s.size() - ch);
        EXPECT_GT(rms, 0.02) << "nearly silent";
        EXPECT_LT(peak, 1.0f) << "clips";
        const bool music = name.rfind("music_", 0) == 0;
        if (music) {
            // Over a minute, so the loop is not heard as one, and really stereo.
            EXPECT_GE(clip->length(), 60.0f);
            ASSERT_EQ(ch, 2);
            auto played = platform::AudioClip::load(entry.path());
            ASSERT_TRUE(played);
            EXPECT_TRUE(played->streamed()) << "the game plays its music from the encoded file";
            EXPECT_EQ(played->frames(), clip->frames());
            double side = 0;
            for (size_t i = 0; i + 1 < s.size(); i += 2) side += double(s[i] - s[i + 1]) * (s[i] - s[i + 1]);
            EXPECT_GT(std::sqrt(side / (s.size() / 2)), 0.1 * rms) << "left and right (nearly) the same";
        }
        const bool loops = name == "footsteps" || name == "siren" || music;
        if (!loops) continue;
        for (int c = 0; c < ch; ++c) {
            const float seam = std::fabs(s[c] - s[s.size() - ch + c]);
            EXPECT_LT(seam, 3 * typicalStep + 1e-4) << "a click where the loop joins";
        }
    }
    EXPECT_GE(clips, 21);
}

}  // namespace
}  // namespace gametest

TEST(WindowIconTest, IsASquarePngWithSeeThroughCorners) {
    const auto file = platform::Resources::assetsRoot() / "icon.png";
    platform::Image icon = platform::Screenshot::readPng(file.string());
    ASSERT_GT(icon.width, 0) << file;
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_EQ(icon.pixel(0, 0)[3], 0);
    EXPECT_EQ(icon.pixel(icon.width / 2, icon.height / 2)[3], 255);
}
