/*
 * Turns a loaded Model, whose nodes refer to each other by index, into live scene nodes with their
 * components. instantiate makes the root and build descends from it, filling `made`, which maps a
 * model index to the node created for it. Skins and clips are attached after that walk because
 * they name nodes by index, and such a node may sit anywhere in the tree.
 */
#include "platform/assets/Model.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/assets/NodeExtras.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Skin.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {

// Sets up `node` from the model node at `index`, then creates and fills its children depth first.
// Indices are used unchecked here, so they must be in range and the hierarchy must have no cycle.
void build(const Model& model, int index, Node* node, std::vector<Node*>& made) {
    made[static_cast<size_t>(index)] = node;
    const ModelNode& src = model.nodes[static_cast<size_t>(index)];
    node->setLocalPosition(src.position);
    node->setLocalRotation(src.rotation);
    node->setLocalScale(src.scale);
    if (src.mesh >= 0 && static_cast<size_t>(src.mesh) < model.meshes.size()) {
        std::vector<std::shared_ptr<Material>> mats;
        mats.reserve(src.materials.size());
        // A bad index becomes a null entry instead of being dropped, so places still match the
        // sub-meshes: {0, 9, 1} with two materials gives material 0, null, material 1.
        for (int m : src.materials)
            mats.push_back(m >= 0 && static_cast<size_t>(m) < model.materials.size()
                               ? model.materials[static_cast<size_t>(m)]
                               : nullptr);
        node->addComponent<MeshRenderer>(model.meshes[static_cast<size_t>(src.mesh)], std::move(mats));
    }
    for (const ModelBoxCollider& c : src.colliders) {
        auto* box = node->addComponent<BoxCollider>(c.size, c.center, c.trigger);
        if (src.layer >= 0) box->setLayer(src.layer);
    }
    if (!src.extras.isNull()) node->addComponent<NodeExtras>(src.extras);
    for (int child : src.children)
        build(model, child, node->createChild(model.nodes[static_cast<size_t>(child)].name), made);
}

}  // namespace

int Model::findNode(std::string_view nodeName) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return static_cast<int>(i);
    return -1;
}

Node* Model::instantiate(Engine& engine, Node* parent) const {
    if (roots.empty()) return nullptr;
    auto create = [&](Node* under, const std::string& n) {
        return under ? under->createChild(n) : engine.createNode(n);
    };
    std::vector<Node*> made(nodes.size(), nullptr);
    Node* root;
    // A single root is the instance itself. With several, such as roots {0, 4}, a node named after
    // the model is added and both become its children.
    if (roots.size() == 1) {
        root = create(parent, nodes[static_cast<size_t>(roots[0])].name);
        build(*this, roots[0], root, made);
    } else {
        root = create(parent, name);
        for (int r : roots) build(*this, r, root->createChild(nodes[static_cast<size_t>(r)].name), made);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int si = nodes[i].skin;
        if (si < 0 || static_cast<size_t>(si) >= skins.size() || !made[i]) continue;
        auto* renderer = made[i]->getComponent<MeshRenderer>();
        if (!renderer) continue;
        std::vector<NodeHandle> joints;
        // One handle per skin joint, null where the index names no node, so positions keep
        // matching the skin's joints.
        for (int j : skins[static_cast<size_t>(si)].joints)
            joints.emplace_back(j >= 0 && static_cast<size_t>(j) < made.size() ? made[static_cast<size_t>(j)]
                                                                               : nullptr);
        renderer->setSkin(skins[static_cast<size_t>(si)].skin, std::move(joints));
    }
    for (const ModelClip& c : clips) {
        Node* holder = c.node >= 0 && static_cast<size_t>(c.node) < made.size() && made[static_cast<size_t>(c.node)]
                           ? made[static_cast<size_t>(c.node)]
                           : root;
        // Clips with the same holder go into one ClipPlayer, so a second one is not added.
        auto* player = holder->getComponent<ClipPlayer>();
        if (!player) player = holder->addComponent<ClipPlayer>();
        player->addClip(c.clip);
    }
    return root;
}

}  // namespace platform
