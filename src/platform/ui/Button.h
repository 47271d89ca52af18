#pragma once
// A button: draws its background from the UI atlas (nine-slice) in the look of its state, and
// raises onClick when a press that began on it ends on it, or when it is focused and Enter /
// gamepad A is pressed. Clicks play the ClickSound on the same node, if there is one.
// A non-interactable button shows its disabled look and does nothing.
#include <string>

#include "platform/ui/UiEvent.h"
#include "platform/ui/Widget.h"

namespace platform {

class Button : public Widget {
public:
    // Sprite names of the three looks; an empty pressed or disabled name uses the normal one
    // with a darker or greyed tint.
    explicit Button(std::string normal = {}, std::string pressed = {}, std::string disabled = {});
    void setLooks(std::string normal, std::string pressed = {}, std::string disabled = {});
    const std::string& normalLook() const { return normal_; }
    // The sprite shown now, by state.
    const std::string& currentLook() const;

    UiEvent<> onClick;
    // Clicks it from code, as the pointer would (handlers, then the sound); nothing when not
    // interactable.
    void click();
    // A cancel button is pressed by Escape / gamepad B when it is the topmost one a finger could
    // press (a layer's close button); the UI system's onBack is raised only when there is none.
    bool cancel() const { return cancel_; }
    void setCancel(bool on) { cancel_ = on; }

protected:
    void draw(UiDraw& draw, float alpha) override;
    void pointerPressed(Vector2 at) override;
    void pointerDragged(Vector2 at) override;
    void pointerReleased(Vector2 at, bool inside) override;
    bool focusable() const override { return true; }
    void submit() override { click(); }

private:
    std::string normal_, pressedLook_, disabled_;
    bool cancel_ = false;
};

}  // namespace platform
