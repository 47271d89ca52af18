#pragma once
// Flat-shaded low-poly geometry for the content generator: boxes, prisms, cones and gems with
// vertex colours, gathered into one mesh per renderer so pieces cost few draw calls.
#include <memory>

#include "platform/render/Mesh.h"

namespace content {

using platform::Color;
using platform::Quaternion;
using platform::Vector3;

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) { mesh_->name = std::move(name); }

    void triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color);
    void quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color);
    // A box around `center`, turned by `rotation`.
    void box(const Vector3& center, const Vector3& size, const Color& color, const Quaternion& rotation = {});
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
    std::shared_ptr<platform::Mesh> finish();

private:
    std::shared_ptr<platform::Mesh> mesh_ = std::make_shared<platform::Mesh>();
};

}  // namespace content
