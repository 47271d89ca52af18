// Every answer reads apart from the others at a glance, by shape and by colour, also to a
// red-green colour-blind eye: the colour that covers most of an obstacle, seen with protanopia
// and with deuteranopia, differs from those of the other answers' obstacles by a clear margin;
// and the shapes differ (jumped: low from the ground up; slid under: a bar high above open
// space; dodged: a tall solid block in one lane).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/GameContent.h"
#include "platform/assets/Model.h"
#include "platform/render/ColourVision.h"
#include "platform/render/Mesh.h"

namespace gametest {
namespace {

using platform::Color;

struct Look {
    std::string name, answer;
    Color main;  // the colour covering the largest area
    platform::ModelBoxCollider box;
};

// The colour of largest area among an obstacle's triangles (vertex colours, flat shaded).
Color mainColour(const platform::Mesh& m) {
    std::map<std::tuple<int, int, int>, std::pair<double, Color>> area;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.positions[m.indices[i]];
        const auto& b = m.positions[m.indices[i + 1]];
        const auto& c = m.positions[m.indices[i + 2]];
        const double s = platform::Vector3::cross(b - a, c - a).magnitude() * 0.5;
        // Shaded sides are the same paint: group colours by hue and saturation, keep the top's.
        const Color col = m.colors[m.indices[i]];
        const float hi = std::max({col.r, col.g, col.b}) + 1e-4f;
        auto key = std::make_tuple(int(col.r / hi * 8), int(col.g / hi * 8), int(col.b / hi * 8));
        auto& e = area[key];
        e.first += s;
        if (hi > std::max({e.second.r, e.second.g, e.second.b})) e.second = col;
    }
    std::pair<double, Color> best{-1, {}};
    for (const auto& [k, e] : area)
        if (e.first > best.first) best = e;
    return best.second;
}

std::vector<Look> looks() {
    std::vector<Look> out;
    for (const auto& file : game::GameContent::obstacles()) {
        auto model = game::GameContent::model(file);
        EXPECT_TRUE(model) << file;
        if (!model) continue;
        const auto& root = model->nodes[model->roots.front()];
        EXPECT_GE(root.mesh, 0) << file;
        EXPECT_FALSE(root.colliders.empty()) << file;
        if (root.mesh < 0 || root.colliders.empty()) continue;
        out.push_back({root.name, root.extras["avoid"].asString(""), mainColour(*model->meshes[root.mesh]),
                       root.colliders.front()});
    }
    return out;
}

TEST(AnswerLooksContentTest, AnswersDifferInColourToEveryEyeAndInShape) {
    const auto all = looks();
    ASSERT_EQ(all.size(), game::GameContent::obstacles().size());
    float closest = 1e9f;
    for (auto d : {platform::Deficiency::Protanopia, platform::Deficiency::Deuteranopia}) {
        for (const auto& a : all) {
            for (const auto& b : all) {
                if (a.answer == b.answer) continue;
                const float e = platform::ColourVision::deltaE(platform::ColourVision::simulate(a.main, d),
                                                               platform::ColourVision::simulate(b.main, d));
                closest = std::min(closest, e);
                EXPECT_GE(e, 25) << a.name << " (" << a.answer << ") and " << b.name << " (" << b.answer
                                 << ") look alike with " << platform::ColourVision::name(d);
            }
        }
    }
    RecordProperty("closestDeltaE", std::to_string(closest));
    for (const auto& l : all) {
        SCOPED_TRACE(l.name);
        const float bottom = l.box.center.y - l.box.size.y * 0.5f, top = l.box.center.y + l.box.size.y * 0.5f;
        if (l.answer == "jump") {
            EXPECT_LT(top, 7);  // low, from the ground up
            EXPECT_LT(bottom, 0.5f);
        } else if (l.answer == "slide") {
            EXPECT_GT(bottom, 10);  // a bar over open space
            EXPECT_LT(l.box.size.y, 5);
        } else {
            EXPECT_EQ(l.answer, "dodge");
            EXPECT_GT(top, 9);  // a tall solid block standing on the ground
            EXPECT_LT(bottom, 0.5f);
            EXPECT_LT(l.box.size.z, 15);  // in one lane
        }
    }
}

TEST(AnswerLooksContentTest, SimulationKeepsGreysAndMergesRedWithGreen) {
    // Greys look the same to everyone; a pure red and a green of similar lightness, far apart
    // to a typical eye, come close together with either deficiency.
    const Color grey{0.5f, 0.5f, 0.5f}, red{0.8f, 0.2f, 0.1f}, green{0.45f, 0.45f, 0.1f};
    for (auto d : {platform::Deficiency::Protanopia, platform::Deficiency::Deuteranopia}) {
        EXPECT_LT(platform::ColourVision::deltaE(platform::ColourVision::simulate(grey, d), grey), 1.5f);
        const float seen = platform::ColourVision::deltaE(platform::ColourVision::simulate(red, d),
                                                          platform::ColourVision::simulate(green, d));
        EXPECT_LT(seen, 0.5f * platform::ColourVision::deltaE(red, green)) << platform::ColourVision::name(d);
    }
}

}  // namespace
}  // namespace gametest
