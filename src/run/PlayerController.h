#pragma once
// Post-revive invulnerability shown on the runner's mesh: while "isPlayerTrigger" is 1 the mesh
// blinks with a see-through material for 9 s, extended by the pauses counted meanwhile; then
// the normal material comes back and the key is cleared, so the sensors turn solid again.
// Sits on the mesh node it blinks (or an ancestor of it).
#include <memory>

#include "platform/scene/Script.h"
#include "platform/tween/Tween.h"

namespace platform {
class Material;
class MeshRenderer;
}  // namespace platform

namespace run {

class PlayerController : public platform::Script {
public:
    std::shared_ptr<platform::Material> normalMater;
    std::shared_ptr<platform::Material> alphaMater;
    bool isPlayerFadeInOut = false;
    float showTime = 0;
    float pauseStartTime = 0;
    float pauseEndTime = 0;
    float pauseDelayTime = 0;
    bool isPaused = false;

    void start() override;
    void update() override;

    platform::MeshRenderer* meshRenderer() const { return renderer_; }

private:
    void setMaterial(const std::shared_ptr<platform::Material>& m);
    // Raw: the runner mesh's renderer, which goes with the game scene.
    platform::MeshRenderer* renderer_ = nullptr;
    platform::TweenHandle blinkTween_;
};

}  // namespace run
