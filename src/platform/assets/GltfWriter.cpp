#include "platform/assets/GltfWriter.h"

#include <unordered_map>

#include "platform/anim/AnimationState.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/assets/NodeExtras.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

namespace platform {

ModelNode& GltfWriter::node(int index) {
    static ModelNode scratch;
    if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) {
        errors_.push_back("unknown node index " + std::to_string(index));
        scratch = {};
        return scratch;
    }
    return nodes_[static_cast<size_t>(index)];
}

int GltfWriter::addNode(std::string name, int parent) {
    int index = static_cast<int>(nodes_.size());
    ModelNode n;
    n.name = std::move(name);
    n.parent = parent;
    nodes_.push_back(std::move(n));
    if (parent >= 0 && parent < index)
        nodes_[static_cast<size_t>(parent)].children.push_back(index);
    else if (parent != -1)
        errors_.push_back("node \"" + nodes_.back().name + "\" has an unknown parent");
    return index;
}

void GltfWriter::setTransform(int index, const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    ModelNode& n = node(index);
    n.position = position;
    n.rotation = rotation;
    n.scale = scale;
}

int GltfWriter::addMesh(std::shared_ptr<const Mesh> mesh) {
    if (!mesh) return -1;
    auto it = meshIndex_.find(mesh.get());
    if (it != meshIndex_.end()) return it->second;
    int index = static_cast<int>(meshes_.size());
    meshIndex_[mesh.get()] = index;
    meshes_.push_back(std::move(mesh));
    return index;
}

int GltfWriter::addMaterial(std::shared_ptr<const Material> material) {
    if (!material) return -1;
    auto it = materialIndex_.find(material.get());
    if (it != materialIndex_.end()) return it->second;
    int index = static_cast<int>(materials_.size());
    materialIndex_[material.get()] = index;
    materials_.push_back(std::move(material));
    return index;
}

void GltfWriter::setRenderer(int index, int mesh, std::vector<int> materials) {
    ModelNode& n = node(index);
    n.mesh = mesh;
    n.materials = std::move(materials);
}

void GltfWriter::addBoxCollider(int index, const ModelBoxCollider& box) { node(index).colliders.push_back(box); }

void GltfWriter::setLayer(int index, int layer) { node(index).layer = layer; }

void GltfWriter::setExtras(int index, ExtrasValue extras) { node(index).extras = std::move(extras); }

void GltfWriter::addAnimation(const AnimationClip& clip, int rootNode) { animations_.push_back({clip, rootNode}); }

int GltfWriter::addSubtree(const Node& src, int parent) {
    std::unordered_map<const Node*, int> indexOf;
    std::vector<const ClipPlayer*> players;

    auto visit = [&](auto& self, const Node& n, int under) -> int {
        int index = addNode(n.name(), under);
        indexOf[&n] = index;
        setTransform(index, n.localPosition(), n.localRotation(), n.localScale());
        for (const auto& c : n.components()) {
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                std::vector<int> mats;
                for (const auto& m : r->sharedMaterials()) mats.push_back(addMaterial(m));
                setRenderer(index, addMesh(r->mesh()), std::move(mats));
            } else if (auto* b = dynamic_cast<const BoxCollider*>(c.get())) {
                addBoxCollider(index, {b->center(), b->size(), b->isTrigger()});
                setLayer(index, b->layer());
            } else if (auto* x = dynamic_cast<const NodeExtras*>(c.get())) {
                setExtras(index, x->data);
            } else if (auto* p = dynamic_cast<const ClipPlayer*>(c.get())) {
                players.push_back(p);
            }
        }
        for (size_t i = 0; i < n.childCount(); ++i) self(self, *n.child(i), index);
        return index;
    };
    int root = visit(visit, src, parent);

    for (const ClipPlayer* p : players) {
        for (size_t i = 0; i < p->clipCount(); ++i) {
            AnimationClip clip = p->clipState(i)->clip();
            clip.name = p->clipState(i)->name();
            clip.wrapMode = p->clipState(i)->wrapMode;
            // Paths stay relative to the player's node, which becomes the clip's root.
            addAnimation(clip, indexOf[p->node()]);
        }
    }
    return root;
}

}  // namespace platform
