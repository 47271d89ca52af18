// The runner ("Prisoner", bright orange jumpsuit) and the chaser ("BEAR", with its siren), built
// from boxes on a small skeleton of nodes, each facing +x, with their clips as keyframes on
// those nodes.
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
using platform::WrapMode;

// Angles are in degrees about x, y and z. With +x forward and +y up, a positive roll swings a
// hanging limb forward but tips an upright part backward; a negative pitch swings a hanging limb
// towards +z.
Quaternion E(float pitch, float yaw, float roll) { return Quaternion::euler({pitch, yaw, roll}); }

// Keeps a reference to the writer, which must outlive it, and gives every mesh the same material;
// the colours come from the boxes.
struct Rig {
    platform::GltfWriter& w;
    int material;
    // `at` is relative to the parent, and the returned index serves as `parent` for further nodes.
    // Without a mesh, or with an empty one, the node is only a joint.
    int add(const std::string& name, int parent, const Vector3& at, MeshBuilder* mesh = nullptr) {
        int n = w.addNode(name, parent);
        w.setTransform(n, at);
        if (mesh && !mesh->empty()) w.setRenderer(n, w.addMesh(mesh->finish()), {material});
        return n;
    }
};

// Times and values pair up by position, so both lists need the same length. `path` joins node
// names with "/", starting below the root that the clip is added to: "Hips/LegL", not
// "Prisoner/Hips/LegL". It must match the names given to Rig::add.
void rotations(AnimationClip& c, const std::string& path, std::vector<float> t, std::vector<Quaternion> q) {
    c.rotations.push_back({path, std::move(t), std::move(q)});
}
void translations(AnimationClip& c, const std::string& path, std::vector<float> t, std::vector<Vector3> v) {
    c.translations.push_back({path, std::move(t), std::move(v)});
}
AnimationClip clip(const char* name, WrapMode wrap) {
    AnimationClip c;
    c.name = name;
    c.wrapMode = wrap;
    return c;
}
// Call this after the last track is added, since the length is computed from the clip as it
// stands.
void finish(AnimationClip& c) { c.length = c.computeLength(); }

const Color kSuit{1.0f, 0.5f, 0.08f};
const Color kSuitDark{0.85f, 0.36f, 0.05f};
const Color kSkin{0.96f, 0.76f, 0.6f};
const Color kHair{0.25f, 0.16f, 0.1f};
// Also used for the belt, the runner's eyes and the tip of the bear's snout, so a change here
// shows there too.
const Color kShoe{0.15f, 0.15f, 0.18f};
const Color kWhite{0.97f, 0.97f, 0.97f};

// Each mesh is modelled around its node's origin, which acts as the joint. Heights add up along
// the parents: hips at 5.4, legs 0.2 lower, soles 5.45 below that, so the soles end at -0.25, just
// under the ground. The clips key Hips and the nodes below it and leave the root's own transform
// alone.
void writeRunner(const std::filesystem::path& file) {
    platform::GltfWriter w;
    Rig rig{w, w.addMaterial(std::make_shared<platform::Material>("Prisoner"))};
    int root = w.addNode("Prisoner");

    MeshBuilder hips("Hips");
    hips.box({0, 0, 0}, {2.4f, 1.6f, 3.6f}, kSuitDark);
    int hipsN = rig.add("Hips", root, {0, 5.4f, 0}, &hips);

    MeshBuilder torso("Torso");
    torso.box({0, 2.4f, 0}, {2.6f, 4.4f, 3.8f}, kSuit);
    // The torso's front is at x = 1.3 and the patch reaches 1.37; the small step keeps the two
    // faces from lying in one plane and flickering. The eyes stand out from the head by the same
    // amount.
    torso.box({1.32f, 3.4f, 0}, {0.1f, 1.2f, 3.0f}, kWhite);  // a number patch on the chest
    torso.box({0, 0.3f, 0}, {2.7f, 0.6f, 3.9f}, kShoe);       // belt
    int torsoN = rig.add("Torso", hipsN, {0, 0.6f, 0}, &torso);

    MeshBuilder head("Head");
    head.box({0, 1.3f, 0}, {2.6f, 2.6f, 2.6f}, kSkin);
    head.box({-0.2f, 2.5f, 0}, {2.8f, 0.6f, 2.8f}, kHair);
    head.box({-1.1f, 1.6f, 0}, {0.6f, 1.6f, 2.8f}, kHair);
    head.box({1.32f, 1.6f, 0.6f}, {0.1f, 0.4f, 0.4f}, kShoe);  // eyes
    head.box({1.32f, 1.6f, -0.6f}, {0.1f, 0.4f, 0.4f}, kShoe);
    rig.add("Head", torsoN, {0, 4.7f, 0}, &head);

    for (float side : {1.0f, -1.0f}) {  // +z is the runner's left
        MeshBuilder arm(side > 0 ? "ArmL" : "ArmR");
        // The boxes hang below the origin, so turning the node swings the arm from the shoulder.
        // At 2.5 from the middle, an arm 1.1 wide begins at 1.95, just clear of the torso's side
        // at 1.9.
        arm.box({0, -1.9f, 0}, {1.1f, 3.8f, 1.1f}, kSuit);
        arm.box({0, -4.1f, 0}, {1.0f, 0.9f, 1.0f}, kSkin);
        rig.add(side > 0 ? "ArmL" : "ArmR", torsoN, {0, 4.1f, side * 2.5f}, &arm);
        MeshBuilder leg(side > 0 ? "LegL" : "LegR");
        leg.box({0, -2.4f, 0}, {1.5f, 4.8f, 1.5f}, kSuitDark);
        leg.box({0.4f, -5.0f, 0}, {2.4f, 0.9f, 1.6f}, kShoe);
        rig.add(side > 0 ? "LegL" : "LegR", hipsN, {0, -0.2f, side * 1.0f}, &leg);
    }

    // Rest pose rotations are identity; clips swing the limbs about z (forward is +x).
    AnimationClip run = clip("run", WrapMode::Loop);
    // Each leg moves against the other and together with the opposite arm. The last key of every
    // track equals its first, so the loop closes without a jerk.
    rotations(run, "Hips/LegL", {0, 0.25f, 0.5f}, {E(0, 0, 42), E(0, 0, -42), E(0, 0, 42)});
    rotations(run, "Hips/LegR", {0, 0.25f, 0.5f}, {E(0, 0, -42), E(0, 0, 42), E(0, 0, -42)});
    rotations(run, "Hips/Torso/ArmL", {0, 0.25f, 0.5f}, {E(0, 0, -38), E(0, 0, 38), E(0, 0, -38)});
    rotations(run, "Hips/Torso/ArmR", {0, 0.25f, 0.5f}, {E(0, 0, 38), E(0, 0, -38), E(0, 0, 38)});
    // Two equal keys hold a constant forward lean through the whole loop.
    rotations(run, "Hips/Torso", {0, 0.5f}, {E(0, 0, -12), E(0, 0, -12)});
    // The hips rise twice per loop, at 0.125 and 0.375, when the legs pass each other halfway
    // between 42 and -42. Keys are positions relative to the parent, not offsets, so each repeats
    // the rest height 5.4.
    translations(run, "Hips", {0, 0.125f, 0.25f, 0.375f, 0.5f},
                 {{0, 5.4f, 0}, {0, 6.0f, 0}, {0, 5.4f, 0}, {0, 6.0f, 0}, {0, 5.4f, 0}});
    finish(run);

    AnimationClip jump = clip("jump", WrapMode::Once);
    rotations(jump, "Hips/LegL", {0, 0.15f, 0.55f, 0.74f}, {E(0, 0, 0), E(0, 0, 70), E(0, 0, 60), E(0, 0, 10)});
    rotations(jump, "Hips/LegR", {0, 0.15f, 0.55f, 0.74f}, {E(0, 0, 0), E(0, 0, 10), E(0, 0, 35), E(0, 0, -10)});
    // To spread both arms outwards the pitch takes opposite signs left and right, while the roll
    // that swings them up keeps the same sign.
    rotations(jump, "Hips/Torso/ArmL", {0, 0.15f, 0.74f}, {E(0, 0, 0), E(-30, 0, -150), E(0, 0, -20)});
    rotations(jump, "Hips/Torso/ArmR", {0, 0.15f, 0.74f}, {E(0, 0, 0), E(30, 0, -150), E(0, 0, 20)});
    rotations(jump, "Hips/Torso", {0, 0.3f, 0.74f}, {E(0, 0, -5), E(0, 0, -18), E(0, 0, -8)});
    finish(jump);

    // The slide lasts as long as this clip plays (1 s at speed 1.4).
    AnimationClip slide = clip("slide", WrapMode::Once);
    // The hips drop by 3 within 0.12, stay down until 0.85 and are up again at 1.0. Played at 1.4
    // that is about 0.71 s, so moving the last key also changes how long the slide lasts.
    translations(slide, "Hips", {0, 0.12f, 0.85f, 1.0f}, {{0, 5.4f, 0}, {0, 2.4f, 0}, {0, 2.4f, 0}, {0, 5.4f, 0}});
    // The torso leans back while the legs point forward. The last keys end near a running stance
    // rather than at rest.
    rotations(slide, "Hips/Torso", {0, 0.12f, 0.85f, 1.0f}, {E(0, 0, 0), E(0, 0, 58), E(0, 0, 58), E(0, 0, -8)});
    rotations(slide, "Hips/LegL", {0, 0.12f, 0.85f, 1.0f}, {E(0, 0, 0), E(0, 0, 82), E(0, 0, 82), E(0, 0, 10)});
    rotations(slide, "Hips/LegR", {0, 0.12f, 0.85f, 1.0f}, {E(0, 0, 0), E(0, 0, 62), E(0, 0, 62), E(0, 0, -10)});
    rotations(slide, "Hips/Torso/ArmL", {0, 0.12f, 1.0f}, {E(0, 0, 0), E(-20, 0, 60), E(0, 0, 0)});
    rotations(slide, "Hips/Torso/ArmR", {0, 0.12f, 1.0f}, {E(0, 0, 0), E(20, 0, 60), E(0, 0, 0)});
    finish(slide);

    AnimationClip death = clip("death", WrapMode::Once);
    // Turning the hips carries the whole body, since all other parts hang from them: 90 degrees
    // lays the runner on his back, while the next track moves him 4 back and down to 1.6. The clip
    // ends in that pose instead of returning to rest.
    rotations(death, "Hips", {0, 0.5f, 1.0f}, {E(0, 0, 0), E(0, 0, 80), E(0, 0, 90)});
    translations(death, "Hips", {0, 0.5f, 1.0f}, {{0, 5.4f, 0}, {-3, 2.5f, 0}, {-4, 1.6f, 0}});
    rotations(death, "Hips/Torso/ArmL", {0, 0.5f, 1.0f}, {E(0, 0, 0), E(-70, 0, -120), E(-80, 0, -140)});
    rotations(death, "Hips/Torso/ArmR", {0, 0.5f, 1.0f}, {E(0, 0, 0), E(70, 0, -120), E(80, 0, -140)});
    rotations(death, "Hips/LegL", {0, 1.0f}, {E(0, 0, 0), E(-20, 0, 25)});
    finish(death);

    AnimationClip glide = clip("glide", WrapMode::Loop);
    // The arms stay spread to the sides and flap by 15 degrees; the legs hold still, one forward
    // and one back.
    rotations(glide, "Hips/Torso/ArmL", {0, 0.3f, 0.6f}, {E(-80, 0, 0), E(-95, 0, 0), E(-80, 0, 0)});
    rotations(glide, "Hips/Torso/ArmR", {0, 0.3f, 0.6f}, {E(80, 0, 0), E(95, 0, 0), E(80, 0, 0)});
    rotations(glide, "Hips/LegL", {0, 0.6f}, {E(0, 0, 25), E(0, 0, 25)});
    rotations(glide, "Hips/LegR", {0, 0.6f}, {E(0, 0, -15), E(0, 0, -15)});
    finish(glide);

    for (const char* side : {"left", "right"}) {
        // One set of keys serves both sides: `s` flips pitch and yaw, so "left" tilts and turns
        // the body towards +z and "right" towards -z. Unlike in the jump, both arms share one sign
        // and swing to the same side.
        float s = std::string(side) == "left" ? 1.0f : -1.0f;
        AnimationClip lean = clip(side, WrapMode::Once);
        rotations(lean, "Hips", {0, 0.15f, 0.4f}, {E(0, 0, 0), E(22 * s, -12 * s, 0), E(0, 0, 0)});
        rotations(lean, "Hips/Torso/ArmL", {0, 0.15f, 0.4f}, {E(0, 0, 0), E(-40 * s, 0, 0), E(0, 0, 0)});
        rotations(lean, "Hips/Torso/ArmR", {0, 0.15f, 0.4f}, {E(0, 0, 0), E(-40 * s, 0, 0), E(0, 0, 0)});
        finish(lean);
        // These two are added before the others, so the clips go in as left, right, run, jump,
        // slide, death, glide.
        w.addAnimation(lean, root);
    }
    for (auto* c : {&run, &jump, &slide, &death, &glide}) w.addAnimation(*c, root);
    w.save(file);
}

const Color kFur{0.45f, 0.28f, 0.15f};
const Color kFurDark{0.32f, 0.19f, 0.1f};
const Color kSnout{0.8f, 0.65f, 0.45f};
// Each position key of "Body" must repeat this x, because the key replaces the node's position;
// with 0 there, the bear would jump 14 units forward when the clip plays.
constexpr float kBodyX = -14;

void writeBear(const std::filesystem::path& file) {
    platform::GltfWriter w;
    Rig rig{w, w.addMaterial(std::make_shared<platform::Material>("Bear"))};
    int root = w.addNode("BEAR");

    MeshBuilder body("Body");
    body.box({0, 0, 0}, {20, 9, 11}, kFur);
    body.box({-1, 4.6f, 0}, {14, 1.2f, 9}, kFurDark);
    body.box({-10.5f, 1.5f, 0}, {2, 2, 2}, kFurDark);  // tail
    // The bear stands behind its origin, so at the chase distance it is behind the runner, not
    // on top of it.
    int bodyN = rig.add("Body", root, {kBodyX, 9.5f, 0}, &body);
    // The scale applies to everything below the root, so all sizes and keys here are in unscaled
    // units: the body box spans x from -24 to -4 as written and from -18 to -3 in the result.
    w.setTransform(root, {0, 0, 0}, {}, {0.75f, 0.75f, 0.75f});

    MeshBuilder head("Head");
    head.box({2.5f, 0, 0}, {7, 7, 7.5f}, kFur);
    head.box({6.8f, -1.2f, 0}, {3, 3, 4}, kSnout);
    head.box({8.4f, -0.6f, 0}, {0.6f, 1.2f, 1.6f}, kShoe);
    for (float z : {-2.6f, 2.6f}) {
        head.box({1.5f, 4.2f, z}, {2, 2, 2}, kFurDark);                                   // ears
        head.box({5.8f, 1.3f, z * 0.6f}, {0.3f, 0.9f, 0.9f}, Color{0.95f, 0.85f, 0.1f});  // eyes
    }
    rig.add("Head", bodyN, {10, 2, 0}, &head);

    // The siren on its back, spun by the scene's siren script.
    MeshBuilder siren("Siren");
    siren.prism({0, 0, 0}, 1.4f, 1.0f, 8, Color{0.2f, 0.2f, 0.22f});
    siren.box({0, 1.8f, 1.0f}, {1.6f, 1.6f, 2.0f}, Color{1.0f, 0.1f, 0.1f});
    siren.box({0, 1.8f, -1.0f}, {1.6f, 1.6f, 2.0f}, Color{0.1f, 0.35f, 1.0f});
    // At 5.2 it rests on the dark back, whose top is 4.6 + 0.6. No clip here keys this node, so
    // they leave its spin alone, but it still follows the body's motion.
    rig.add("Siren", bodyN, {1, 5.2f, 0}, &siren);

    // The names become part of the clips' paths, such as "Body/LegFL", so both must change
    // together. The paws end at 9.5 - 2.5 - 7.1 = -0.1, about ground level.
    for (auto [name, x, z] : {std::tuple{"LegFL", 7.0f, 3.6f}, std::tuple{"LegFR", 7.0f, -3.6f},
                              std::tuple{"LegBL", -7.0f, 3.6f}, std::tuple{"LegBR", -7.0f, -3.6f}}) {
        MeshBuilder leg(name);
        leg.box({0, -3.2f, 0}, {3.4f, 6.4f, 3.4f}, kFur);
        leg.box({0.6f, -6.6f, 0}, {4.2f, 1.0f, 3.6f}, kFurDark);
        rig.add(name, bodyN, {x, -2.5f, z}, &leg);
    }

    AnimationClip idle = clip("idle4Legs", WrapMode::Loop);
    translations(idle, "Body", {0, 0.6f, 1.2f}, {{kBodyX, 9.5f, 0}, {kBodyX, 9.9f, 0}, {kBodyX, 9.5f, 0}});
    rotations(idle, "Body/Head", {0, 0.6f, 1.2f}, {E(0, 0, 0), E(0, 8, -6), E(0, 0, 0)});
    finish(idle);

    AnimationClip run = clip("run", WrapMode::Loop);
    // The helpers take their times by value, so this one list can serve several tracks.
    const std::vector<float> t{0, 0.2f, 0.4f};
    // Front and hind legs swing against each other, while left and right differ by only 5 to 10
    // degrees, which gives a gallop rather than a trot.
    rotations(run, "Body/LegFL", t, {E(0, 0, 40), E(0, 0, -35), E(0, 0, 40)});
    rotations(run, "Body/LegFR", t, {E(0, 0, 30), E(0, 0, -40), E(0, 0, 30)});
    rotations(run, "Body/LegBL", t, {E(0, 0, -40), E(0, 0, 35), E(0, 0, -40)});
    rotations(run, "Body/LegBR", t, {E(0, 0, -30), E(0, 0, 40), E(0, 0, -30)});
    rotations(run, "Body", t, {E(0, 0, 6), E(0, 0, -6), E(0, 0, 6)});
    translations(run, "Body", {0, 0.1f, 0.2f, 0.3f, 0.4f},
                 {{kBodyX, 9.5f, 0}, {kBodyX, 11, 0}, {kBodyX, 9.5f, 0}, {kBodyX, 11, 0}, {kBodyX, 9.5f, 0}});
    finish(run);

    AnimationClip attack = clip("4LegsClawsAttackL", WrapMode::Once);
    // The body rears up by 40 degrees, holds from 0.3 to 0.6 and is back at rest at 0.9, as is
    // every other track of this clip.
    rotations(attack, "Body", {0, 0.3f, 0.6f, 0.9f}, {E(0, 0, 0), E(0, 0, 40), E(0, 0, 40), E(0, 0, 0)});
    translations(attack, "Body", {0, 0.3f, 0.9f}, {{kBodyX, 9.5f, 0}, {kBodyX, 13, 0}, {kBodyX, 9.5f, 0}});
    // The left front leg does the striking: raised to 110, down to 40 and sideways at 0.45, then
    // up again before it returns. The right one is only lifted.
    rotations(attack, "Body/LegFL", {0, 0.3f, 0.45f, 0.6f, 0.9f},
              {E(0, 0, 0), E(0, 0, 110), E(-30, 0, 40), E(0, 0, 100), E(0, 0, 0)});
    rotations(attack, "Body/LegFR", {0, 0.3f, 0.9f}, {E(0, 0, 0), E(0, 0, 60), E(0, 0, 0)});
    rotations(attack, "Body/Head", {0, 0.4f, 0.9f}, {E(0, 0, 0), E(0, 0, 20), E(0, 0, 0)});
    finish(attack);

    for (auto* c : {&idle, &run, &attack}) w.addAnimation(*c, root);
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
