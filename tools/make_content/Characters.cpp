// The runner ("Prisoner", bright orange jumpsuit) and the chaser ("BEAR", with its siren): one
// skinned low-poly mesh each on a skeleton of joint nodes, facing +x, with their clips keyed on
// the joints. Art from a modelling tool replaces them when it keeps the joint names (the clips'
// track paths) and the clip names; docs/content.md lists both.
#include <map>
#include <string>
#include <vector>

#include "Content.h"
#include "MeshBuilder.h"
#include "platform/anim/AnimationClip.h"
#include "platform/assets/GltfWriter.h"
#include "platform/render/Material.h"

namespace content {
namespace {

using platform::AnimationClip;
using platform::VertexSkin;
using platform::WrapMode;

// Angles are in degrees about x, y and z. With +x forward and +y up, a positive roll swings a
// hanging limb forward but tips an upright part backward; a negative pitch swings a hanging limb
// towards +z.
Quaternion E(float pitch, float yaw, float roll) { return Quaternion::euler({pitch, yaw, roll}); }

struct JointSpec {
    const char* name;
    const char* parent;  // null: under the model's root
    Vector3 at;          // in the model's space, in the bind pose
};

// A skeleton written as nodes under the model's root, and the skinned mesh on its own node.
class Rig {
public:
    Rig(platform::GltfWriter& w, int root, const std::vector<JointSpec>& joints) : w_(w), root_(root) {
        for (const JointSpec& j : joints) {
            const int parent = j.parent ? nodes_.at(j.parent) : root;
            const Vector3 from = j.parent ? at_.at(j.parent) : Vector3{};
            const int n = w.addNode(j.name, parent);
            w.setTransform(n, j.at - from);
            nodes_[j.name] = n;
            at_[j.name] = j.at;
            paths_[j.name] = j.parent ? paths_.at(j.parent) + "/" + j.name : std::string(j.name);
            index_[j.name] = static_cast<uint16_t>(order_.size());
            order_.push_back(n);
        }
    }

    VertexSkin one(const char* joint) const { return {{index_.at(joint), 0, 0, 0}, {1, 0, 0, 0}}; }
    VertexSkin half(const char* a, const char* b) const {
        return {{index_.at(a), index_.at(b), 0, 0}, {0.5f, 0.5f, 0, 0}};
    }

    // A box whose vertices on the low side of `axis` follow `low` and the others `high`, so
    // neighbouring boxes that share a half-and-half end bend together at the joint.
    void segment(const Vector3& centre, const Vector3& size, const Color& colour, VertexSkin low, VertexSkin high,
                 const Vector3& axis = Vector3::up()) {
        const size_t first = mesh_.vertexCount();
        mesh_.box(centre, size, colour);
        mesh_.skinFrom(first, [&](const Vector3& p) { return Vector3::dot(p - centre, axis) < 0 ? low : high; });
    }
    void rigid(const Vector3& centre, const Vector3& size, const Color& colour, const char* joint) {
        segment(centre, size, colour, one(joint), one(joint));
    }

    // The mesh on a node of its own, skinned to every joint.
    void finish(const char* meshNode, int material) {
        const int n = w_.addNode(meshNode, root_);
        w_.setRenderer(n, w_.addMesh(mesh_.finish()), {material});
        w_.setSkin(n, w_.addSkin(meshNode, order_));
    }

    int node(const char* joint) const { return nodes_.at(joint); }
    const std::string& path(const char* joint) const { return paths_.at(joint); }
    Vector3 rest(const char* joint) const { return at_.at(joint); }

private:
    platform::GltfWriter& w_;
    int root_;
    MeshBuilder mesh_{"Skinned"};
    std::map<std::string, int> nodes_;
    std::map<std::string, Vector3> at_;
    std::map<std::string, std::string> paths_;
    std::map<std::string, uint16_t> index_;
    std::vector<int> order_;
};

// Clips keyed on a rig's joints by name.
class Keys {
public:
    Keys(const Rig& rig, const char* name, WrapMode wrap) : rig_(rig) {
        clip_.name = name;
        clip_.wrapMode = wrap;
    }
    Keys& turn(const char* joint, std::vector<float> t, std::vector<Quaternion> q) {
        clip_.rotations.push_back({rig_.path(joint), std::move(t), std::move(q)});
        return *this;
    }
    // Rolls about z (forward and back swings: + lifts a hanging limb forward, tips the torso back).
    Keys& roll(const char* joint, const std::vector<float>& t, const std::vector<float>& degrees, float pitch = 0,
               float yaw = 0) {
        std::vector<Quaternion> q;
        for (float d : degrees) q.push_back(E(pitch, yaw, d));
        return turn(joint, t, std::move(q));
    }
    // Moves a joint by offsets from where it rests.
    Keys& move(const char* joint, std::vector<float> t, const std::vector<Vector3>& offsets, const Vector3& rest) {
        std::vector<Vector3> v;
        for (const Vector3& o : offsets) v.push_back(rest + o);
        clip_.translations.push_back({rig_.path(joint), std::move(t), std::move(v)});
        return *this;
    }
    AnimationClip done() {
        clip_.length = clip_.computeLength();
        return clip_;
    }

private:
    const Rig& rig_;
    AnimationClip clip_;
};

const Color kSuit{1.0f, 0.5f, 0.08f};
const Color kSuitDark{0.85f, 0.36f, 0.05f};
const Color kSkin{0.96f, 0.76f, 0.6f};
const Color kHair{0.25f, 0.16f, 0.1f};
const Color kShoe{0.15f, 0.15f, 0.18f};
const Color kSole{0.9f, 0.9f, 0.92f};
const Color kWhite{0.97f, 0.97f, 0.97f};

// The runner's skeleton: 21 joints, hips to head, shoulders to hands, hips to toes; +z is the
// runner's left. The feet stand on y = -0.2.
const std::vector<JointSpec>& runnerJoints() {
    static const std::vector<JointSpec> joints = {
        {"Hips", nullptr, {0, 5.4f, 0}},
        {"Spine", "Hips", {0, 6.3f, 0}},
        {"Chest", "Spine", {0, 8.0f, 0}},
        {"Neck", "Chest", {0, 10.4f, 0}},
        {"Head", "Neck", {0, 11.0f, 0}},
        {"ShoulderL", "Chest", {0, 9.9f, 1.2f}},
        {"UpperArmL", "ShoulderL", {0, 9.9f, 2.45f}},
        {"LowerArmL", "UpperArmL", {0, 7.9f, 2.45f}},
        {"HandL", "LowerArmL", {0, 6.0f, 2.45f}},
        {"ShoulderR", "Chest", {0, 9.9f, -1.2f}},
        {"UpperArmR", "ShoulderR", {0, 9.9f, -2.45f}},
        {"LowerArmR", "UpperArmR", {0, 7.9f, -2.45f}},
        {"HandR", "LowerArmR", {0, 6.0f, -2.45f}},
        {"UpperLegL", "Hips", {0, 5.0f, 0.95f}},
        {"LowerLegL", "UpperLegL", {0, 2.7f, 0.95f}},
        {"FootL", "LowerLegL", {0, 0.5f, 0.95f}},
        {"ToesL", "FootL", {1.0f, 0.0f, 0.95f}},
        {"UpperLegR", "Hips", {0, 5.0f, -0.95f}},
        {"LowerLegR", "UpperLegR", {0, 2.7f, -0.95f}},
        {"FootR", "LowerLegR", {0, 0.5f, -0.95f}},
        {"ToesR", "FootR", {1.0f, 0.0f, -0.95f}},
    };
    return joints;
}

void runnerMesh(Rig& r) {
    r.rigid({0, 5.3f, 0}, {2.4f, 1.6f, 3.5f}, kSuitDark, "Hips");
    r.segment({0, 6.05f, 0}, {2.5f, 0.5f, 3.6f}, kShoe, r.one("Hips"), r.half("Hips", "Spine"));  // belt
    r.segment({0, 7.0f, 0}, {2.4f, 1.4f, 3.4f}, kSuit, r.half("Hips", "Spine"), r.half("Spine", "Chest"));
    r.segment({0, 8.9f, 0}, {2.7f, 2.9f, 3.9f}, kSuit, r.half("Spine", "Chest"), r.one("Chest"));
    r.rigid({1.37f, 9.1f, 0}, {0.1f, 1.1f, 2.6f}, kWhite, "Chest");  // a number patch on the chest
    r.segment({0, 10.6f, 0}, {1.2f, 0.8f, 1.2f}, kSkin, r.half("Chest", "Neck"), r.one("Neck"));
    // Head, hair, eyes and nose.
    r.rigid({0.1f, 12.3f, 0}, {2.6f, 2.6f, 2.6f}, kSkin, "Head");
    r.rigid({-0.1f, 13.6f, 0}, {2.8f, 0.5f, 2.8f}, kHair, "Head");
    r.rigid({-1.15f, 12.6f, 0}, {0.6f, 1.8f, 2.8f}, kHair, "Head");
    for (float z : {0.6f, -0.6f}) r.rigid({1.42f, 12.5f, z}, {0.1f, 0.4f, 0.4f}, kShoe, "Head");
    r.rigid({1.5f, 11.95f, 0}, {0.3f, 0.4f, 0.3f}, kSkin, "Head");
    for (float s : {1.0f, -1.0f}) {
        const bool left = s > 0;
        auto j = [&](const char* base) { return (std::string(base) + (left ? "L" : "R")); };
        const std::string shoulder = j("Shoulder"), upper = j("UpperArm"), lower = j("LowerArm"), hand = j("Hand");
        const std::string thigh = j("UpperLeg"), shin = j("LowerLeg"), foot = j("Foot"), toes = j("Toes");
        r.rigid({0, 10.0f, s * 1.9f}, {1.5f, 1.0f, 1.4f}, kSuit, shoulder.c_str());
        r.segment({0, 8.95f, s * 2.45f}, {1.05f, 2.3f, 1.05f}, kSuit, r.half(upper.c_str(), lower.c_str()),
                  r.one(upper.c_str()));
        r.segment({0, 7.0f, s * 2.45f}, {0.95f, 2.0f, 0.95f}, kSuit, r.one(lower.c_str()),
                  r.half(upper.c_str(), lower.c_str()));
        r.rigid({0.05f, 5.55f, s * 2.45f}, {0.9f, 1.0f, 0.8f}, kSkin, hand.c_str());
        r.segment({0, 3.9f, s * 0.95f}, {1.5f, 2.6f, 1.5f}, kSuitDark, r.half(thigh.c_str(), shin.c_str()),
                  r.one(thigh.c_str()));
        r.segment({0, 1.65f, s * 0.95f}, {1.35f, 2.2f, 1.35f}, kSuitDark, r.one(shin.c_str()),
                  r.half(thigh.c_str(), shin.c_str()));
        r.segment({0.2f, 0.25f, s * 0.95f}, {1.8f, 0.9f, 1.55f}, kShoe, r.one(foot.c_str()),
                  r.half(foot.c_str(), toes.c_str()), Vector3::right());
        r.rigid({1.45f, 0.15f, s * 0.95f}, {0.8f, 0.7f, 1.5f}, kShoe, toes.c_str());
        r.rigid({0.35f, -0.15f, s * 0.95f}, {2.6f, 0.1f, 1.6f}, kSole, foot.c_str());
    }
}

std::vector<AnimationClip> runnerClips(const Rig& r) {
    std::vector<AnimationClip> clips;
    const Vector3 hips = r.rest("Hips");
    // The run: a stride every quarter of the cycle, arms against the legs, hips twisting with
    // them, the chest leaning into the run.
    {
        const std::vector<float> t{0, 0.125f, 0.25f, 0.375f, 0.5f};
        Keys k(r, "run", WrapMode::Loop);
        k.roll("UpperLegL", t, {35, 5, -38, 10, 35}).roll("LowerLegL", t, {-12, -30, -25, -110, -12});
        k.roll("FootL", t, {15, 0, -30, -10, 15});
        k.roll("UpperLegR", t, {-38, 10, 35, 5, -38}).roll("LowerLegR", t, {-25, -110, -12, -30, -25});
        k.roll("FootR", t, {-30, -10, 15, 0, -30});
        k.roll("UpperArmL", t, {-40, -5, 40, 5, -40}, -8).roll("LowerArmL", t, {75, 70, 85, 70, 75});
        k.roll("UpperArmR", t, {40, 5, -40, -5, 40}, 8).roll("LowerArmR", t, {85, 70, 75, 70, 85});
        k.turn("Hips", t, {E(0, 8, 0), E(0, 0, 0), E(0, -8, 0), E(0, 0, 0), E(0, 8, 0)});
        k.turn("Chest", t, {E(0, -8, -10), E(0, 0, -10), E(0, 8, -10), E(0, 0, -10), E(0, -8, -10)});
        k.roll("Head", {0, 0.5f}, {8, 8});
        k.move("Hips", t, {{0, 0.15f, 0}, {0, -0.2f, 0}, {0, 0.15f, 0}, {0, -0.2f, 0}, {0, 0.15f, 0}}, hips);
        clips.push_back(k.done());
    }
    // The jump: take-off with the arms thrown up, a tuck at the top, knees giving on landing.
    {
        const std::vector<float> t{0, 0.1f, 0.3f, 0.55f, 0.74f};
        Keys k(r, "jump", WrapMode::Once);
        k.move("Hips", t, {{0, 0, 0}, {0, 0.2f, 0}, {0, 1.0f, 0}, {0, 0.4f, 0}, {0, -0.4f, 0}}, hips);
        k.roll("UpperLegL", t, {-20, 10, 95, 60, 30}).roll("LowerLegL", t, {-15, -40, -125, -70, -35});
        k.roll("UpperLegR", t, {10, -25, 85, 45, 15}).roll("LowerLegR", t, {-40, -20, -120, -60, -30});
        k.roll("FootL", t, {-20, -30, 10, 15, 0}).roll("FootR", t, {-20, -30, 10, 15, 0});
        k.roll("UpperArmL", t, {-30, 150, 70, 40, 10}, -15).roll("LowerArmL", t, {40, 20, 60, 40, 30});
        k.roll("UpperArmR", t, {-30, 150, 70, 40, 10}, 15).roll("LowerArmR", t, {40, 20, 60, 40, 30});
        k.roll("Chest", t, {-5, 5, -30, -15, -10}).roll("Head", t, {0, -10, 15, 10, 5});
        clips.push_back(k.done());
    }
    // The slide lasts as long as this clip plays (1 s at speed 1.4): down on the hips, leaning
    // back, the leading leg out in front, the other folded under, a hand trailing.
    {
        const std::vector<float> t{0, 0.12f, 0.85f, 1.0f};
        Keys k(r, "slide", WrapMode::Once);
        k.move("Hips", t, {{0, 0, 0}, {0, -3.4f, 0}, {0, -3.4f, 0}, {0, 0, 0}}, hips);
        k.roll("Hips", t, {0, 60, 60, -5}).roll("Chest", t, {0, -20, -20, 0}).roll("Head", t, {0, -35, -35, 0});
        k.roll("UpperLegL", t, {0, 25, 25, 0}).roll("LowerLegL", t, {0, -5, -5, -10}).roll("FootL", t, {0, 20, 20, 0});
        k.roll("UpperLegR", t, {0, -15, -15, 5}).roll("LowerLegR", t, {0, -95, -95, -10});
        k.roll("UpperArmL", t, {0, -50, -50, 0}, -30).roll("LowerArmL", t, {0, 20, 20, 10});
        k.roll("UpperArmR", t, {0, 70, 70, 0}, 20).roll("LowerArmR", t, {0, 40, 40, 10});
        clips.push_back(k.done());
    }
    // The dive: from the air straight down, legs stamping, arms up.
    {
        const std::vector<float> t{0, 0.15f, 0.3f};
        Keys k(r, "dive", WrapMode::Once);
        k.move("Hips", t, {{0, 0, 0}, {0, 0.4f, 0}, {0, 0.4f, 0}}, hips);
        k.roll("Chest", t, {-10, 15, 15}).roll("Head", t, {0, 15, 15});
        k.roll("UpperArmL", t, {60, 165, 165}, -10).roll("UpperArmR", t, {60, 165, 165}, 10);
        k.roll("LowerArmL", t, {30, 10, 10}).roll("LowerArmR", t, {30, 10, 10});
        k.roll("UpperLegL", t, {60, -10, -10}).roll("LowerLegL", t, {-90, -20, -20});
        k.roll("UpperLegR", t, {40, -15, -15}).roll("LowerLegR", t, {-80, -30, -30});
        k.roll("FootL", t, {-10, -40, -40}).roll("FootR", t, {-10, -40, -40});
        clips.push_back(k.done());
    }
    // Lane changes: the body leans into the turn, the outer arm swings out, the outer leg pushes.
    for (const char* side : {"left", "right"}) {
        const float s = std::string(side) == "left" ? 1.0f : -1.0f;
        const std::vector<float> t{0, 0.15f, 0.4f};
        Keys k(r, side, WrapMode::Once);
        k.turn("Hips", t, {E(0, 0, 0), E(18 * s, -10 * s, 0), E(0, 0, 0)});
        k.turn("Chest", t, {E(0, 0, -10), E(8 * s, 0, -12), E(0, 0, -10)});
        k.turn("Head", t, {E(0, 0, 8), E(-16 * s, 0, 8), E(0, 0, 8)});
        k.turn(s > 0 ? "UpperArmR" : "UpperArmL", t, {E(0, 0, 0), E(45 * s, 0, 20), E(0, 0, 0)});
        k.turn(s > 0 ? "UpperArmL" : "UpperArmR", t, {E(0, 0, 0), E(0, 0, -25), E(0, 0, 0)});
        k.roll(s > 0 ? "UpperLegR" : "UpperLegL", t, {0, -25, 0}, 10 * s);
        k.roll(s > 0 ? "LowerLegR" : "LowerLegL", t, {0, -40, 0});
        k.roll(s > 0 ? "UpperLegL" : "UpperLegR", t, {0, 30, 0});
        k.move("Hips", t, {{0, 0, 0}, {0, -0.3f, 0}, {0, 0, 0}}, hips);
        clips.push_back(k.done());
    }
    // A lane change in the air: arms spread for balance.
    {
        const std::vector<float> t{0, 0.3f, 0.6f};
        Keys k(r, "glide", WrapMode::Loop);
        k.turn("UpperArmL", t, {E(-80, 0, 10), E(-95, 0, 10), E(-80, 0, 10)});
        k.turn("UpperArmR", t, {E(80, 0, 10), E(95, 0, 10), E(80, 0, 10)});
        k.roll("UpperLegL", t, {30, 30, 30}).roll("LowerLegL", t, {-60, -60, -60});
        k.roll("UpperLegR", t, {-10, -10, -10}).roll("LowerLegR", t, {-30, -30, -30});
        k.roll("Chest", t, {-10, -10, -10});
        clips.push_back(k.done());
    }
    // A stumble after a side contact: a trip forward, arms flung out, caught in a stride.
    {
        const std::vector<float> t{0, 0.1f, 0.25f, 0.5f};
        Keys k(r, "stumble", WrapMode::Once);
        k.move("Hips", t, {{0, 0, 0}, {0, -0.7f, 0}, {0, -0.5f, 0}, {0, 0, 0}}, hips);
        k.roll("Hips", t, {0, -15, -10, 0});
        k.turn("Chest", t, {E(0, 0, -10), E(12, 0, -25), E(-8, 0, -10), E(0, 0, -8)});
        k.roll("Head", t, {0, 20, 10, 5});
        k.turn("UpperArmL", t, {E(0, 0, 0), E(-60, 0, 120), E(-40, 0, 60), E(0, 0, -20)});
        k.turn("UpperArmR", t, {E(0, 0, 0), E(70, 0, -30), E(30, 0, 80), E(0, 0, 20)});
        k.roll("LowerArmL", t, {60, 30, 50, 70}).roll("LowerArmR", t, {60, 30, 50, 70});
        k.roll("UpperLegL", t, {20, -30, 40, 30}).roll("LowerLegL", t, {-20, -60, -90, -20});
        k.roll("UpperLegR", t, {-20, 35, -10, -30}).roll("LowerLegR", t, {-30, -30, -20, -30});
        clips.push_back(k.done());
    }
    // Death by a front hit: thrown back onto the ground, arms flung over the head.
    {
        const std::vector<float> t{0, 0.2f, 0.6f, 1.0f};
        Keys k(r, "death", WrapMode::Once);
        k.move("Hips", t, {{0, 0, 0}, {-1.5f, 0.4f, 0}, {-4, -3.0f, 0}, {-4.5f, -4.0f, 0}}, hips);
        k.roll("Hips", t, {0, 25, 75, 88}).roll("Chest", t, {0, 20, 5, 0}).roll("Head", t, {0, 30, 10, -5});
        k.turn("UpperArmL", t, {E(0, 0, 0), E(-30, 0, 150), E(-60, 0, 160), E(-80, 0, 170)});
        k.turn("UpperArmR", t, {E(0, 0, 0), E(30, 0, 150), E(60, 0, 160), E(80, 0, 170)});
        k.roll("LowerArmL", t, {0, 20, 10, 0}).roll("LowerArmR", t, {0, 20, 10, 0});
        k.roll("UpperLegL", t, {0, 40, 50, 20}).roll("LowerLegL", t, {0, -60, -40, -10});
        k.roll("UpperLegR", t, {0, 20, 30, 10}).roll("LowerLegR", t, {0, -30, -50, -20});
        clips.push_back(k.done());
    }
    // Death by a fall into a pit: arms and legs flailing, looking up at the lost road.
    {
        const std::vector<float> t{0, 0.3f, 0.6f, 0.9f, 1.2f};
        Keys k(r, "deathFall", WrapMode::Once);
        k.move("Hips", t, {{0, 0, 0}, {0, 0.6f, 0}, {0, 0.2f, 0}, {0, 0.6f, 0}, {0, 0.4f, 0}}, hips);
        k.turn("UpperArmL", t, {E(0, 0, 0), E(-30, 0, 170), E(-50, 0, 120), E(-30, 0, 170), E(-40, 0, 140)});
        k.turn("UpperArmR", t, {E(0, 0, 0), E(30, 0, 120), E(50, 0, 170), E(30, 0, 120), E(40, 0, 160)});
        k.roll("LowerArmL", t, {0, 40, 10, 40, 20}).roll("LowerArmR", t, {0, 10, 40, 10, 30});
        k.roll("UpperLegL", t, {0, 60, -10, 60, 20}).roll("LowerLegL", t, {0, -90, -30, -90, -50});
        k.roll("UpperLegR", t, {0, -10, 60, -10, 40}).roll("LowerLegR", t, {0, -30, -90, -30, -60});
        k.roll("Chest", t, {0, 10, 15, 10, 12}).roll("Head", t, {0, 25, 30, 25, 30});
        clips.push_back(k.done());
    }
    // The revive: a sprinter's crouch, held through the countdown; the launch fades into the run.
    {
        const std::vector<float> t{0, 0.4f, 0.8f};
        Keys k(r, "revive", WrapMode::ClampForever);
        k.move("Hips", t, {{0, -1.8f, 0}, {0, -2.0f, 0}, {0, -1.8f, 0}}, hips);
        k.roll("Hips", t, {-10, -10, -10});
        k.roll("UpperLegL", t, {80, 80, 80}).roll("LowerLegL", t, {-115, -115, -115}).roll("FootL", t, {35, 35, 35});
        k.roll("UpperLegR", t, {40, 45, 40}).roll("LowerLegR", t, {-120, -120, -120}).roll("FootR", t, {-30, -30, -30});
        k.roll("Chest", t, {-35, -30, -35}).roll("Head", t, {25, 25, 25});
        k.roll("UpperArmL", t, {20, 25, 20}).roll("LowerArmL", t, {40, 40, 40});
        k.roll("UpperArmR", t, {-40, -40, -40}).roll("LowerArmR", t, {60, 60, 60});
        clips.push_back(k.done());
    }
    // Standing behind the menus: breathing, weight shifting, looking about.
    {
        const std::vector<float> t{0, 0.75f, 1.5f, 2.25f, 3.0f};
        Keys k(r, "idle", WrapMode::Loop);
        k.move("Hips", t, {{0, 0, 0}, {0, -0.05f, 0.15f}, {0, 0, 0}, {0, -0.05f, -0.15f}, {0, 0, 0}}, hips);
        k.turn("Head", t, {E(0, 0, 0), E(0, 15, 3), E(0, 0, 0), E(0, -12, 3), E(0, 0, 0)});
        k.roll("Chest", t, {-2, 0, -2, 0, -2});
        k.roll("UpperArmL", t, {2, 5, 2, 5, 2}, -6).roll("UpperArmR", t, {2, 5, 2, 5, 2}, 6);
        k.roll("LowerArmL", t, {10, 14, 10, 14, 10}).roll("LowerArmR", t, {10, 14, 10, 14, 10});
        k.roll("UpperLegL", t, {0, 0, 0, 0, 0}, -4).roll("UpperLegR", t, {0, 0, 0, 0, 0}, 4);
        clips.push_back(k.done());
    }
    return clips;
}

void writeRunner(const std::filesystem::path& file) {
    platform::GltfWriter w;
    const int material = w.addMaterial(std::make_shared<platform::Material>("Prisoner"));
    const int root = w.addNode("Prisoner");
    Rig rig(w, root, runnerJoints());
    runnerMesh(rig);
    rig.finish("PrisonerMesh", material);
    for (const AnimationClip& c : runnerClips(rig)) w.addAnimation(c, root);
    w.save(file);
}

const Color kFur{0.45f, 0.28f, 0.15f};
const Color kFurDark{0.32f, 0.19f, 0.1f};
const Color kSnout{0.8f, 0.65f, 0.45f};

// The bear's skeleton: 12 joints, the rear body leading the front, head and tail, two joints a
// leg; it stands behind its origin, so at the chase distance it is behind the runner.
const std::vector<JointSpec>& bearJoints() {
    static const std::vector<JointSpec> joints = {
        {"Body", nullptr, {-19, 9.5f, 0}},  {"Chest", "Body", {-9, 10, 0}},
        {"Head", "Chest", {-4, 11.5f, 0}},  {"Tail", "Body", {-24, 11, 0}},
        {"LegFL", "Chest", {-7, 7, 3.6f}},  {"PawFL", "LegFL", {-7, 1.2f, 3.6f}},
        {"LegFR", "Chest", {-7, 7, -3.6f}}, {"PawFR", "LegFR", {-7, 1.2f, -3.6f}},
        {"LegBL", "Body", {-21, 7, 3.6f}},  {"PawBL", "LegBL", {-21, 1.2f, 3.6f}},
        {"LegBR", "Body", {-21, 7, -3.6f}}, {"PawBR", "LegBR", {-21, 1.2f, -3.6f}},
    };
    return joints;
}

void bearMesh(Rig& r) {
    const Vector3 x = Vector3::right();
    r.segment({-18.5f, 9.5f, 0}, {11, 9, 11}, kFur, r.one("Body"), r.half("Body", "Chest"), x);
    r.segment({-9, 10, 0}, {9, 9.6f, 11.4f}, kFur, r.half("Body", "Chest"), r.one("Chest"), x);
    r.segment({-15, 14.4f, 0}, {14, 1.2f, 9}, kFurDark, r.one("Body"), r.half("Body", "Chest"), x);
    r.rigid({-24.5f, 11, 0}, {2, 2, 2}, kFurDark, "Tail");
    r.segment({-4.5f, 11, 0}, {3, 6, 7}, kFur, r.one("Chest"), r.half("Chest", "Head"), x);
    r.rigid({-1.5f, 11.5f, 0}, {7, 7, 7.5f}, kFur, "Head");
    r.rigid({2.8f, 10.3f, 0}, {3, 3, 4}, kSnout, "Head");
    r.rigid({4.4f, 10.9f, 0}, {0.6f, 1.2f, 1.6f}, kShoe, "Head");
    for (float z : {-2.6f, 2.6f}) {
        r.rigid({-2.5f, 15.7f, z}, {2, 2, 2}, kFurDark, "Head");                                  // ears
        r.rigid({1.8f, 12.8f, z * 0.6f}, {0.3f, 0.9f, 0.9f}, Color{0.95f, 0.85f, 0.1f}, "Head");  // eyes
    }
    for (const char* leg : {"FL", "FR", "BL", "BR"}) {
        const std::string upper = std::string("Leg") + leg, paw = std::string("Paw") + leg;
        const Vector3 at = r.rest(upper.c_str());
        r.segment({at.x, 4.4f, at.z}, {3.4f, 5.4f, 3.4f}, kFur, r.half(upper.c_str(), paw.c_str()),
                  r.one(upper.c_str()));
        r.rigid({at.x + 0.6f, 0.8f, at.z}, {4.2f, 1.8f, 3.6f}, kFurDark, paw.c_str());
    }
}

std::vector<AnimationClip> bearClips(const Rig& r) {
    std::vector<AnimationClip> clips;
    const Vector3 body = r.rest("Body");
    {
        const std::vector<float> t{0, 0.6f, 1.2f};
        Keys k(r, "idle4Legs", WrapMode::Loop);
        k.move("Body", t, {{0, 0, 0}, {0, 0.4f, 0}, {0, 0, 0}}, body);
        k.turn("Head", t, {E(0, 0, 0), E(0, 10, -6), E(0, 0, 0)});
        k.roll("Chest", t, {0, 2, 0}).turn("Tail", t, {E(0, -15, 0), E(0, 15, 0), E(0, -15, 0)});
        clips.push_back(k.done());
    }
    // A gallop: front legs together, back legs against them, the back rocking.
    {
        const std::vector<float> t{0, 0.1f, 0.2f, 0.3f, 0.4f};
        Keys k(r, "run", WrapMode::Loop);
        k.roll("LegFL", t, {40, 5, -35, -10, 40}).roll("LegFR", t, {30, 15, -40, -20, 30});
        k.roll("LegBL", t, {-40, -5, 35, 10, -40}).roll("LegBR", t, {-30, -15, 40, 20, -30});
        k.roll("PawFL", t, {10, -10, -50, -20, 10}).roll("PawFR", t, {0, -20, -45, -10, 0});
        k.roll("PawBL", t, {20, 40, 0, -10, 20}).roll("PawBR", t, {10, 30, 10, 0, 10});
        k.roll("Body", t, {5, 0, -6, 0, 5}).roll("Chest", t, {-4, 0, 6, 0, -4});
        k.roll("Head", t, {0, -5, 5, -5, 0}).roll("Tail", t, {20, -10, 20, -10, 20});
        k.move("Body", t, {{0, 0, 0}, {0, 1.5f, 0}, {0, 0, 0}, {0, 1.5f, 0}, {0, 0, 0}}, body);
        clips.push_back(k.done());
    }
    // The catch: rears up and swipes down with the left paw.
    {
        const std::vector<float> t{0, 0.3f, 0.45f, 0.6f, 0.9f};
        Keys k(r, "4LegsClawsAttackL", WrapMode::Once);
        k.roll("Body", t, {0, 35, 40, 35, 0});
        k.move("Body", t, {{0, 0, 0}, {0, 2, 0}, {0, 2.5f, 0}, {0, 2, 0}, {0, 0, 0}}, body);
        k.roll("LegBL", t, {0, -35, -40, -35, 0}).roll("LegBR", t, {0, -35, -40, -35, 0});
        k.turn("LegFL", t, {E(0, 0, 0), E(0, 0, 110), E(-30, 0, -20), E(0, 0, 90), E(0, 0, 0)});
        k.roll("PawFL", t, {0, 40, -30, 30, 0}).roll("LegFR", t, {0, 60, 70, 60, 0});
        k.roll("Head", t, {0, 15, -10, 10, 0}).roll("Chest", t, {0, 5, -10, 5, 0});
        clips.push_back(k.done());
    }
    return clips;
}

void writeBear(const std::filesystem::path& file) {
    platform::GltfWriter w;
    const int material = w.addMaterial(std::make_shared<platform::Material>("Bear"));
    const int root = w.addNode("BEAR");
    w.setTransform(root, {0, 0, 0}, {}, {0.75f, 0.75f, 0.75f});
    Rig rig(w, root, bearJoints());
    bearMesh(rig);
    rig.finish("BEARMesh", material);

    // The siren on its back, spun by the scene's siren script: rigid, on a node of its own.
    MeshBuilder siren("Siren");
    siren.prism({0, 0, 0}, 1.4f, 1.0f, 8, Color{0.2f, 0.2f, 0.22f});
    siren.box({0, 1.8f, 1.0f}, {1.6f, 1.6f, 2.0f}, Color{1.0f, 0.1f, 0.1f});
    siren.box({0, 1.8f, -1.0f}, {1.6f, 1.6f, 2.0f}, Color{0.1f, 0.35f, 1.0f});
    const int sirenN = w.addNode("Siren", rig.node("Body"));
    w.setTransform(sirenN, Vector3{-13, 14.7f, 0} - rig.rest("Body"));
    w.setRenderer(sirenN, w.addMesh(siren.finish()), {material});

    for (const AnimationClip& c : bearClips(rig)) w.addAnimation(c, root);
    w.save(file);
}

}  // namespace

// Returns the number of files written, a constant that has to grow with each further character.
int writeCharacters(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    writeRunner(dir / "Prisoner.glb");
    writeBear(dir / "BEAR.glb");
    return 2;
}

}  // namespace content
