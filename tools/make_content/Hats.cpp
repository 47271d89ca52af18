// The outfits' hats: a rigid low-poly mesh each, on a root node of its own, authored in the
// runner's head joint's space (the origin at the "Head" joint, +x the way the runner looks, the
// top of the hair 2.85 up), so an outfit puts the instance straight under that joint and the hat
// follows the head through every clip. Boxy, as the runner is, and in colours that read from
// behind at the run's distance.
#include "Content.h"
#include "MeshBuilder.h"
#include "platform/assets/GltfWriter.h"
#include "platform/render/Material.h"

namespace content {
namespace {

const Color kCapRed{0.9f, 0.16f, 0.14f};
const Color kCapShade{0.68f, 0.1f, 0.1f};
const Color kCapWhite{0.97f, 0.97f, 0.97f};
const Color kCrownGold{1.0f, 0.8f, 0.16f};
const Color kCrownShade{0.85f, 0.6f, 0.08f};
const Color kVelvet{0.55f, 0.08f, 0.22f};

// A baseball cap: a band round the hair, a stepped top with a button, the visor out in front,
// tipped down a little, and a white patch on the front.
std::shared_ptr<platform::Mesh> cap() {
    MeshBuilder m("Cap");
    m.box({-0.05f, 2.55f, 0}, {3.0f, 0.7f, 3.0f}, kCapRed);
    m.box({-0.1f, 3.05f, 0}, {2.5f, 0.35f, 2.5f}, kCapRed);
    m.box({-0.1f, 3.3f, 0}, {0.4f, 0.2f, 0.4f}, kCapWhite);
    m.box({2.0f, 2.3f, 0}, {1.5f, 0.16f, 2.6f}, kCapShade, Quaternion::euler({0, 0, -10}));
    m.box({1.47f, 2.62f, 0}, {0.08f, 0.42f, 0.8f}, kCapWhite);
    return m.finish();
}

// A crown: a gold band with a point at every corner and between them, a gem on each side and
// the velvet low inside.
std::shared_ptr<platform::Mesh> crown() {
    MeshBuilder m("Crown");
    m.box({0, 2.55f, 0}, {2.9f, 0.7f, 2.9f}, kCrownGold);
    m.box({0, 2.9f, 0}, {2.3f, 0.3f, 2.3f}, kVelvet);
    for (float x : {-1.25f, 0.0f, 1.25f})
        for (float z : {-1.25f, 0.0f, 1.25f})
            if (x != 0 || z != 0) m.cone({x, 2.9f, z}, 0.45f, 1.0f, 4, (x == 0 || z == 0) ? kCrownGold : kCrownShade);
    m.box({1.46f, 2.55f, 0}, {0.1f, 0.36f, 0.5f}, Color{0.9f, 0.1f, 0.2f});
    m.box({-1.46f, 2.55f, 0}, {0.1f, 0.36f, 0.5f}, Color{0.1f, 0.75f, 0.35f});
    for (float z : {-1.46f, 1.46f}) m.box({0, 2.55f, z}, {0.5f, 0.36f, 0.1f}, Color{0.15f, 0.4f, 1.0f});
    return m.finish();
}

void writeHat(const std::filesystem::path& file, const char* name, std::shared_ptr<platform::Mesh> mesh) {
    platform::GltfWriter w;
    const int material = w.addMaterial(std::make_shared<platform::Material>("Prisoner"));
    const int root = w.addNode(name);
    w.setRenderer(root, w.addMesh(std::move(mesh)), {material});
    w.save(file);
}

}  // namespace

int writeHats(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    writeHat(dir / "Cap.glb", "Cap", cap());
    writeHat(dir / "Crown.glb", "Crown", crown());
    return 2;
}

}  // namespace content
