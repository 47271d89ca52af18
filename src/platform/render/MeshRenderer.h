#pragma once
// Draws a mesh on its node with one material per sub-mesh. Disabled renderers (or renderers on
// inactive nodes) are not drawn.
//
// Materials, as scripts use them:
// - sharedMaterial / setSharedMaterial: the first slot as it is; changing that material changes
//   every renderer that shares it;
// - material: this renderer's own copy of the first slot, made on first use (and again after
//   the slot was given a material that is not its own), so changes show here only;
// - setMaterial: puts a material in the first slot (a material swap), as it is.
// As a Fadeable (what a fade tween on the node drives), the alpha is that of the first
// material, and setting it sets the alpha of this renderer's own copies of every slot.
//
// Skinned: with a skin and one joint node per skin joint, the mesh's vertices follow those
// nodes (Skin.h); while a joint node is gone, the joints do not match the skin or the mesh's
// vertices name joints the skin lacks, the mesh is drawn in its bind pose at the renderer's node.
#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Skin.h"
#include "platform/scene/Component.h"
#include "platform/scene/NodeHandle.h"
#include "platform/tween/Fadeable.h"

namespace platform {

class RenderWorld;

class MeshRenderer : public Component, public Fadeable {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> materials);

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void setSharedMaterial(std::shared_ptr<Material> m) { setSlot(0, std::move(m)); }
    std::shared_ptr<Material> material();
    void setMaterial(std::shared_ptr<Material> m) { setSlot(0, std::move(m)); }

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copies of every slot (made as for material()).
    const std::vector<std::shared_ptr<Material>>& materials();

    float alpha() const override;
    void setAlpha(float alpha) override;

    void setSkin(std::shared_ptr<const Skin> skin, std::vector<NodeHandle> joints);
    const std::shared_ptr<const Skin>& skin() const { return skin_; }
    const std::vector<NodeHandle>& joints() const { return joints_; }
    // Whether the mesh is drawn following its joints (a skin that matches them, all alive).
    bool followsSkin() const;

    // Mesh bounds moved into the world (the box around the transformed corners; for a skinned
    // mesh, around the corners as every joint carries them).
    Bounds worldBounds() const;

protected:
    void onAttach() override;
    void onDetach() override;

private:
    void setSlot(size_t i, std::shared_ptr<Material> m);
    std::shared_ptr<Material> ownCopy(size_t i);

    std::shared_ptr<const Mesh> mesh_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<std::shared_ptr<Material>> copies_;
    std::shared_ptr<const Skin> skin_;
    std::vector<NodeHandle> joints_;  // per slot: the copy this renderer made, if any
    RenderWorld* world_ = nullptr;
};

}  // namespace platform
