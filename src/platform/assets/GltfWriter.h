#pragma once
// Writes content as glTF 2.0 for tools: a builder of nodes, meshes, materials, colliders,
// extras and animation clips, saved as .gltf (buffers embedded as base64) or .glb (by the
// file's extension). What it writes, GltfImporter reads back into the same Model.
//
//   GltfWriter w;
//   int patch = w.addNode("Patch1");
//   int cps = w.addNode("CheckPoints", patch);
//   w.setExtras(cps, data);
//   w.save("assets/patches/Patch1.gltf");
//
// Or from live nodes: w.addSubtree(*node) takes a node with its children, transforms,
// MeshRenderers (with their skins, when the joints are in the subtree), BoxColliders, NodeExtras
// and the clips of its ClipPlayers.
//
// Skinned: a mesh with per-vertex skin weights on a node given a skin (addSkin, setSkin); the
// skin's joints are nodes of the file and its inverse bind matrices, when not given, come from
// the joints' transforms as written (the pose the nodes stand in is the bind pose), against the
// first node given the skin (its mesh's own space at rest).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/assets/ExtrasValue.h"
#include "platform/assets/Model.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Skin.h"

namespace platform {

class Node;

class GltfWriter {
public:
    // Returns the new node's index. `parent` -1 makes a root; an unknown parent is an error
    // reported by save().
    int addNode(std::string name, int parent = -1);
    void setTransform(int node, const Vector3& position, const Quaternion& rotation = {},
                      const Vector3& scale = Vector3::one());
    int addMesh(std::shared_ptr<const Mesh> mesh);
    int addMaterial(std::shared_ptr<const Material> material);
    // A mesh on the node with one material per sub-mesh.
    void setRenderer(int node, int mesh, std::vector<int> materials);
    void addBoxCollider(int node, const ModelBoxCollider& box);
    void setLayer(int node, int layer);
    // Free-form data (an object) written as the node's extras. Null values are not written.
    void setExtras(int node, ExtrasValue extras);
    // Returns the skin's index. `inverseBind` empty: taken from the joints' written transforms.
    int addSkin(std::string name, std::vector<int> joints, std::vector<Matrix4> inverseBind = {});
    void setSkin(int node, int skin);
    // Track paths are relative to `rootNode`; a path that names no node is an error at save().
    void addAnimation(const AnimationClip& clip, int rootNode);

    // The node, its subtree and their components; returns the node's index. Meshes and
    // materials shared between renderers are written once.
    int addSubtree(const Node& node, int parent = -1);

    // False, with "GltfWriter: [file] what failed" in the log, when nothing was written. The file
    // is replaced only once the whole content has been written beside it.
    bool save(const std::filesystem::path& file) const;

    size_t nodeCount() const { return nodes_.size(); }

private:
    struct Anim {
        AnimationClip clip;
        int root;
    };
    struct SkinEntry {
        std::string name;
        std::vector<int> joints;
        std::vector<Matrix4> inverseBind;
    };
    Matrix4 inverseBind(int joint, int skinned) const;
    ModelNode& node(int index);

    std::vector<ModelNode> nodes_;
    std::vector<std::shared_ptr<const Mesh>> meshes_;
    std::vector<std::shared_ptr<const Material>> materials_;
    std::vector<Anim> animations_;
    std::vector<SkinEntry> skins_;
    std::vector<std::string> errors_;
    std::map<const void*, int> meshIndex_, materialIndex_;
};

}  // namespace platform
