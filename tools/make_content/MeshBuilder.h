#pragma once
// Flat-shaded low-poly geometry for the content generator: boxes, prisms, cones and gems with
// vertex colours, gathered into one mesh per renderer so pieces cost few draw calls. Surfaces
// that carry a texture give their corners UVs (texturedQuad); a mesh with none has no UVs.
#include <functional>
#include <memory>

#include "platform/render/Mesh.h"

namespace content {

using platform::Color;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) { mesh_->name = std::move(name); }

    void triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color);
    void quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color);
    // A quad with texture coordinates at its corners.
    void texturedQuad(const Vector3 (&corners)[4], const Vector2 (&uvs)[4], const Color& color = Color::white());
    // A box around `center`, turned by `rotation`; without its top face when `top` is false
    // (for a surface drawn over it).
    void box(const Vector3& center, const Vector3& size, const Color& color, const Quaternion& rotation = {},
             bool top = true);
    // An upright prism (sides >= 3) standing on `base`.
    void prism(const Vector3& base, float radius, float height, int sides, const Color& color, float topRadius = -1);
    void cone(const Vector3& base, float radius, float height, int sides, const Color& color) {
        prism(base, radius, height, sides, color, 0.0f);
    }
    // A cut gem (two pyramids) centred on `center`.
    void gem(const Vector3& center, float radius, float height, int sides, const Color& top, const Color& bottom);
    // A flat disc lying on y = `center.y`, facing up.
    void disc(const Vector3& center, float radius, int sides, const Color& color);

    bool empty() const { return mesh_->positions.empty(); }
    size_t vertexCount() const { return mesh_->positions.size(); }
    // Skin weights for the vertices from `first` on, by position (earlier vertices without any
    // follow joint 0).
    void skinFrom(size_t first, const std::function<platform::VertexSkin(const Vector3&)>& weigh);
    std::shared_ptr<platform::Mesh> finish();

private:
    void triangle(const Vector3 (&p)[3], const Vector2 (&uv)[3], const Color& color);

    std::shared_ptr<platform::Mesh> mesh_ = std::make_shared<platform::Mesh>();
    bool textured_ = false;
};

}  // namespace content
