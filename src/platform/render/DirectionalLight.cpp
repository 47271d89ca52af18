/*
 * Keeps the light registered with the engine's RenderWorld while attached; its direction follows
 * the node, or is plain forward without one.
 */
#include "platform/render/DirectionalLight.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace platform {

Vector3 DirectionalLight::direction() const { return node() ? node()->forward() : Vector3::forward(); }

void DirectionalLight::onAttach() {
    world_ = &node()->engine()->system<RenderWorld>();
    world_->add(this);
}

void DirectionalLight::onDetach() {
    if (world_) world_->remove(this);
    world_ = nullptr;
}

}  // namespace platform
