#pragma once
// How a surface looks: a base colour (RGBA), an optional texture by path, and whether it is
// drawn opaque or alpha-blended. The colour's alpha is the material's alpha, which fade tweens
// drive (Fadeable); it shows only with BlendMode::Alpha, an opaque material ignores it.
// Materials are shared by pointer: a change to one shows on every renderer that uses it, unless
// a renderer took its own copy (MeshRenderer::material).
#include <memory>
#include <string>

#include "platform/render/Color.h"
#include "platform/tween/Fadeable.h"

namespace platform {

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
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }

    float alpha() const override { return color_.a; }
    // Clamped to [0, 1].
    void setAlpha(float alpha) override;

    // A separate copy, named "<name> (Instance)".
    std::shared_ptr<Material> clone() const;
    // Same name, colour, texture and blend mode.
    bool sameLook(const Material& o) const;

private:
    std::string name_;
    Color color_ = Color::white();
    std::string texture_;
    BlendMode blend_ = BlendMode::Opaque;
};

}  // namespace platform
