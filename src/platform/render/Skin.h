#pragma once
// What a skinned mesh needs besides its vertices' weights: for each joint, the inverse of the
// joint's world matrix in the pose the mesh was modelled in (its bind pose). A skin is shared by
// every instance of a model; each renderer names its own joint nodes (MeshRenderer::setSkin).
//
// A vertex drawn with a skin goes where its joints put it: the weighted sum over its joints of
// jointWorld × inverseBind × position. The renderer's own node only carries the result into
// the world it is drawn in (its transform cancels out), as glTF asks.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A column-major 4 × 4 matrix, as glTF and OpenGL store them.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool operator==(const Matrix4&) const = default;
};

// The most joints one skinned mesh may follow (the vertex shader's palette); a skin with more is
// drawn in its bind pose.
constexpr size_t kMaxSkinJoints = 64;

struct Skin {
    std::string name;
    std::vector<Matrix4> inverseBindMatrices;  // one per joint
    size_t jointCount() const { return inverseBindMatrices.size(); }
};

}  // namespace platform
