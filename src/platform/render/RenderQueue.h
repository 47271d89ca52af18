#pragma once
// What one camera draws this frame, worked out without OpenGL: the renderer submits it, the
// tests and the render benchmark build it headless.
//
// build() looks at every active and enabled MeshRenderer of the world on a layer of the camera's
// culling mask:
// - renderers whose mesh bounds, moved into the world, lie outside the camera's view are culled;
// - opaque sub-meshes are batched by mesh, sub-mesh and their material's texture (one instanced
//   draw each; the colour goes with each instance, so materials that differ only in it share), batches in
//   the order their first instance was met, instances in a batch nearest first along the
//   camera's forward, so the depth test spares what lies behind;
// - alpha-blended sub-meshes with some alpha are sorted back to front by the view distance of
//   their bounds' centre (ties keep the order of the renderers), and neighbours in that order
//   that share a mesh, sub-mesh and texture form one run.
// - a skinned renderer (MeshRenderer::setSkin) is a batch or run of its own, with its joints'
//   matrices in jointRows(); its bounds are those its joints can carry the bind-pose bounds to
//   (the box around the bind-pose box moved by every joint), so a bent limb is never culled.
//   Skinned batches come after the rigid ones, so the renderer switches programs once.
// All instances sit in one array, opaque batches first, then the see-through runs, so the
// renderer uploads them at once. A queue kept between frames allocates nothing in a steady scene.
// The arrays hold until the next build().
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Camera;
class Mesh;
class MeshRenderer;
class RenderWorld;
class Texture;

// One instance as the GPU reads it: a column-major model matrix and the material colour.
struct DrawInstance {
    float model[16];
    float color[4];
};

// Instances [first, first + count) of one mesh's sub-mesh, with the texture of their material
// (null: untextured). The texture lives at least as long as a material that holds it. A skinned
// run (one instance) reads jointCount joints from joint firstJoint of jointRows().
struct DrawRun {
    const Mesh* mesh = nullptr;
    uint32_t subMesh = 0;
    const Texture* texture = nullptr;
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t firstJoint = 0;
    uint32_t jointCount = 0;  // 0: rigid
};

// Floats per joint in RenderQueue::jointRows(): the top three rows of the joint's matrix from the
// mesh's own space to its renderer node's (jointWorld × inverseBind, moved back by the inverse
// of the node's world matrix), row after row.
constexpr size_t kJointRowFloats = 12;

// The camera's matrices for a viewport of the given aspect ratio, column-major. Our space is
// left-handed (the camera looks along +z); OpenGL's view looks along −z, so the view's z is
// flipped on the way. x stays right and y up, so nothing is mirrored.
struct CameraView {
    float viewProjection[16];
    float inverseViewProjection[16];
    Vector3 position;
    Vector3 forward;
    unsigned cullingMask = ~0u;  // the node layers drawn (Camera::cullingMask)
};

class RenderQueue {
public:
    // Asked once per renderer and camera whether its mesh can be drawn (the GL renderer uploads
    // it on first sight and refuses broken meshes). Without one, any mesh with triangles is.
    using MeshFilter = std::function<bool(const std::shared_ptr<const Mesh>&)>;
    void setMeshFilter(MeshFilter filter) { filter_ = std::move(filter); }

    static CameraView view(const Camera& camera, float aspect);

    // For a warm-up pass: every renderer with a mesh and a material goes in, active or not,
    // enabled or not, in view or not, fully see-through or not.
    void setTakeEverything(bool on) { everything_ = on; }

    void build(const RenderWorld& world, const CameraView& view);

    const std::vector<DrawInstance>& instances() const { return instances_; }
    const std::vector<DrawRun>& opaque() const { return opaque_; }
    const std::vector<DrawRun>& transparent() const { return transparent_; }
    const std::vector<float>& jointRows() const { return jointRows_; }
    int culled() const { return culled_; }

private:
    struct Key {
        const Mesh* mesh;
        uint32_t subMesh;
        const Texture* texture;
        const void* skinned;  // the renderer, for a skinned one: a batch of its own
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return ((std::hash<const void*>()(k.mesh) * 31u + k.subMesh) * 31u + std::hash<const void*>()(k.texture)) *
                       31u +
                   std::hash<const void*>()(k.skinned);
        }
    };
    struct Batch {
        Key key;
        std::vector<DrawInstance> instances;
        uint32_t firstJoint = 0, jointCount = 0;
        uint64_t build = 0;  // the last build that used it
    };
    struct Blended {
        Key key;
        float depth;
        DrawInstance instance;
        uint32_t firstJoint = 0, jointCount = 0;
        uint32_t order = 0;
    };

    MeshFilter filter_;
    bool everything_ = false;
    // Kept from build to build, so a steady scene finds every key it meets: a key's slot in
    // batches_, and the slots this build uses, in the order their first instance was met.
    std::unordered_map<Key, size_t, KeyHash> batchIndex_;
    std::vector<Batch> batches_;
    std::vector<size_t> used_;
    uint64_t build_ = 0;
    std::vector<Blended> blended_;
    std::vector<DrawInstance> instances_;
    std::vector<DrawRun> opaque_;
    std::vector<DrawRun> transparent_;
    std::vector<float> jointRows_;
    int culled_ = 0;
};

}  // namespace platform
