/*
 * Ties a mesh, its materials and an optional skin to a scene node, and registers itself with the
 * engine's RenderWorld while attached. Material changes meant for this renderer alone go through
 * ownCopy, which replaces a shared slot by a clone on first use. followsSkin decides whether
 * worldBounds places the mesh by its joints or by its node.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace platform {

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> materials)
    : mesh_(std::move(mesh)), materials_(std::move(materials)) {}

// Slots skipped over by the growth stay null. copies_ is left alone, and that mismatch is how
// ownCopy notices a newly assigned material.
void MeshRenderer::setSlot(size_t i, std::shared_ptr<Material> m) {
    if (materials_.size() <= i) materials_.resize(i + 1);
    materials_[i] = std::move(m);
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
}

// A slot is already private when it holds the very pointer recorded in copies_. With shared A, the
// first call clones it to A' and stores that in both lists, and the second returns A'. If B is
// then assigned, B differs from A' and is cloned in turn.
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

// Clones shared materials as a side effect, so a fade here leaves other users of the same material
// unchanged. Empty slots are skipped.
void MeshRenderer::setAlpha(float alpha) {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (auto m = ownCopy(i)) m->setAlpha(alpha);
}

namespace {

// Column-major, with the translation in elements 12 to 14; the bottom row is ignored, so the
// matrix must be affine.
Vector3 apply(const Matrix4& m, const Vector3& p) {
    const float* a = m.m;
    return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
            a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]};
}

}  // namespace

bool MeshRenderer::followsSkin() const {
    // A mesh whose vertices name joints past the skin's would read matrices nobody set.
    if (!skin_ || !mesh_ || !mesh_->skinned() || joints_.size() != skin_->jointCount() || joints_.empty() ||
        joints_.size() > kMaxSkinJoints || mesh_->jointBounds().size() > joints_.size())
        return false;
    // Joint nodes can disappear while the renderer lives, so this is tested on each call.
    for (const NodeHandle& j : joints_)
        if (!j) return false;
    return true;
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh_ || !node()) return {};
    const Bounds& b = mesh_->bounds();
    Bounds out{};
    // Marks the box as empty, so that the first corner replaces the zero box and the origin is not
    // included by accident.
    bool first = true;
    auto add = [&](const Vector3& w) {
        if (first) {
            out = {w, w};
            first = false;
        } else {
            out.min = {std::min(out.min.x, w.x), std::min(out.min.y, w.y), std::min(out.min.z, w.z)};
            out.max = {std::max(out.max.x, w.x), std::max(out.max.y, w.y), std::max(out.max.z, w.z)};
        }
    };
    auto corners = [&](const Bounds& box, auto&& place) {
        // The bits of k choose the corner: k = 5 takes max x, min y, max z. All eight are needed,
        // as a rotation can make any of them the outermost.
        for (int k = 0; k < 8; ++k)
            add(place(Vector3{(k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                              (k & 4) ? box.max.z : box.min.z}));
    };
    if (!followsSkin()) {
        corners(b, [&](const Vector3& c) { return node()->transformPoint(c); });
        return out;
    }
    // A skinned mesh reaches as far as each joint carries the vertices it moves.
    const auto& perJoint = mesh_->jointBounds();
    for (size_t j = 0; j < joints_.size(); ++j) {
        // With no joint boxes at all, each joint carries the whole mesh's box instead, which is
        // larger but still encloses its vertices.
        if (!perJoint.empty() && j >= perJoint.size()) continue;  // moves no vertex
        const Bounds& box = perJoint.empty() ? b : perJoint[j];
        // An inside-out box holds no vertices; its huge corners would blow up the result.
        if (box.min.x > box.max.x) continue;
        // The inverse bind matrix first takes the corner into the joint's space, then the joint's
        // node takes it to the world. The renderer's own node plays no part.
        corners(box,
                [&](const Vector3& c) { return joints_[j]->transformPoint(apply(skin_->inverseBindMatrices[j], c)); });
    }
    return out;
}

void MeshRenderer::onAttach() {
    // Kept so that onDetach removes the renderer from the same world it was added to, without
    // asking the node again.
    world_ = &node()->engine()->system<RenderWorld>();
    world_->add(this);
}

void MeshRenderer::onDetach() {
    if (world_) world_->remove(this);
    world_ = nullptr;
}

}  // namespace platform
