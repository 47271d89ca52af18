/*
 * Derives a mesh's bounds and joint count from its vertex data and checks that its arrays agree.
 * The bounds are stored, not computed on demand, so recalculateBounds has to run after positions
 * or skin change. It indexes by joint without a check of its own, relying on jointsUsed for the
 * size.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <limits>

namespace platform {

void Mesh::recalculateBounds() {
    // Cleared before any return, so a mesh that lost its skin or vertices keeps no old joint
    // boxes.
    jointBounds_.clear();
    if (positions.empty()) {
        bounds_ = {};
        return;
    }
    if (skin.size() == positions.size()) {
        const float big = std::numeric_limits<float>::max();
        // Boxes start inside out, so the first vertex sets both corners and a joint that moves
        // nothing stays recognisable by min above max.
        jointBounds_.assign(jointsUsed(), Bounds{{big, big, big}, {-big, -big, -big}});
        for (size_t i = 0; i < positions.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                // Unused slots usually name joint 0; counting them would stretch that joint's box
                // over vertices it does not move.
                if (skin[i].weights[k] <= 0) continue;
                Bounds& b = jointBounds_[skin[i].joints[k]];
                const Vector3& p = positions[i];
                b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
                b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
            }
    }
    // Starts from a real vertex, as a zero box would pull the origin in: x values 5 and 7 must
    // give 5 to 7, not 0 to 7.
    Bounds b{positions[0], positions[0]};
    for (const Vector3& p : positions) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    bounds_ = b;
}

void Mesh::ensureSubMesh() {
    if (subMeshes.empty() && !indices.empty()) subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
}

// Slots of weight 0 do not count: joints {2, 5, 9, 0} with weights {0.7, 0.3, 0, 0} give 6.
size_t Mesh::jointsUsed() const {
    size_t used = 0;
    for (const VertexSkin& v : skin)
        for (int k = 0; k < 4; ++k)
            if (v.weights[k] > 0) used = std::max(used, static_cast<size_t>(v.joints[k]) + 1);
    return used;
}

// Reports the first problem found; the order matters only for which message appears.
std::string Mesh::validate() const {
    const size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return "normal count differs from vertex count";
    if (!uvs.empty() && uvs.size() != n) return "UV count differs from vertex count";
    if (!colors.empty() && colors.size() != n) return "colour count differs from vertex count";
    if (!skin.empty() && skin.size() != n) return "skin weight count differs from vertex count";
    if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
    for (uint32_t i : indices)
        if (i >= n) return "index " + std::to_string(i) + " past the " + std::to_string(n) + " vertices";
    // Widened before adding, so where size_t has 64 bits a huge firstIndex cannot wrap round and
    // pass.
    for (const SubMesh& s : subMeshes)
        if (static_cast<size_t>(s.firstIndex) + s.indexCount > indices.size()) return "sub-mesh past the indices";
    return {};
}

}  // namespace platform
