#pragma once
// A toggle: on or off, shown with one of two sprites over its rect; a click (pointer, or Enter
// / gamepad A while focused) flips it and raises onValueChanged, and plays the ClickSound on
// the same node, if there is one.
#include <string>

#include "platform/ui/UiEvent.h"
#include "platform/ui/Widget.h"

namespace platform {

class Toggle : public Widget {
public:
    explicit Toggle(bool isOn = false, std::string onLook = "toggle_on", std::string offLook = "toggle_off");
    void setLooks(std::string onLook, std::string offLook);

    bool isOn() const { return on_; }
    // With notify, raises onValueChanged when the state changes.
    void setIsOn(bool on, bool notify = true);

    UiEvent<bool> onValueChanged;

protected:
    void draw(UiDraw& draw, float alpha) override;
    void pointerPressed(Vector2 at) override;
    void pointerReleased(Vector2 at, bool inside) override;
    bool focusable() const override { return true; }
    void submit() override;

private:
    bool on_ = false;
    std::string onLook_, offLook_;
};

}  // namespace platform
