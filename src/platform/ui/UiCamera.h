#pragma once
// The UI camera: which layers of widgets take pointer and focus events. A widget receives
// events when its rect's layer bit is set in the mask of an active, enabled UiCamera; with no
// UiCamera in the scene every layer does. Switching the mask (a waiting overlay on its own layer,
// say) makes every widget outside it deaf at once, from the next frame's input.
#include <cstdint>

#include "platform/scene/Component.h"

namespace platform {

class UiCamera : public Component {
public:
    uint32_t eventReceiverMask() const { return mask_; }
    void setEventReceiverMask(uint32_t mask) { mask_ = mask; }
    static constexpr uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

protected:
    void onAttach() override;
    void onDetach() override;

private:
    uint32_t mask_ = ~0u;
};

}  // namespace platform
