#pragma once
// glTF 2.0 import into a Model (see Model.h for what becomes what).
//
// Conventions of our content beyond plain glTF:
// - node extras "boxCollider": {"center": [x,y,z], "size": [x,y,z], "isTrigger": bool}, or an
//   array of those, become BoxColliders; "layer": n (0..31) is their physics layer. Every other
//   key of the node's extras stays in a NodeExtras component;
// - animation extras "wrapMode": "Once" | "Loop" | "ClampForever" (default "Once");
// - material alphaMode "BLEND" and "MASK" draw alpha-blended, "OPAQUE" opaque; the base colour
//   texture is kept as its image's URI (relative to the file) and decoded into the material
//   (Material::textureImage), once per image of the file; a missing or broken image is logged
//   and leaves the material untextured.
// - skins: joints, inverse bind matrices (identity when absent) and, per vertex, JOINTS_0 and
//   WEIGHTS_0 (four joints; weights made to sum to 1); a JOINTS_1 set is left out with a warning.
// Accessors are bounds-checked against their buffers; sparse accessors, morph targets, cameras
// and lights in the file are not imported (a warning says so).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Model;

struct GltfKeys {
    static constexpr const char* boxCollider = "boxCollider";
    static constexpr const char* center = "center";
    static constexpr const char* size = "size";
    static constexpr const char* isTrigger = "isTrigger";
    static constexpr const char* layer = "layer";
    static constexpr const char* wrapMode = "wrapMode";
};

class GltfImporter {
public:
    static std::shared_ptr<const Model> load(const std::filesystem::path& file);
    // A .gltf or .glb already in memory. `label` names it in messages and gives the model its
    // name; external buffers are looked for in `baseDir`.
    static std::shared_ptr<const Model> loadFromMemory(const std::vector<unsigned char>& bytes,
                                                       const std::string& label, const std::filesystem::path& baseDir);
};

}  // namespace platform
