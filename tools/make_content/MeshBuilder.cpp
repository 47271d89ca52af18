/*
 * Turns simple shapes into one triangle list. Each shape breaks down into triangles, and they all
 * end in the private triangle overload, which appends to the mesh's parallel position, normal,
 * colour and UV arrays. Corners are not shared between triangles, so each face keeps its own flat
 * normal. Corner order decides which way a face points. Skin weights are laid over vertices
 * already added, and finish() comes last to settle the optional arrays.
 */
#include "MeshBuilder.h"

#include <cmath>

namespace content {

// Passes zero UVs so the UV array stays as long as the positions even when plain and textured
// faces mix.
void MeshBuilder::triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color) {
    triangle({a, b, c}, {Vector2{}, Vector2{}, Vector2{}}, color);
}

void MeshBuilder::triangle(const Vector3 (&p)[3], const Vector2 (&uv)[3], const Color& color) {
    // The normal follows corner order: (0,0,0), (0,0,1), (1,0,0) gives +y, and swapping two
    // corners turns it to -y.
    Vector3 n = Vector3::cross(p[1] - p[0], p[2] - p[0]).normalized();
    // Read before the pushes, so it is the index of this triangle's first corner.
    auto base = static_cast<uint32_t>(mesh_->positions.size());
    for (int i = 0; i < 3; ++i) {
        mesh_->positions.push_back(p[i]);
        mesh_->normals.push_back(n);
        mesh_->colors.push_back(color);
        mesh_->uvs.push_back(uv[i]);
    }
    mesh_->indices.insert(mesh_->indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::texturedQuad(const Vector3 (&p)[4], const Vector2 (&uv)[4], const Color& color) {
    // One textured quad makes finish() keep the UVs of the whole mesh.
    textured_ = true;
    triangle({p[0], p[1], p[2]}, {uv[0], uv[1], uv[2]}, color);
    triangle({p[0], p[2], p[3]}, {uv[0], uv[2], uv[3]}, color);
}

void MeshBuilder::quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color) {
    // Counter-clockwise seen from the front.
    triangle(a, b, c, color);
    triangle(a, c, d, color);
}

void MeshBuilder::box(const Vector3& center, const Vector3& size, const Color& color, const Quaternion& r, bool top) {
    Vector3 h = size * 0.5f;
    // Signs of ±1 pick a corner; it is scaled to the half size, turned about the box's middle,
    // then moved to `center`.
    auto P = [&](float x, float y, float z) { return center + r * Vector3(x * h.x, y * h.y, z * h.z); };
    // Slightly darker sides and bottom give the low-poly look its shape even without a light.
    Color side = color * 0.85f, bottom = color * 0.6f;
    side.a = bottom.a = color.a;
    if (top) quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), color);
    quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), bottom);  // bottom
    quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), side);        // +x
    quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), side);    // -x
    quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), color);       // +z
    quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), color);   // -z
}

void MeshBuilder::prism(const Vector3& base, float radius, float height, int sides, const Color& color,
                        float topRadius) {
    // Negative, the default, means straight sides; exactly 0 is kept and makes a cone, with no top
    // cap.
    if (topRadius < 0) topRadius = radius;
    Vector3 top = base + Vector3(0, height, 0);
    Color side = color * 0.85f;
    side.a = color.a;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * platform::kPi * i / sides, a1 = 2 * platform::kPi * (i + 1) / sides;
        Vector3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        Vector3 b0 = base + d0 * radius, b1 = base + d1 * radius;
        if (topRadius > 0) {
            Vector3 t0 = top + d0 * topRadius, t1 = top + d1 * topRadius;
            quad(b0, t0, t1, b1, i % 2 ? color : side);
            // Growing angles run clockwise seen from above, so t1 comes before t0 to face up; the
            // base keeps b0, b1 to face down.
            triangle(top, t1, t0, color);
        } else {
            triangle(b0, top, b1, i % 2 ? color : side);
        }
        triangle(base, b0, b1, color * 0.6f);
    }
}

void MeshBuilder::gem(const Vector3& center, float radius, float height, int sides, const Color& top,
                      const Color& bottom) {
    Vector3 up = center + Vector3(0, height * 0.5f, 0), down = center - Vector3(0, height * 0.5f, 0);
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * platform::kPi * i / sides, a1 = 2 * platform::kPi * (i + 1) / sides;
        Vector3 p0 = center + Vector3(std::cos(a0), 0, std::sin(a0)) * radius;
        Vector3 p1 = center + Vector3(std::cos(a1), 0, std::sin(a1)) * radius;
        triangle(p0, up, p1, i % 2 ? top : top * 0.8f);
        // The order is reversed from the upper half because the apex lies below, which keeps the
        // face pointing outwards.
        triangle(p1, down, p0, i % 2 ? bottom : bottom * 0.8f);
    }
}

void MeshBuilder::disc(const Vector3& center, float radius, int sides, const Color& color) {
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * platform::kPi * i / sides, a1 = 2 * platform::kPi * (i + 1) / sides;
        triangle(center, center + Vector3(std::cos(a1), 0, std::sin(a1)) * radius,
                 center + Vector3(std::cos(a0), 0, std::sin(a0)) * radius, color);
    }
}

void MeshBuilder::skinFrom(size_t first, const std::function<platform::VertexSkin(const Vector3&)>& weigh) {
    // Weights reach from `first` to the current end, so take vertexCount() before adding a part
    // and call this right after; a later call overwrites any range it overlaps.
    mesh_->skin.resize(mesh_->positions.size());
    for (size_t i = first; i < mesh_->positions.size(); ++i) mesh_->skin[i] = weigh(mesh_->positions[i]);
}

std::shared_ptr<platform::Mesh> MeshBuilder::finish() {
    // Covers vertices added since the last skinFrom(); an unskinned mesh keeps its skin empty.
    if (!mesh_->skin.empty()) mesh_->skin.resize(mesh_->positions.size());
    if (!textured_) mesh_->uvs.clear();
    mesh_->ensureSubMesh();
    mesh_->recalculateBounds();
    // The builder still holds this same mesh, so shapes added afterwards would change what the
    // caller received.
    return mesh_;
}

}  // namespace content
