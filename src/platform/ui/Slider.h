#pragma once
// A slider: a value from 0 to 1 shown as a fill across a background from the left (a progress
// bar), with an optional handle. Dragged with the pointer, or stepped by a tenth with
// left/right while focused, when interactable and a raycast target (both on unless set; turn
// raycastTarget off for a bar that only shows a value, so it does not catch taps).
// onValueChanged runs when the value changes through input or setValue.
#include <string>

#include "platform/ui/UiEvent.h"
#include "platform/ui/Widget.h"

namespace platform {

class Slider : public Widget {
public:
    explicit Slider(std::string background = "bar_back", std::string fill = "bar_fill", std::string handle = {});
    void setLooks(std::string background, std::string fill, std::string handle = {});

    float value() const { return value_; }
    // Clamped to [0, 1]; not finite is ignored.
    void setValue(float value);

    UiEvent<float> onValueChanged;

protected:
    void draw(UiDraw& draw, float alpha) override;
    void pointerPressed(Vector2 at) override;
    void pointerDragged(Vector2 at) override;
    void pointerReleased(Vector2 at, bool inside) override;
    bool focusable() const override { return true; }
    bool step(int direction) override;

private:
    void setFromPointer(Vector2 at);
    std::string background_, fill_, handle_;
    float value_ = 0;
};

}  // namespace platform
