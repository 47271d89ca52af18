/*
 * Turns the registered renderers and one camera's matrices into flat arrays of instances and draw
 * runs. view() packs a camera into a CameraView; build() then filters each renderer, boxes it and
 * tests it against the frustum, sends its sub-meshes to an opaque batch or to the blended list,
 * and at the end sorts both and flattens them into instances_, opaque_ and transparent_. Joint
 * rows are appended along the way and referred to by index. Batches outlive a build, and the build
 * number tells whether a slot's contents are current.
 */
#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Skin.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"

namespace platform {

namespace {

glm::vec3 toGlm(const Vector3& v) { return {v.x, v.y, v.z}; }

// Where the node is drawn: between fixed steps for what moves in them (MotionInterpolation.h).
glm::mat4 nodeMatrix(const Node& n) {
    const Node::Pose pose = n.drawnPose();
    const Quaternion& q = pose.rotation;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), toGlm(pose.position));
    m *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    return glm::scale(m, toGlm(pose.scale));
}

// A point p is on the inner side when dot(n, p) + d >= 0.
struct Plane {
    glm::vec3 n;
    float d;
};

// A mesh that lists no sub-meshes is drawn as one, with index 0.
uint32_t subMeshCount(const Mesh& m) { return m.subMeshes.empty() ? 1u : static_cast<uint32_t>(m.subMeshes.size()); }

void setColor(DrawInstance& i, float r, float g, float b, float a) {
    i.color[0] = r, i.color[1] = g, i.color[2] = b, i.color[3] = a;
}

// Inside out (min above max), so the min.x <= max.x test in skinJoints leaves it out of the box.
constexpr Bounds kNoBounds{{1, 1, 1}, {0, 0, 0}};

// The world box around the transformed box b.
void worldBox(const glm::mat4& m, const Bounds& b, glm::vec3& lo, glm::vec3& hi) {
    const glm::vec3 c = glm::vec3(m * glm::vec4(toGlm(b.center()), 1.0f));
    const glm::vec3 e = toGlm(b.extents());
    const glm::mat3 m3(m);
    // Each half-size follows its matrix column, and absolute values keep the parts from
    // cancelling. Half-sizes (1, 2, 0) turned 90° about z give (0, 1, 0) + (2, 0, 0) = (2, 1, 0).
    const glm::vec3 we = glm::abs(m3[0]) * e.x + glm::abs(m3[1]) * e.y + glm::abs(m3[2]) * e.z;
    lo = c - we;
    hi = c + we;
}

// A skinned renderer's joint rows appended to `rows`, and the world box its vertices can reach:
// each vertex is a weighted mean of its joints' images of it, so it lies in the box around each
// joint's own bind-pose box (Mesh::jointBounds) moved by that joint. False (nothing appended) when the skin cannot be
// followed: a joint node is gone, the joints do not match the skin, or the mesh names more joints.
bool skinJoints(const MeshRenderer& r, const glm::mat4& model, std::vector<float>& rows, glm::vec3& lo, glm::vec3& hi) {
    // Comes before the skin, mesh and joints are dereferenced. On false lo and hi stay unset, and
    // build() takes the rigid box instead.
    if (!r.followsSkin()) return false;
    const Skin* skin = r.skin().get();
    const Mesh& mesh = *r.mesh();
    const size_t n = skin->jointCount();
    // The instance still carries the model matrix, so joints are brought back into the node's
    // space: model × toNode × world leaves just world.
    const glm::mat4 toNode = glm::inverse(model);
    lo = glm::vec3(std::numeric_limits<float>::max());
    hi = -lo;
    for (size_t i = 0; i < n; ++i) {
        const glm::mat4 world = nodeMatrix(*r.joints()[i].get()) * glm::make_mat4(skin->inverseBindMatrices[i].m);
        // Joints past the last one a vertex names move nothing; joint bounds not worked out (a
        // mesh whose bounds were not recalculated) count as the whole box.
        const auto& perJoint = mesh.jointBounds();
        const Bounds& box = perJoint.empty() ? mesh.bounds() : i < perJoint.size() ? perJoint[i] : kNoBounds;
        if (box.min.x <= box.max.x) {
            glm::vec3 a, b;
            worldBox(world, box, a, b);
            lo = glm::min(lo, a);
            hi = glm::max(hi, b);
        }
        // Rows are pushed even for a joint with no box, so that joint i stays at firstJoint + i.
        const glm::mat4 local = toNode * world;
        // glm indexes the column first. The fourth row of an affine matrix is 0, 0, 0, 1 and is
        // left out, which makes 12 floats.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) rows.push_back(local[col][row]);
    }
    return true;
}

}  // namespace

CameraView RenderQueue::view(const Camera& cam, float aspect) {
    const Node::Pose pose = cam.node()->drawnPose();
    const Quaternion& q = pose.rotation;
    // Position and rotation only: a scale on the camera's node does not reach the view.
    glm::mat4 camWorld =
        glm::translate(glm::mat4(1.0f), toGlm(pose.position)) * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    // A point 5 units ahead has z = 5 in the camera's space and −5 after the flip, in front for
    // the projection.
    glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(camWorld);
    glm::mat4 proj = glm::perspective(glm::radians(cam.fieldOfView()), aspect, cam.nearClipPlane(), cam.farClipPlane());
    glm::mat4 viewProj = proj * view;
    glm::mat4 inverse = glm::inverse(viewProj);
    CameraView v{};
    std::memcpy(v.viewProjection, glm::value_ptr(viewProj), sizeof v.viewProjection);
    std::memcpy(v.inverseViewProjection, glm::value_ptr(inverse), sizeof v.inverseViewProjection);
    v.position = pose.position;
    v.forward = q * Vector3::forward();
    v.cullingMask = cam.cullingMask();
    return v;
}

void RenderQueue::build(const RenderWorld& world, const CameraView& view) {
    const glm::mat4 viewProj = glm::make_mat4(view.viewProjection);
    const glm::vec3 camPos = toGlm(view.position);
    const glm::vec3 camForward = toGlm(view.forward);

    // Frustum planes (inward), from the rows of the view-projection matrix.
    Plane planes[6];
    {
        // glm keeps columns, so t[i] of the transposed matrix is row i of the original.
        glm::mat4 t = glm::transpose(viewProj);
        glm::vec4 rows[4] = {t[0], t[1], t[2], t[3]};
        // From the clip rule −w <= x <= w, and the same for y and z: row 3 + row 0 is not negative
        // where x >= −w. The order is left, right, bottom, top, near, far.
        glm::vec4 p[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                          rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
        for (int i = 0; i < 6; ++i) {
            float len = glm::length(glm::vec3(p[i]));
            planes[i] = {glm::vec3(p[i]) / len, p[i].w / len};
        }
    }

    // Makes every kept batch stale at once without visiting it. New batches start at 0, so they
    // count as stale too.
    ++build_;
    // Keys of meshes long gone would pile up: start afresh when most slots go unused.
    if (batches_.size() > 64 && batches_.size() > 4 * used_.size()) {
        // used_ still holds the last build's slots here, so it must be cleared after this test.
        // With 100 batches, 20 used drops them (100 > 80) and 30 keeps them (100 < 120). Index and
        // batches go together, since the index holds slots.
        batchIndex_.clear();
        batches_.clear();
    }
    used_.clear();
    blended_.clear();
    jointRows_.clear();
    culled_ = 0;
    for (MeshRenderer* mr : world.renderers()) {
        if (!mr->mesh() || (!everything_ && !mr->isActiveAndEnabled())) continue;
        if (!(view.cullingMask >> mr->node()->layer() & 1u)) continue;
        const auto& mats = mr->sharedMaterials();
        if (mats.empty()) continue;
        const Mesh& mesh = *mr->mesh();
        // A filter replaces the check for triangles, and it is asked before culling, so it also
        // sees meshes out of view.
        if (filter_ ? !filter_(mr->mesh()) : mesh.positions.empty() || mesh.indices.empty()) continue;
        glm::mat4 model = nodeMatrix(*mr->node());
        // The mesh bounds moved into the world as a box around the transformed box.
        glm::vec3 lo, hi;
        const uint32_t firstJoint = static_cast<uint32_t>(jointRows_.size() / kJointRowFloats);
        const bool skinned = mr->skin() && skinJoints(*mr, model, jointRows_, lo, hi);
        if (!skinned) worldBox(model, mesh.bounds(), lo, hi);
        const uint32_t jointCount = static_cast<uint32_t>(jointRows_.size() / kJointRowFloats) - firstJoint;
        const glm::vec3 c = (lo + hi) * 0.5f, we = (hi - lo) * 0.5f;
        bool visible = true;
        // With everything_ set there are no planes to test. Otherwise the box goes only when its
        // corner farthest along the normal is behind a plane: for normal (1, 0, 0) and d = 0, a
        // centre at x = −3 with half-size 2 gives −1 and is culled, with half-size 4 gives 1 and
        // stays.
        for (const Plane& p : everything_ ? std::span<const Plane>() : std::span<const Plane>(planes))
            if (glm::dot(p.n, c) + glm::dot(glm::abs(p.n), we) + p.d < 0) {
                visible = false;
                break;
            }
        if (!visible) {
            // Takes back the rows skinJoints appended, so that culled renderers leave no gap in
            // the array.
            jointRows_.resize(size_t{firstJoint} * kJointRowFloats);
            culled_++;
            continue;
        }
        DrawInstance inst;
        std::memcpy(inst.model, glm::value_ptr(model), sizeof inst.model);
        const uint32_t subMeshes = subMeshCount(mesh);
        for (uint32_t s = 0; s < subMeshes; ++s) {
            const Material* mat = s < mats.size() ? mats[s].get() : nullptr;
            if (!mat) continue;
            const Color& col = mat->color();
            const Texture* texture = mat->textureImage().get();
            // A texture that is not valid counts as none, so its sub-mesh shares the untextured
            // batch.
            const Key key{&mesh, s, texture && texture->valid() ? texture : nullptr, skinned ? mr : nullptr};
            if (mat->blendMode() == BlendMode::Alpha) {
                if (col.a <= 0.0f && !everything_) continue;
                // Depth is measured along the camera's forward, not as a straight distance: 3 to
                // the side and 4 ahead counts as 4, not 5.
                Blended& t =
                    blended_.emplace_back(Blended{key, glm::dot(c - camPos, camForward), inst, firstJoint, jointCount});
                setColor(t.instance, col.r, col.g, col.b, col.a);
            } else {
                // The size before the emplace_back is the slot the new batch will take.
                auto [it, added] = batchIndex_.try_emplace(key, batches_.size());
                if (added) batches_.emplace_back();
                Batch& bt = batches_[it->second];
                // First instance of this key in this build: the old contents go, while the vector
                // keeps its memory.
                if (bt.build != build_) {
                    bt.build = build_;
                    bt.key = key;
                    bt.instances.clear();
                    bt.firstJoint = firstJoint;
                    bt.jointCount = jointCount;
                    used_.push_back(it->second);
                }
                DrawInstance& o = bt.instances.emplace_back(inst);
                setColor(o, col.r, col.g, col.b, 1.0f);
            }
        }
    }
    // Ties keep the renderers' order (a stable sort would take a buffer every build).
    for (size_t i = 0; i < blended_.size(); ++i) blended_[i].order = static_cast<uint32_t>(i);
    std::sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    // Elements 12 to 14 are the translation, so opaque instances sort by their node's origin,
    // blended ones by the centre of their box.
    auto ahead = [&](const DrawInstance& i) {
        return (i.model[12] - camPos.x) * camForward.x + (i.model[13] - camPos.y) * camForward.y +
               (i.model[14] - camPos.z) * camForward.z;
    };
    for (size_t i : used_) {
        auto& v = batches_[i].instances;
        if (v.size() > 1)
            std::sort(v.begin(), v.end(),
                      [&](const DrawInstance& a, const DrawInstance& b) { return ahead(a) < ahead(b); });
    }

    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    for (bool skinnedPass : {false, true})
        for (size_t i : used_) {
            const Batch& bt = batches_[i];
            if ((bt.jointCount > 0) != skinnedPass) continue;
            // The run's start is the array's size before its instances are appended, so the push
            // must come first.
            opaque_.push_back({bt.key.mesh, bt.key.subMesh, bt.key.texture, static_cast<uint32_t>(instances_.size()),
                               static_cast<uint32_t>(bt.instances.size()), bt.firstJoint, bt.jointCount});
            instances_.insert(instances_.end(), bt.instances.begin(), bt.instances.end());
        }
    // Only neighbours join, because a run is drawn whole: A, A, B, A gives runs of 2, 1 and 1, and
    // moving the last A into the first run would draw it before B.
    for (const Blended& t : blended_) {
        const uint32_t at = static_cast<uint32_t>(instances_.size());
        instances_.push_back(t.instance);
        if (!transparent_.empty() && t.jointCount == 0 && transparent_.back().jointCount == 0 &&
            transparent_.back().mesh == t.key.mesh && transparent_.back().subMesh == t.key.subMesh &&
            transparent_.back().texture == t.key.texture)
            transparent_.back().count++;
        else
            transparent_.push_back({t.key.mesh, t.key.subMesh, t.key.texture, at, 1, t.firstJoint, t.jointCount});
    }
}

}  // namespace platform
