/*
 * Registers the camera with the engine's RenderWorld between attach and detach, keeps its lens
 * values in a usable range and picks the main camera out of that registry.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace platform {

void Camera::setFieldOfView(float degrees) {
    if (std::isfinite(degrees)) fieldOfView_ = std::fmin(std::fmax(degrees, 0.01f), 179.0f);
}

void Camera::setClipPlanes(float nearPlane, float farPlane) {
    // One non-finite value rejects both planes, so the pair stays consistent.
    if (!std::isfinite(nearPlane) || !std::isfinite(farPlane)) return;
    near_ = std::fmax(nearPlane, 0.01f);
    // Measured from the near plane already raised: (-1, 0) gives 0.01 and 0.02.
    far_ = std::fmax(farPlane, near_ + 0.01f);
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    RenderWorld* world = e->findSystem<RenderWorld>();
    if (!world) return nullptr;
    for (Camera* c : world->cameras())
        if (c->node()->name() == kMainCameraName && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::onAttach() {
    world_ = &node()->engine()->system<RenderWorld>();
    world_->add(this);
}

void Camera::onDetach() {
    if (world_) world_->remove(this);
    world_ = nullptr;
}

}  // namespace platform
