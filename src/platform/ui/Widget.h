#pragma once
// The base of everything the UI system draws or hit-tests on a UI node. A widget needs a
// UiRect on its node; attaching a widget to a node without one adds it.
//
// Drawing: widgets draw in tree order (a node's widgets in the order added, then its children
// in order), each canvas over the one before; the last drawn is on top.
// Pointer: a press is offered to widgets in reverse draw order; the first one that is a
// raycast target, visible, contains the point and whose layer the UI camera's event mask takes
// gets it, and the UI system captures the press, so the game's touch input never sees it (a
// tap on a button is never a swipe). That widget then gets the drag and the release. A
// non-interactable target still swallows the press (a dialog's background), and does nothing.
// Focus: interactable widgets that can take focus form the keyboard/gamepad navigation; the
// focused one is drawn with a ring around its rect (drawFocus), the same on every kind.
// Changes: the UI system draws again only in a frame after something it shows changed, so
// whatever a draw() reads is set through a setter that calls changed() (the state here is
// private for that reason); what moves a rect goes through UiRect and the node.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiRect.h"

namespace platform {

class UiDraw;
class UiSystem;
class Panel;
class Label;

class Widget : public Component {
public:
    // The rect on the same node (never null once attached).
    UiRect* rect() const { return rect_; }

    const Color& color() const { return color_; }
    void setColor(const Color& color);
    // Takes pointer presses (hit-tested). Buttons, sliders and toggles are; labels and sprites
    // are not unless set (a sprite that is a dialog's backdrop, to swallow taps behind it).
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }
    // False: drawn with the disabled look, takes no clicks or focus.
    bool interactable() const { return interactable_; }
    void setInteractable(bool on);

    // Pressed by the pointer and the pointer still on it, or held by the submit key.
    bool pressed() const { return pressed_; }
    bool focused() const;

protected:
    Widget() = default;
    void onAttach() override;
    void onDetach() override;
    void onEnabledChanged() override;
    // What draw() shows changed: the UI system draws this frame again (when this widget shows).
    void changed();
    void setPressed(bool on);
    // What the layout computes for this node and its subtree changed (a panel's alpha); with
    // `shows`, what is drawn at all.
    void layoutChanged(bool shows);

    // Adds this widget's quads; `alpha` is the product of the panels above.
    virtual void draw(UiDraw& /*draw*/, float /*alpha*/) {}
    // The press this widget took; the drag and release that follow it (inside: still on it).
    virtual void pointerPressed(Vector2 /*at*/) {}
    virtual void pointerDragged(Vector2 /*at*/) {}
    virtual void pointerReleased(Vector2 /*at*/, bool /*inside*/) {}
    // Can hold the keyboard/gamepad focus when interactable.
    virtual bool focusable() const { return false; }
    // Enter / gamepad A on the focused widget.
    virtual void submit() {}
    // Left/right on the focused widget: true when it used them (a slider steps its value).
    virtual bool step(int /*direction*/) { return false; }
    // The keyboard/gamepad focus ring, when this widget holds the focus: a bright band with a
    // dark edge a little outside the rect, plain on light boards and on the road alike. Every
    // focusable widget calls it last in its draw().
    void drawFocus(UiDraw& draw, float alpha) const;
    // The engine this widget's node belongs to (for sounds and the UI system).
    UiSystem* system() const { return system_; }

private:
    friend class UiSystem;
    // The layout asks these of every widget every frame; a virtual call is far cheaper than a
    // dynamic_cast down a deep hierarchy.
    virtual Panel* asPanel() { return nullptr; }
    virtual Label* asLabel() { return nullptr; }

    UiRect* rect_ = nullptr;
    UiSystem* system_ = nullptr;
    Color color_ = Color::white();
    bool raycastTarget_ = false;
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace platform
