// Obstacle templates, the diamond and the power-ups (magnet, shield, double diamonds). Every obstacle's answer reads at
// a glance, by shape and by colour, also to a red-green colour-blind eye (the colours keep apart on the blue-yellow
// axis and in lightness): low yellow-black fences are jumped, a blue-white bar high on posts is slid under, big solid
// red blocks are dodged; the two that span the road come in the colours of their answer.
#include <cmath>
#include <string>

#include "Content.h"
#include "MeshBuilder.h"
#include "platform/assets/GltfWriter.h"
#include "platform/render/Material.h"
#include "run/RunLayers.h"
#include "run/RunTypes.h"

namespace content {
namespace {

const Color kHazardYellow{0.98f, 0.8f, 0.1f};
const Color kHazardBlack{0.1f, 0.1f, 0.12f};
const Color kBarBlue{0.1f, 0.32f, 0.95f};
const Color kDodgeRed{0.82f, 0.16f, 0.1f};
const Color kBarWhite{0.96f, 0.96f, 0.96f};
const Color kPost{0.35f, 0.36f, 0.4f};

struct Obstacle {
    std::string name;
    run::ElementType type;
    int frequency;
    const char* avoid;  // "jump", "slide" or "dodge"
};

void striped(MeshBuilder& m, const Vector3& center, const Vector3& size, const Color& a, const Color& b, int stripes) {
    float w = size.z / stripes;
    for (int i = 0; i < stripes; ++i)
        m.box(center + Vector3(0, 0, -size.z * 0.5f + w * (i + 0.5f)), {size.x, size.y, w}, i % 2 ? a : b);
}

void writeObstacle(const Obstacle& o, const std::filesystem::path& file) {
    platform::GltfWriter w;
    int root = w.addNode(o.name);
    MeshBuilder m(o.name);
    platform::ModelBoxCollider box;
    // Sizes agree with the runner: the front sensor covers -0.4 to 11.6 above the ground (2.6
    // to 8.6 while sliding), the sides sensor 3.1 to 8.1; a jump peaks about 23 above it, so
    // anything up to 12 high is cleared. The bars' undersides (10.3) leave a sliding runner
    // 1.1 clear and catch a standing one by 1.1 on the steepest slope of the track (0.054,
    // over the 11 units between the runner and the far end of the front sensor's reach).
    if (o.name == "Hurdle") {
        striped(m, {0, 4.5f, 0}, {2.5f, 3, 11}, kHazardYellow, kHazardBlack, 6);
        for (float z : {-5.0f, 5.0f}) m.box({0, 1.5f, z}, {3, 3, 1}, kPost);
        box = {{0, 3, 0}, {2.5f, 6, 11}, false};
    } else if (o.name == "SlideBar") {
        striped(m, {0, 12.3f, 0}, {2, 4, 12}, kBarBlue, kBarWhite, 6);
        for (float z : {-6.6f, 6.6f}) m.box({0, 7.15f, z}, {1.5f, 14.3f, 1.5f}, kPost);
        box = {{0, 12.3f, 0}, {2, 4, 12}, false};  // only the bar: the posts stand outside the lane
    } else if (o.name == "Crate") {
        // Stacked crates: too wide to pass beside in their lane, low enough to clear in a jump.
        const Color band{0.45f, 0.08f, 0.05f};
        m.box({0, 5.5f, 0}, {12, 11, 12}, kDodgeRed);
        m.box({0, 5.5f, 0}, {12.4f, 1.6f, 12.4f}, band);
        for (float z : {-6.05f, 6.05f}) m.box({0, 5.5f, z}, {1.2f, 11, 0.2f}, band);
        m.box({0, 11.3f, 0}, {11, 0.6f, 11}, Color{0.7f, 0.14f, 0.09f});
        box = {{0, 5.5f, 0}, {12, 11, 12}, false};
    } else if (o.name == "PoliceCar") {
        m.box({0, 3.5f, 0}, {24, 5, 11}, kDodgeRed);
        m.box({-2, 8, 0}, {12, 4, 10}, Color{0.92f, 0.92f, 0.95f});
        m.box({-2, 10.5f, -2}, {2, 1, 3}, Color{1.0f, 0.1f, 0.1f});
        m.box({-2, 10.5f, 2}, {2, 1, 3}, Color{0.1f, 0.3f, 1.0f});
        for (float x : {-8.0f, 8.0f})
            for (float z : {-5.0f, 5.0f}) m.box({x, 1.8f, z}, {4.5f, 3.6f, 2}, kHazardBlack);
        box = {{0, 5, 0}, {24, 10, 11}, false};
    } else if (o.name == "RoadBlock") {
        striped(m, {0, 3, 0}, {3, 6, 52}, kHazardYellow, kHazardBlack, 13);
        box = {{0, 3, 0}, {3, 6, 52}, false};
    } else if (o.name == "Gate") {
        striped(m, {0, 12.5f, 0}, {2.5f, 4.4f, 52}, kBarBlue, kBarWhite, 13);
        for (float z : {-24.0f, 24.0f}) m.box({0, 7.35f, z}, {2, 14.7f, 2}, kPost);
        box = {{0, 12.5f, 0}, {2.5f, 4.4f, 48}, false};
    }
    auto mat = w.addMaterial(std::make_shared<platform::Material>("VertexColour"));
    w.setRenderer(root, w.addMesh(m.finish()), {mat});
    w.addBoxCollider(root, box);
    w.setLayer(root, run::RunLayers::kObstacle);
    platform::ExtrasValue extras = platform::ExtrasValue::object();
    extras.set("obstacleAreaType", static_cast<int>(o.type));
    extras.set("frequency", o.frequency);
    extras.set("avoid", o.avoid);
    // Everything that stands in one lane can also be jumped: a group may fill all three lanes.
    extras.set("jumpable", o.type == run::ElementType::SingleLaneObstacle || std::string(o.avoid) == "jump");
    w.setExtras(root, extras);
    w.save(file);
}

// A soft round shadow under a pickup, child "Shadow" of `root`.
void addShadow(platform::GltfWriter& w, int root, float radius) {
    int shadow = w.addNode("Shadow", root);
    w.setTransform(shadow, {0, 0.15f, 0});
    MeshBuilder disc("Shadow");
    disc.disc({0, 0, 0}, radius, 12, Color{0, 0, 0, 0.35f});
    auto dark =
        w.addMaterial(std::make_shared<platform::Material>("Shadow", Color{1, 1, 1, 0.6f}, platform::BlendMode::Alpha));
    w.setRenderer(shadow, w.addMesh(disc.finish()), {dark});
}

void writeDiamond(const std::filesystem::path& file) {
    platform::GltfWriter w;
    int root = w.addNode("Diamond");
    int crystal = w.addNode("A_Crystal", root);
    w.setTransform(crystal, {0, 5, 0});
    MeshBuilder gem("Crystal");
    gem.gem({0, 0, 0}, 2.6f, 6.5f, 8, Color{0.45f, 0.95f, 1.0f}, Color{0.1f, 0.6f, 0.85f});
    auto shiny = w.addMaterial(std::make_shared<platform::Material>("Crystal"));
    w.setRenderer(crystal, w.addMesh(gem.finish()), {shiny});
    addShadow(w, root, 2.6f);
    platform::ExtrasValue extras = platform::ExtrasValue::object();
    extras.set("powerupType", "Currency");
    extras.set("frequency", 12);
    w.setExtras(root, extras);
    w.save(file);
}

void writeMagnet(const std::filesystem::path& file) {
    platform::GltfWriter w;
    int root = w.addNode("Magnet");
    int center = w.addNode("Center", root);
    w.setTransform(center, {0, 6, 0});
    MeshBuilder m("Magnet");
    const Color red{0.92f, 0.12f, 0.12f}, steel{0.85f, 0.87f, 0.9f};
    // A U: two arms and the bend, with steel tips.
    m.box({0, -1.5f, 0}, {2, 2, 7}, red);
    for (float z : {-2.5f, 2.5f}) {
        m.box({0, 1.5f, z}, {2, 5, 2}, red);
        m.box({0, 4.6f, z}, {2.1f, 1.4f, 2.1f}, steel);
    }
    auto mat = w.addMaterial(std::make_shared<platform::Material>("VertexColour"));
    w.setRenderer(center, w.addMesh(m.finish()), {mat});
    addShadow(w, root, 3);
    platform::ExtrasValue extras = platform::ExtrasValue::object();
    extras.set("powerupType", "Magnetism");
    extras.set("frequency", 8);
    w.setExtras(root, extras);
    w.save(file);
}

// A ball of `rings` bands and `sides` segments, shaded from `top` to `bottom`.
void ball(MeshBuilder& m, const Vector3& center, float radius, int rings, int sides, const Color& top,
          const Color& bottom) {
    auto at = [&](int r, int s) {
        const float a = platform::kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float b = 2 * platform::kPi * static_cast<float>(s) / static_cast<float>(sides);
        return center + Vector3(std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)) * radius;
    };
    for (int r = 0; r < rings; ++r) {
        const float k = (static_cast<float>(r) + 0.5f) / static_cast<float>(rings);
        const Color c{top.r + (bottom.r - top.r) * k, top.g + (bottom.g - top.g) * k, top.b + (bottom.b - top.b) * k,
                      top.a + (bottom.a - top.a) * k};
        for (int s = 0; s < sides; ++s) {
            const Vector3 p00 = at(r, s), p01 = at(r, s + 1), p10 = at(r + 1, s), p11 = at(r + 1, s + 1);
            if (r > 0) m.triangle(p00, p01, p11, c);
            if (r < rings - 1) m.triangle(p00, p11, p10, c);
        }
    }
}

platform::ExtrasValue pickupExtras(const char* type, int frequency) {
    platform::ExtrasValue extras = platform::ExtrasValue::object();
    extras.set("powerupType", type);
    extras.set("frequency", frequency);
    return extras;
}

// The shield: a see-through blue bubble with a white-and-gold crest floating in it.
void writeShield(const std::filesystem::path& file) {
    platform::GltfWriter w;
    int root = w.addNode("Shield");
    int center = w.addNode("Center", root);
    w.setTransform(center, {0, 6, 0});
    MeshBuilder crest("Crest");
    const Color white{0.96f, 0.97f, 1.0f}, gold{0.98f, 0.78f, 0.18f};
    // A crest facing the runner (along x): a broad top and a point below.
    crest.box({0, 0.8f, 0}, {0.8f, 2.6f, 4.2f}, white);
    crest.box({0, 0.8f, 0}, {1.0f, 2.8f, 0.8f}, gold);
    crest.prism({0, -3.1f, 0}, 0.05f, 2.6f, 4, white, 2.1f);
    auto solid = w.addMaterial(std::make_shared<platform::Material>("VertexColour"));
    w.setRenderer(center, w.addMesh(crest.finish()), {solid});
    int bubble = w.addNode("Bubble", center);
    MeshBuilder glass("Bubble");
    ball(glass, {0, 0, 0}, 4.6f, 8, 14, Color{0.7f, 0.92f, 1.0f, 0.45f}, Color{0.2f, 0.55f, 1.0f, 0.3f});
    auto clear =
        w.addMaterial(std::make_shared<platform::Material>("Bubble", Color{1, 1, 1, 1}, platform::BlendMode::Alpha));
    w.setRenderer(bubble, w.addMesh(glass.finish()), {clear});
    addShadow(w, root, 3.5f);
    w.setExtras(root, pickupExtras("Shield", 7));
    w.save(file);
}

// Double diamonds: two gems leaning together, one the diamond's blue, one gold.
void writeDoubleDiamonds(const std::filesystem::path& file) {
    platform::GltfWriter w;
    int root = w.addNode("DoubleDiamonds");
    int center = w.addNode("Center", root);
    w.setTransform(center, {0, 5.5f, 0});
    MeshBuilder gems("Gems");
    gems.gem({0, 0.4f, -2.0f}, 2.3f, 6.0f, 8, Color{0.45f, 0.95f, 1.0f}, Color{0.1f, 0.6f, 0.85f});
    gems.gem({0, -0.4f, 2.0f}, 2.3f, 6.0f, 8, Color{1.0f, 0.9f, 0.35f}, Color{0.85f, 0.55f, 0.08f});
    // A gold bar under them, so the pair reads as one pickup, not two diamonds.
    gems.box({0, -3.6f, 0}, {1.6f, 0.8f, 7.0f}, Color{0.98f, 0.78f, 0.18f});
    auto mat = w.addMaterial(std::make_shared<platform::Material>("VertexColour"));
    w.setRenderer(center, w.addMesh(gems.finish()), {mat});
    addShadow(w, root, 3.2f);
    w.setExtras(root, pickupExtras("DoubleDiamonds", 7));
    w.save(file);
}

}  // namespace

int writeItems(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    // Frequencies are the kinds' weights. The kind with the highest frequency x random draw
    // wins, which favours the largest weight strongly, so the obstacles share one weight (each
    // wins about 12 % of the draws), diamonds a little more (about 28 %) and the magnet less
    // (about 2 % of the draws; with the forced choice after three pieces without one, it lies on about half of the
    // pieces). Pool sizes follow from the generator's own use.
    const Obstacle obstacles[] = {
        {"Hurdle", run::ElementType::SingleLaneObstacle, 10, "jump"},
        {"SlideBar", run::ElementType::SingleLaneObstacle, 10, "slide"},
        {"Crate", run::ElementType::SingleLaneObstacle, 10, "dodge"},      // or jump
        {"PoliceCar", run::ElementType::SingleLaneObstacle, 10, "dodge"},  // or jump
        {"RoadBlock", run::ElementType::MultiLaneObstacle, 10, "jump"},
        {"Gate", run::ElementType::MultiLaneObstacle, 10, "slide"},
    };
    int n = 0;
    for (auto& o : obstacles) {
        writeObstacle(o, dir / (o.name + ".glb"));
        ++n;
    }
    writeDiamond(dir / "Diamond.glb");
    writeMagnet(dir / "Magnet.glb");
    writeShield(dir / "Shield.glb");
    writeDoubleDiamonds(dir / "DoubleDiamonds.glb");
    return n + 4;
}

}  // namespace content
