#pragma once
// Content loaded once and instantiated many times (pools): a node hierarchy with transforms,
// meshes, materials, animation clips, box colliders, physics layers and free-form node data.
// A Model is immutable once loaded; every instance shares its meshes, materials and clips
// (a renderer that wants its own material takes a copy, see MeshRenderer::material).
//
// Coordinates: content is authored in engine coordinates (y up, track along +x, the engine's
// Euler and quaternion conventions), so glTF positions, rotations and scales are taken exactly
// as they are, with no axis flip; our tools write them that way. Units are world units.
//
// Instantiation: a file with one root node instantiates as that node; with several, they go
// under a node named after the file. A node with a skin gets its renderer's joints set to the
// instance's joint nodes (MeshRenderer::setSkin), so clips that move the joints bend the mesh. Clips become states of a
// ClipPlayer on the node they were authored for (by default the instance's root), their track paths relative to that
// node ("" for the node itself, "Hips/Spine" below it).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/ExtrasValue.h"
#include "platform/core/Math.h"

namespace platform {

class Engine;
class Node;
class Mesh;
class Material;
struct AnimationClip;
struct Skin;

struct ModelBoxCollider {
    Vector3 center;
    Vector3 size{1, 1, 1};
    bool trigger = false;
    bool operator==(const ModelBoxCollider&) const = default;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int mesh = -1;               // into Model::meshes
    int skin = -1;               // into Model::skins: the mesh follows those joints
    std::vector<int> materials;  // into Model::materials, one per sub-mesh
    std::vector<ModelBoxCollider> colliders;
    int layer = -1;      // physics layer of the colliders; -1: default
    ExtrasValue extras;  // the rest of the node's extras (an object), null when none
};

struct ModelSkin {
    std::shared_ptr<const Skin> skin;
    std::vector<int> joints;  // node indices, one per skin joint
};

struct ModelClip {
    std::shared_ptr<const AnimationClip> clip;
    int node = -1;  // the node whose ClipPlayer holds it (paths relative to it); -1: the instance root
};

class Model {
public:
    // glTF 2.0, text (.gltf, buffers embedded or beside it) or binary (.glb). A missing or
    // malformed file logs "GltfImporter: [file] what failed" and gives null.
    static std::shared_ptr<const Model> load(const std::filesystem::path& file);

    // Creates the nodes under `parent` (null: the top of the active scene) and returns the
    // instance's root, or null for a model without nodes.
    Node* instantiate(Engine& engine, Node* parent = nullptr) const;

    std::string name;                 // file stem
    std::filesystem::path directory;  // where relative texture paths start
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // top-level nodes, in order
    std::vector<std::shared_ptr<const Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<ModelSkin> skins;
    std::vector<ModelClip> clips;

    // The first node of that name, or -1.
    int findNode(std::string_view nodeName) const;
};

}  // namespace platform
