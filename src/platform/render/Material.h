#pragma once
// How a surface looks: a base colour (RGBA), an optional texture (its path, and the image the
// content loader decoded from it), and whether it is drawn opaque or alpha-blended. The texture
// multiplies the colour; without an image the surface is drawn in its colour alone. The colour's alpha is the
// material's alpha, which fade tweens drive (Fadeable); it shows only with BlendMode::Alpha, an opaque material ignores
// it. Materials are shared by pointer: a change to one shows on every renderer that uses it, unless a renderer took its
// own copy (MeshRenderer::material).
#include <memory>
#include <string>

#include "platform/render/Color.h"
#include "platform/tween/Fadeable.h"

namespace platform {

class Texture;

enum class BlendMode { Opaque, Alpha };

class Material : public Fadeable {
public:
    Material() = default;
    explicit Material(std::string name, Color color = Color::white(), BlendMode blend = BlendMode::Opaque)
        : name_(std::move(name)), color_(color), blend_(blend) {}

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    // Relative to the content file it came from, or to the assets folder; empty for none.
    const std::string& texture() const { return texture_; }
    void setTexture(std::string path) { texture_ = std::move(path); }
    // The decoded texture, shared by every material that names the same file of one model.
    const std::shared_ptr<const Texture>& textureImage() const { return image_; }
    void setTextureImage(std::shared_ptr<const Texture> image) { image_ = std::move(image); }
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }

    float alpha() const override { return color_.a; }
    // Clamped to [0, 1].
    void setAlpha(float alpha) override;

    // A separate copy, named "<name> (Instance)".
    std::shared_ptr<Material> clone() const;
    // Same name, colour, texture (path and image) and blend mode.
    bool sameLook(const Material& o) const;

private:
    std::string name_;
    Color color_ = Color::white();
    std::string texture_;
    std::shared_ptr<const Texture> image_;
    BlendMode blend_ = BlendMode::Opaque;
};

}  // namespace platform
