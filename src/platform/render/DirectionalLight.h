#pragma once
// Sunlight: parallel rays along its node's +z (forward), a colour and an intensity.
#include "platform/core/Math.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"

namespace platform {

class RenderWorld;

class DirectionalLight : public Component {
public:
    Color color = Color::white();
    float intensity = 1.0f;
    bool castShadows = false;

    // World direction the light travels in.
    Vector3 direction() const;

protected:
    void onAttach() override;
    void onDetach() override;

private:
    RenderWorld* world_ = nullptr;
};

}  // namespace platform
