/*
 * Implements the Material members that do more than read or store a field: setting alpha, copying
 * and comparing.
 */
#include "platform/render/Material.h"

#include <cmath>

#include "platform/core/Math.h"

namespace platform {

// NaN or infinity becomes 1, fully opaque.
void Material::setAlpha(float alpha) { color_.a = std::isfinite(alpha) ? clamp01(alpha) : 1.0f; }

std::shared_ptr<Material> Material::clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    return m;
}

bool Material::sameLook(const Material& o) const {
    return name_ == o.name_ && color_ == o.color_ && texture_ == o.texture_ && image_ == o.image_ && blend_ == o.blend_;
}

}  // namespace platform
