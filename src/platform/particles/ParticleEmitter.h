#pragma once
// Births particles of one effect at its node while `emitting`: `rate` a second, spread evenly
// over the frames (a fraction left over carries to the next frame). Born where the node is drawn
// (so an emitter on a runner that moves in fixed steps does not leave gaps), plus `offset` in
// world axes. Emitters are made with their scene and switched on and off, never made mid-run.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class ParticleSystem;

class ParticleEmitter : public Component {
public:
    ParticleEmitter() = default;
    explicit ParticleEmitter(int effect, float rate = 20.0f) : effect(effect), rate(rate) {}

    int effect = -1;  // ParticleSystem::defineEffect's id
    float rate = 20.0f;
    Vector3 offset{};
    bool emitting = false;
    // Its particles move with the node after birth (an aura), rather than stay where born (dust).
    bool carried = false;

protected:
    void onAttach() override;
    void onDetach() override;

private:
    friend class ParticleSystem;
    float carry_ = 0.0f;
    ParticleSystem* system_ = nullptr;
};

}  // namespace platform
