#pragma once
// Triangle geometry as the renderer uploads it: per-vertex positions with optional normals, UVs,
// colours and skin weights, and triangle indices split into sub-meshes (one material each).
// Meshes are immutable once built and shared between renderers (pooled copies of a model share
// them).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace platform {

struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return size() * 0.5f; }
    bool contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    bool operator==(const Bounds&) const = default;
};

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool operator==(const SubMesh&) const = default;
};

// Up to four joints a vertex follows (indices into its renderer's skin joints) with their
// weights, which sum to 1; unused slots have weight 0.
struct VertexSkin {
    uint16_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {1, 0, 0, 0};
    bool operator==(const VertexSkin&) const = default;
};

enum class IndexFormat { UInt16, UInt32 };

class Mesh {
public:
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // empty, or one per position
    std::vector<Vector2> uvs;       // empty, or one per position
    std::vector<Color> colors;      // empty, or one per position
    std::vector<VertexSkin> skin;   // empty (a rigid mesh), or one per position
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<SubMesh> subMeshes;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    bool skinned() const { return !skin.empty(); }
    // The highest joint index a vertex names, + 1 (0 for a rigid mesh).
    size_t jointsUsed() const;
    // 16-bit when every index fits, as the GPU upload will use.
    IndexFormat indexFormat() const { return vertexCount() <= 65536 ? IndexFormat::UInt16 : IndexFormat::UInt32; }
    const Bounds& bounds() const { return bounds_; }
    // Of a skinned mesh: per joint, the bounds of the vertices it moves (weight above 0); a
    // joint that moves none has min above max. A skinned vertex lies in the box around these
    // boxes as each joint carries its own.
    const std::vector<Bounds>& jointBounds() const { return jointBounds_; }

    // Recomputes the bounds (and joint bounds) from the positions (zero bounds when there are
    // none).
    void recalculateBounds();
    // One sub-mesh over every index, when none was given.
    void ensureSubMesh();
    // Empty when the mesh is consistent; otherwise what is wrong with it (attribute counts,
    // indices past the vertices, sub-meshes past the indices).
    std::string validate() const;

private:
    Bounds bounds_;
    std::vector<Bounds> jointBounds_;
};

}  // namespace platform
