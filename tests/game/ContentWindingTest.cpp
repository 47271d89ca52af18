// Every triangle of the game's content faces the way its normals say (counter-clockwise seen
// from the front), so the renderer can cull back faces without losing a front one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/Outfits.h"
#include "game/GameContent.h"
#include "platform/assets/Model.h"
#include "platform/render/Mesh.h"

namespace gametest {
namespace {

TEST(ContentWindingTest, EveryTriangleWindsTowardsItsNormal) {
    int triangles = 0;
    std::vector<std::string> files = game::GameContent::allFiles();
    for (const frontend::Outfit& o : frontend::Outfits::all())  // every hat, worn or not
        if (o.hat) files.push_back(o.hat);
    for (const auto& file : files) {
        auto model = game::GameContent::model(file);
        ASSERT_TRUE(model) << file;
        int wrong = 0;
        for (const auto& mesh : model->meshes) {
            if (!mesh || mesh->normals.size() != mesh->positions.size()) continue;
            for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
                const platform::Vector3 face = platform::Vector3::cross(mesh->positions[b] - mesh->positions[a],
                                                                        mesh->positions[c] - mesh->positions[a]);
                if (face.sqrMagnitude() < 1e-10f) continue;  // degenerate: nothing to see either way
                const platform::Vector3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
                ++triangles;
                if (platform::Vector3::dot(face, n) <= 0) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << file << " has triangles wound against their normals";
    }
    EXPECT_GT(triangles, 10000);
}

}  // namespace
}  // namespace gametest
