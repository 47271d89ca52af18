/*
 * Small helpers through which the front end's scripts read and change widgets by node. Most
 * setters look the widget up through widget(), which logs a missing one once, while the getters
 * look it up quietly and fall back to an empty, zero or false value. Both accept a null node.
 * Several setters compare with the current value first, so scripts may call them every frame
 * without redoing work.
 */
#include "frontend/FrontUi.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/NodeHandle.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace frontend::ui {

namespace {

// One error per node and widget kind, so that a fault seen every frame does not flood the log.
// Held by handle: a node of a later scene at a freed one's address is another node, and says so.
template <class T>
T* widget(const platform::Node* node, const char* kind) {
    // A null node is passed over without a log; need() is the check that reports an unset field.
    if (!node) return nullptr;
    if (T* w = node->getComponent<T>()) return w;
    // One list per widget type T, not per `kind` text: a node reported by onClick() as lacking a
    // toggle is not reported again by setToggle().
    static std::vector<platform::NodeHandle> logged;
    // Handles whose node is gone are dropped before the search, which also keeps the list from
    // growing across scenes.
    std::erase_if(logged, [](const platform::NodeHandle& h) { return !h; });
    if (std::find(logged.begin(), logged.end(), node) != logged.end()) return nullptr;
    logged.emplace_back(const_cast<platform::Node*>(node));
    platform::Log::error(node->path() + " has no " + kind);
    return nullptr;
}

}  // namespace

void setVisible(platform::Node* node, bool visible) {
    // Compares the node's own flag, not the hierarchy's, so a node under a hidden parent can still
    // be switched and takes effect when the parent shows.
    if (node && node->activeSelf() != visible) node->setActive(visible);
}

bool visible(const platform::Node* node) { return node && node->activeSelf(); }

void setText(platform::Node* node, std::string_view text) {
    auto* l = widget<platform::Label>(node, "label");
    if (l && l->text() != text) l->setText(std::string(text));
}

std::string grouped(long long value) {
    // Negated as unsigned, because the lowest long long has no positive counterpart.
    std::string digits =
        std::to_string(value < 0 ? -static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
    // Goes from right to left so that positions still to come stay valid: 1234567 becomes 1234,567
    // and then 1,234,567. The position is signed, so numbers of three digits or fewer end the loop
    // at once.
    for (auto at = static_cast<long long>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

void setNumber(platform::Node* node, long long value) {
    auto* l = widget<platform::Label>(node, "label");
    if (!l) return;
    // The longest 64-bit value takes 20 characters with its sign, so it fits.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    const std::string_view text(buf, static_cast<size_t>(end - buf));
    // Short texts stay in the string's own buffer: no allocation per frame.
    if (ec == std::errc() && l->text() != text) l->setText(std::string(text));
}

std::string_view text(const platform::Node* node) {
    auto* l = node ? node->getComponent<platform::Label>() : nullptr;
    return l ? std::string_view(l->text()) : std::string_view();
}

void setSliderValue(platform::Node* node, float value) {
    if (auto* s = widget<platform::Slider>(node, "slider")) s->setValue(value);
}

float sliderValue(const platform::Node* node) {
    auto* s = node ? node->getComponent<platform::Slider>() : nullptr;
    return s ? s->value() : 0.0f;
}

void setSprite(platform::Node* node, std::string_view spriteName) {
    auto* s = widget<platform::Sprite>(node, "sprite");
    if (s && s->spriteName() != spriteName) s->setSpriteName(std::string(spriteName));
}

std::string_view sprite(const platform::Node* node) {
    auto* s = node ? node->getComponent<platform::Sprite>() : nullptr;
    return s ? std::string_view(s->spriteName()) : std::string_view();
}

void setSpriteEnabled(platform::Node* node, bool enabled) {
    auto* s = widget<platform::Sprite>(node, "sprite");
    if (s && s->enabled() != enabled) s->setEnabled(enabled);
}

bool spriteEnabled(const platform::Node* node) {
    auto* s = node ? node->getComponent<platform::Sprite>() : nullptr;
    return s && s->enabled();
}

void setToggle(platform::Node* node, bool on) {
    if (auto* t = widget<platform::Toggle>(node, "toggle")) t->setIsOn(on, false);
}

bool toggle(const platform::Node* node) {
    auto* t = node ? node->getComponent<platform::Toggle>() : nullptr;
    return t && t->isOn();
}

void setPanelAlpha(platform::Node* node, float alpha) {
    if (auto* p = widget<platform::Panel>(node, "panel")) p->setAlpha(alpha);
}

float panelAlpha(const platform::Node* node) {
    auto* p = node ? node->getComponent<platform::Panel>() : nullptr;
    return p ? p->alpha() : 0.0f;
}

void fadePanel(platform::Node* node, float alpha, float seconds) {
    // Checked before the tween starts, so a node without a panel is logged and gets no fade.
    if (!widget<platform::Panel>(node, "panel")) return;
    platform::TweenParams p;
    p.time = seconds;
    platform::Tween::fadeTo(node, alpha, std::move(p));
}

void setClickVolume(platform::Node* node, float volume) {
    // Looked up quietly, unlike most setters: ButtonScript::update() calls this every frame, and a
    // button without a click sound is no error here.
    auto* s = node ? node->getComponent<platform::ClickSound>() : nullptr;
    if (s && s->volume() != volume) s->setVolume(volume);
}

float clickVolume(const platform::Node* node) {
    auto* s = node ? node->getComponent<platform::ClickSound>() : nullptr;
    return s ? s->volume() : 0.0f;
}

bool onClick(platform::Node* node, std::function<void()> handler) {
    if (!node) return false;
    // The button is tried first, so a node with both a button and a toggle gets the handler on its
    // button only. Handlers are added, not replaced: binding twice runs both on a click.
    if (auto* b = node->getComponent<platform::Button>()) {
        b->onClick.add(std::move(handler));
        return true;
    }
    // A switch is clicked like a button; what it does does not depend on its own state.
    if (auto* t = widget<platform::Toggle>(node, "button or toggle")) {
        // The new state is dropped, so the handler runs for switching on and off alike.
        t->onValueChanged.add([h = std::move(handler)](bool) { h(); });
        return true;
    }
    return false;
}

void setEventMask(platform::Node* cameraNode, uint32_t mask) {
    if (auto* c = widget<platform::UiCamera>(cameraNode, "UI camera")) c->setEventReceiverMask(mask);
}

uint32_t eventMask(const platform::Node* cameraNode) {
    auto* c = cameraNode ? cameraNode->getComponent<platform::UiCamera>() : nullptr;
    return c ? c->eventReceiverMask() : 0;
}

float halfScreenHeight(const platform::Node* node) {
    // Goes from the node's rect to its canvas, then to the rect on the canvas's own node, which
    // spans the screen.
    const platform::UiRect* r = node ? node->getComponent<platform::UiRect>() : nullptr;
    const platform::UiCanvas* canvas = r ? r->canvas() : nullptr;
    const platform::UiRect* screen = canvas ? canvas->node()->getComponent<platform::UiRect>() : nullptr;
    if (!screen || screen->scale() <= 0 || screen->screenRect().height <= 0) return 960.0f;  // not laid out yet
    // Pixels divided by scale give layout units: a height of 1080 at scale 0.5 is 2160 units, so
    // half is 1080. The check above keeps a zero scale out of the division.
    return screen->screenRect().height / screen->scale() * 0.5f;
}

bool need(const platform::Node* node, const char* script, const char* field) {
    if (node) return true;
    // Once per script and field: a step that runs every frame would flood the log.
    static std::set<std::pair<std::string, std::string>> logged;
    // emplace reports true only for a new pair. The node is not part of the key, so a second
    // instance of the same script with the same field unset returns false without a log.
    if (logged.emplace(script, field).second) platform::Log::error(std::string(script) + ": " + field + " is not set");
    return false;
}

}  // namespace frontend::ui
