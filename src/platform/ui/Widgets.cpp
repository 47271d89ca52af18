// The small widgets: the base, sprites, panels, buttons, sliders, toggles, click sounds and
// localized labels. Labels are in Label.cpp, layout and input in UiSystem.cpp.
#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiSystem.h"

namespace platform {
namespace {

// NaN and both infinities become 0, since std::clamp would hand a NaN straight back; finite values
// are limited, so 1.7 gives 1 and -0.2 gives 0.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// k scales only the colour channels and alpha only the opacity, so darkening never makes a widget
// more transparent. k may be above 1 (a focused button uses 1.15); nothing is clamped here.
Color tinted(const Color& c, float k, float alpha) { return {c.r * k, c.g * k, c.b * k, c.a * alpha}; }

void playClick(Node* node) {
    if (auto* s = node->getComponent<ClickSound>()) s->play();
}

}  // namespace

// --- Widget ---

void Widget::onAttach() {
    rect_ = node()->getComponent<UiRect>();
    if (!rect_) rect_ = node()->addComponent<UiRect>();
    // The rect keeps raw pointers, so onDetach() has to take this one out again.
    rect_->widgets_.push_back(this);
    // On a node outside an engine system_ stays null; changed(), layoutChanged() and focused()
    // test for that.
    if (Engine* e = node()->engine()) {
        system_ = &e->system<UiSystem>();
        system_->add(this);
    }
}

void Widget::onDetach() {
    if (rect_) std::erase(rect_->widgets_, this);
    if (system_) system_->remove(this);
    // From here on the setters still store their values but no longer reach the UI system.
    system_ = nullptr;
}

void Widget::onEnabledChanged() {
    if (system_) system_->structureChanged();  // drawn or not
}

void Widget::changed() {
    // A change on a rect that is not visible asks for no redraw: the field is already set, and the
    // next draw() reads it.
    if (system_ && rect_ && rect_->visible_) system_->lookChanged();
}

void Widget::layoutChanged(bool shows) {
    if (!system_) return;
    if (shows)
        system_->structureChanged();
    else if (rect_)
        rect_->moved();
}

void Widget::setColor(const Color& color) {
    // An equal value returns early, here and in the setters below that compare first, so setting
    // the same look in every frame costs no redraw.
    if (color == color_) return;
    color_ = color;
    changed();
}

void Widget::setInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    changed();
}

void Widget::setPressed(bool on) {
    if (on == pressed_) return;
    pressed_ = on;
    changed();
}

// The focus lives in the UI system as one widget, not as a flag here, so two widgets cannot both
// claim it.
bool Widget::focused() const { return system_ && system_->focused() == this; }

void Widget::drawFocus(UiDraw& d, float alpha) const {
    if (!focused() || !interactable()) return;
    if (system_->engine().input().touchOnly) return;  // fingers have no focus to follow
    // Reference units, so the ring keeps its weight at any window size; never under 2 px.
    const float s = rect()->scale();
    // At scale 1 this is 6 + 9 + 4, so the ring reaches 19 px outside the rect; at scale 0.25 the
    // minimums take over and give 2 + 3 + 2.
    const float gap = std::max(2.0f, 6 * s), band = std::max(3.0f, 9 * s), edge = std::max(2.0f, 4 * s);
    const ScreenRect& r = rect()->screenRect();
    // Frames the rect with four quads. The side quads leave out the corners, which would otherwise
    // be blended twice when the colour is translucent. For a 100 x 40 rect with out 6 and width 9,
    // the frame is 130 x 70 and the sides are 52 high.
    auto ring = [&](float out, float width, const Color& c) {
        const float x0 = r.x - out - width, y0 = r.y - out - width;
        const float w = r.width + 2 * (out + width), h = r.height + 2 * (out + width);
        d.rect({x0, y0, w, width}, c);
        d.rect({x0, y0 + h - width, w, width}, c);
        d.rect({x0, y0 + width, width, h - 2 * width}, c);
        d.rect({x0 + w - width, y0 + width, width, h - 2 * width}, c);
    };
    ring(gap, band, {1.0f, 0.86f, 0.18f, alpha});
    // Starts exactly where the band ends, so the two frames touch without overlapping.
    ring(gap + band, edge, {0.08f, 0.09f, 0.16f, 0.9f * alpha});
}

// --- Sprite ---

void Sprite::setSpriteName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    changed();
}

void Sprite::setType(Type type) {
    if (type == type_) return;
    type_ = type;
    changed();
}

void Sprite::setFillAmount(float amount) {
    // Limited before the comparison, so setting 1.2 on a full sprite counts as no change.
    amount = unit(amount);
    if (amount == fill_) return;
    fill_ = amount;
    changed();
}

void Sprite::setPreserveAspect(bool on) {
    if (on == preserveAspect_) return;
    preserveAspect_ = on;
    changed();
}

void Sprite::draw(UiDraw& d, float alpha) {
    d.sprite(name_, rect()->screenRect(), tinted(color(), 1, alpha), rect()->scale(), type_, fill_, preserveAspect_);
}

// --- Panel ---

void Panel::setAlpha(float alpha) {
    alpha = unit(alpha);
    if (alpha == alpha_) return;
    // Down to 0 or up from it, the subtree hides or shows; between, it is drawn fainter.
    const bool shows = (alpha > 0) != (alpha_ > 0);
    // Stored only after `shows` has compared old and new: 0.5 to 0 changes what is drawn at all,
    // 0.5 to 0.2 only how faint it is.
    alpha_ = alpha;
    // A disabled panel just keeps the value and asks for no layout.
    if (enabled()) layoutChanged(shows);
}

// --- Button ---

Button::Button(std::string normal, std::string pressed, std::string disabled) {
    setRaycastTarget(true);
    // The button is not attached yet, so the changed() inside does nothing.
    setLooks(std::move(normal), std::move(pressed), std::move(disabled));
}

void Button::setLooks(std::string normal, std::string pressed, std::string disabled) {
    // Done before the comparison, so an empty name matches a stored "button" and normal_ is never
    // left empty by this setter.
    if (normal.empty()) normal = "button";
    if (normal == normal_ && pressed == pressedLook_ && disabled == disabled_) return;
    normal_ = std::move(normal);
    pressedLook_ = std::move(pressed);
    disabled_ = std::move(disabled);
    changed();
}

// Returns a reference to a member, good until the next setLooks(). Empty disabled and pressed
// looks fall through to the normal one, and draw() then makes up the difference with a tint.
const std::string& Button::currentLook() const {
    if (!interactable() && !disabled_.empty()) return disabled_;
    if (interactable() && pressed() && !pressedLook_.empty()) return pressedLook_;
    return normal_;
}

void Button::click() {
    // Also covers a button that was disabled between press and release: pressed() can still be
    // true then, but no click follows.
    if (!interactable()) return;
    onClick();
    playClick(node());
}

void Button::draw(UiDraw& d, float alpha) {
    // A state without a look of its own shows the normal one darker (pressed) or grey (disabled).
    float k = 1;
    Color c = color();
    const bool on = interactable();
    // The grey replaces the button's own colour but keeps its opacity as a factor: alpha 0.5
    // becomes 0.4.
    if (!on && disabled_.empty()) c = {0.6f, 0.6f, 0.6f, color().a * 0.8f};
    if (on && pressed() && pressedLook_.empty()) k = 0.8f;
    if (on && !pressed() && focused()) k = 1.15f;  // the keyboard/gamepad focus shows as a glow
    d.sprite(currentLook(), rect()->screenRect(), tinted(c, k, alpha), rect()->scale(), Sprite::Type::Sliced);
    drawFocus(d, alpha);
}

void Button::pointerPressed(Vector2) { setPressed(interactable()); }
// Leaving the rect lifts the button and coming back presses it again, all within the same captured
// press.
void Button::pointerDragged(Vector2 at) { setPressed(interactable() && rect()->screenRect().contains(at)); }
void Button::pointerReleased(Vector2, bool inside) {
    // Read before it is cleared, as click() depends on it; cleared before click(), so the handler
    // already sees the button up.
    const bool was = pressed();
    setPressed(false);
    if (inside && was) click();
}

// --- Slider ---

Slider::Slider(std::string background, std::string fill, std::string handle) {
    setRaycastTarget(true);
    setLooks(std::move(background), std::move(fill), std::move(handle));
}

void Slider::setLooks(std::string background, std::string fill, std::string handle) {
    if (background == background_ && fill == fill_ && handle == handle_) return;
    background_ = std::move(background);
    fill_ = std::move(fill);
    handle_ = std::move(handle);
    changed();
}

void Slider::setValue(float value) {
    // A non-finite value is dropped and the old one stays, unlike unit(), which would jump to 0.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so dragging on past an end does not call the handler again and
    // again.
    if (value == value_) return;
    value_ = value;
    changed();
    // Called last, with value_ already stored: a handler that sets the same value again returns
    // early above instead of recursing.
    onValueChanged(value_);
}

void Slider::draw(UiDraw& d, float alpha) {
    const ScreenRect& r = rect()->screenRect();
    const float s = rect()->scale();
    const Color c = tinted(color(), interactable() ? 1.0f : 0.85f, alpha);
    d.sprite(background_, r, c, s, Sprite::Type::Sliced);
    if (value_ > 0) d.sprite(fill_, r, c, s, Sprite::Type::Filled, value_);
    if (!handle_.empty()) {
        const float size = r.height * 1.4f;
        // Centres the handle on the end of the fill. With r at x 0, 200 wide and 20 high, value
        // 0.25 gives size 28 and h.x = 50 - 14 = 36. At 0 and 1 half the handle hangs over the
        // end.
        ScreenRect h{r.x + r.width * value_ - size * 0.5f, r.y + r.height * 0.5f - size * 0.5f, size, size};
        d.sprite(handle_, h, c, s, Sprite::Type::Simple, 1, true);
    }
    drawFocus(d, alpha);
}

void Slider::setFromPointer(Vector2 at) {
    const ScreenRect& r = rect()->screenRect();
    // A rect without width would divide by zero, so the value is left alone. With r.x 100 and
    // width 200, at.x 150 gives 0.25; points outside are clamped by setValue().
    if (r.width > 0) setValue((at.x - r.x) / r.width);
}
void Slider::pointerPressed(Vector2 at) {
    if (!interactable()) return;
    setPressed(true);
    setFromPointer(at);
}
void Slider::pointerDragged(Vector2 at) {
    // pressed() means the press was accepted, not that the pointer is still inside, so a drag goes
    // on working beyond the rect.
    if (pressed()) setFromPointer(at);
}
void Slider::pointerReleased(Vector2 at, bool) {
    // The release point counts too, and has to be taken before pressed() is cleared.
    if (pressed()) setFromPointer(at);
    setPressed(false);
}
bool Slider::step(int direction) {
    if (!interactable() || direction == 0) return false;
    // Lands on whole tenths, so float error does not build up: 0.34 stepped right is 0.44, which
    // rounds to 0.4.
    setValue(std::round((value_ + 0.1f * static_cast<float>(direction)) * 10.0f) / 10.0f);
    // True even at an end where the value cannot move, so the key press still counts as used.
    return true;
}

// --- Toggle ---

Toggle::Toggle(bool isOn, std::string onLook, std::string offLook) : on_(isOn) {
    setRaycastTarget(true);
    setLooks(std::move(onLook), std::move(offLook));
}

void Toggle::setLooks(std::string onLook, std::string offLook) {
    if (onLook == onLook_ && offLook == offLook_) return;
    onLook_ = std::move(onLook);
    offLook_ = std::move(offLook);
    changed();
}

void Toggle::setIsOn(bool on, bool notify) {
    // Setting the current state calls no handler, whatever `notify` says.
    if (on == on_) return;
    on_ = on;
    changed();
    if (notify) onValueChanged(on_);
}

void Toggle::draw(UiDraw& d, float alpha) {
    Color c = interactable() ? color() : Color{0.6f, 0.6f, 0.6f, color().a * 0.8f};
    // There is no separate pressed look, so a press darkens whichever of the two is showing.
    d.sprite(on_ ? onLook_ : offLook_, rect()->screenRect(), tinted(c, pressed() ? 0.85f : 1.0f, alpha),
             rect()->scale(), Sprite::Type::Simple, 1, true);
    drawFocus(d, alpha);
}

void Toggle::pointerPressed(Vector2) { setPressed(interactable()); }
void Toggle::pointerReleased(Vector2, bool inside) {
    // False when the toggle was not interactable at the press, so enabling it before the release
    // does not flip it.
    const bool was = pressed();
    setPressed(false);
    if (inside && was) submit();
}
// Shared by the pointer release and the focus submit, so both flip the state and click alike.
void Toggle::submit() {
    if (!interactable()) return;
    setIsOn(!on_);
    playClick(node());
}

// --- ClickSound ---

ClickSound::ClickSound(std::shared_ptr<const AudioClip> clip, float volume) : clip_(std::move(clip)) {
    setVolume(volume);
}

void ClickSound::onAttach() {
    // An AudioSource already on the node is shared, not doubled; play() then overwrites its clip
    // and volume.
    source_ = node()->getComponent<AudioSource>();
    if (!source_) source_ = node()->addComponent<AudioSource>();
}

void ClickSound::setClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
void ClickSound::setVolume(float volume) { volume_ = unit(volume); }

void ClickSound::play() {
    // Without a source (not attached yet), a clip or any volume this is a silent no-op, so
    // playClick() need not check.
    if (!source_ || !clip_ || volume_ <= 0) return;
    source_->setClip(clip_);
    source_->setVolume(volume_);
    source_->play();
}

// --- Localize ---

void Localize::onAttach() {
    if (Engine* e = node()->engine()) e->system<UiSystem>().add(this);
    // Sets the text of a label already on the node; one added later waits for the next apply().
    apply();
}
void Localize::onDetach() {
    if (Engine* e = node()->engine())
        if (auto* ui = e->findSystem<UiSystem>()) ui->remove(this);
}
void Localize::setKey(std::string key) {
    key_ = std::move(key);
    apply();
}
void Localize::apply() {
    // Before attachment setKey() only stores the key, and onAttach() applies it. An empty key
    // leaves the label's text as it is.
    Engine* e = node() ? node()->engine() : nullptr;
    if (!e || key_.empty()) return;
    if (auto* label = node()->getComponent<Label>()) label->setText(e->system<UiSystem>().localization().text(key_));
}

}  // namespace platform
