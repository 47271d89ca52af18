#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace platform {

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> materials)
    : mesh_(std::move(mesh)), materials_(std::move(materials)) {}

void MeshRenderer::setSlot(size_t i, std::shared_ptr<Material> m) {
    if (materials_.size() <= i) materials_.resize(i + 1);
    materials_[i] = std::move(m);
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
}

std::shared_ptr<Material> MeshRenderer::ownCopy(size_t i) {
    if (i >= materials_.size() || !materials_[i]) return nullptr;
    if (copies_.size() < materials_.size()) copies_.resize(materials_.size());
    if (copies_[i] != materials_[i]) {
        copies_[i] = materials_[i]->clone();
        materials_[i] = copies_[i];
    }
    return materials_[i];
}

std::shared_ptr<Material> MeshRenderer::material() { return ownCopy(0); }

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i) ownCopy(i);
    return materials_;
}

void MeshRenderer::setSkin(std::shared_ptr<const Skin> skin, std::vector<NodeHandle> joints) {
    skin_ = std::move(skin);
    joints_ = std::move(joints);
}

float MeshRenderer::alpha() const {
    auto m = sharedMaterial();
    return m ? m->alpha() : 1.0f;
}

void MeshRenderer::setAlpha(float alpha) {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (auto m = ownCopy(i)) m->setAlpha(alpha);
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh_ || !node()) return {};
    const Bounds& b = mesh_->bounds();
    Bounds out{};
    for (int k = 0; k < 8; ++k) {
        Vector3 corner{(k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z};
        Vector3 w = node()->transformPoint(corner);
        if (k == 0) {
            out = {w, w};
        } else {
            out.min = {std::min(out.min.x, w.x), std::min(out.min.y, w.y), std::min(out.min.z, w.z)};
            out.max = {std::max(out.max.x, w.x), std::max(out.max.y, w.y), std::max(out.max.z, w.z)};
        }
    }
    return out;
}

void MeshRenderer::onAttach() {
    world_ = &node()->engine()->system<RenderWorld>();
    world_->add(this);
}

void MeshRenderer::onDetach() {
    if (world_) world_->remove(this);
    world_ = nullptr;
}

}  // namespace platform
