#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/assets/Resources.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Widget.h"

namespace platform {
namespace {

// Widgets drawn in a frame before the lists first grow (a screen holds a few dozen).
constexpr size_t kDrawRoom = 256;

template <class T>
void erase(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// The node's rect. UiRect is final, so a test of the exact type finds it; the layout asks this
// of every UI node every frame, and a dynamic_cast per component cost more than the layout.
UiRect* rectOf(const Node* node) {
    for (const auto& c : node->components())
        if (typeid(*c) == typeid(UiRect)) return static_cast<UiRect*>(c.get());
    return nullptr;
}

bool isCanvasRoot(const Node* node) {
    const UiRect* r = rectOf(node);
    return r && r->ownCanvas();
}

}  // namespace

UiSystem::UiSystem(Engine& engine)
    : engine_(engine),
      atlas_(std::make_unique<UiAtlas>(false)),  // pixels with the first frame that draws
      fonts_(std::make_unique<UiFonts>(*atlas_)),
      localization_(engine) {
    // Room for a busy screen up front, so that a dialog or banner shown for the first time in a
    // session does not grow the lists in the middle of play.
    drawn_.reserve(kDrawRoom);
    list_.reserve(4 * kDrawRoom, 64);
    sorted_.reserve(16);
    // The toolkit's own sprites and texts, ready before the first widget asks for them.
    loadDefaultAtlas();
    localization_.loadFolder(Resources::assetsRoot() / "ui" / "lang");
}

UiSystem::~UiSystem() {
    // Widgets that outlive the system (the engine tears systems down last) must not call back.
    for (Widget* w : widgets_) w->system_ = nullptr;
}

bool UiSystem::loadDefaultAtlas() {
    atlasTried_ = true;
    const auto dir = Resources::assetsRoot() / "ui";
    // The pixels wait for the first frame that draws: a headless run never decodes them.
    return atlas_->loadSpriteIndex(dir / "ui_atlas.png", dir / "ui_atlas.json");
}

void UiSystem::setFonts(const std::vector<std::filesystem::path>& files) { fonts_->setFiles(files); }

void UiSystem::add(Widget* w) { widgets_.push_back(w); }
void UiSystem::remove(Widget* w) {
    erase(widgets_, w);
    erase(drawn_, w);
    if (pressed_ == w) pressed_ = nullptr;
    if (focused_ == w) focused_ = nullptr;
}
void UiSystem::add(UiCanvas* c) { canvases_.push_back(c); }
void UiSystem::remove(UiCanvas* c) {
    erase(canvases_, c);
    erase(sorted_, c);
}
void UiSystem::add(UiCamera* c) { cameras_.push_back(c); }
void UiSystem::remove(UiCamera* c) { erase(cameras_, c); }
void UiSystem::add(Localize* l) { localizers_.push_back(l); }
void UiSystem::remove(Localize* l) { erase(localizers_, l); }

uint32_t UiSystem::eventMask() const {
    uint32_t mask = 0;
    bool any = false;
    for (UiCamera* c : cameras_)
        if (c->isActiveAndEnabled()) {
            any = true;
            mask |= c->eventReceiverMask();
        }
    return any ? mask : ~0u;
}

bool UiSystem::takesEvents(const Widget* w) const {
    return (eventMask() & UiCamera::layerBit(w->rect()->layer())) != 0;
}

// --- layout and drawing ---

void UiSystem::endOfFrame(float) {
    if (!atlasTried_) loadDefaultAtlas();
    if (auto* world = engine_.findSystem<RenderWorld>()) world->setOverlay(&list_);
    layoutNow();
}

void UiSystem::layoutNow() {
    if (drawing_) atlas_->ensurePixels();
    for (Widget* w : drawn_) w->rect()->visible_ = false;
    drawn_.clear();
    list_.clear();
    stats_ = {};
    const auto w = static_cast<float>(engine_.input().screenWidth),
               h = static_cast<float>(engine_.input().screenHeight);
    sorted_.clear();
    for (UiCanvas* c : canvases_)
        if (c->isActiveAndEnabled()) sorted_.push_back(c);
    // Insertion sort: stable, in place (std::stable_sort would allocate every frame), and there
    // are only a few canvases.
    for (size_t i = 1; i < sorted_.size(); ++i)
        for (size_t j = i; j > 0 && sorted_[j]->sortOrder() < sorted_[j - 1]->sortOrder(); --j)
            std::swap(sorted_[j], sorted_[j - 1]);
    const float sw = std::max(1.0f, w - safeArea_.left - safeArea_.right);
    const float sh = std::max(1.0f, h - safeArea_.top - safeArea_.bottom);
    const ScreenRect screen{safeArea_.left, safeArea_.bottom, sw, sh};
    for (UiCanvas* c : sorted_) {
        // A canvas inside another canvas's tree is drawn by its own entry, not twice.
        bool nested = false;
        for (Node* p = c->node()->parent(); p && !nested; p = p->parent()) nested = isCanvasRoot(p);
        if (nested && c->node()->parent()->activeInHierarchy() == false) continue;
        layoutNode(c->node(), screen, 1, c->scaleFor(sw, sh), c, true);
    }
    stats_.quads = static_cast<int>(list_.quadCount());
    stats_.batches = static_cast<int>(list_.batches().size());
}

void UiSystem::layoutNode(Node* node, const ScreenRect& parent, float parentAlpha, float scale, UiCanvas* canvas,
                          bool) {
    if (!node->activeSelf()) return;
    UiRect* r = rectOf(node);
    ScreenRect rect = parent;
    float alpha = parentAlpha;
    float childScale = scale;
    // The canvas's own rect is the screen; any other rect is anchored in its parent's.
    if (r && !r->rootOf_) {
        float x0 = parent.x + parent.width * r->anchorMin_.x + r->offsetMin_.x * scale;
        float y0 = parent.y + parent.height * r->anchorMin_.y + r->offsetMin_.y * scale;
        float x1 = parent.x + parent.width * r->anchorMax_.x + r->offsetMax_.x * scale;
        float y1 = parent.y + parent.height * r->anchorMax_.y + r->offsetMax_.y * scale;
        const Vector3& lp = node->localPosition();
        const Vector3& ls = node->localScale();
        x0 += lp.x * scale;
        x1 += lp.x * scale;
        y0 += lp.y * scale;
        y1 += lp.y * scale;
        const float px = x0 + (x1 - x0) * r->pivot_.x, py = y0 + (y1 - y0) * r->pivot_.y;
        x0 = px + (x0 - px) * ls.x;
        x1 = px + (x1 - px) * ls.x;
        y0 = py + (y0 - py) * ls.y;
        y1 = py + (y1 - py) * ls.y;
        rect = {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        childScale = scale * (std::fabs(ls.x) + std::fabs(ls.y)) * 0.5f;
    }
    // Every widget has a rect on its node, so a node without one has none to draw.
    if (r) {
        for (Widget* wd : r->widgets_)
            if (Panel* p = wd->asPanel(); p && p->enabled()) alpha *= p->alpha();
        if (alpha <= 0) return;  // a panel faded out hides its subtree from drawing and the pointer
        r->rect_ = rect;
        r->alpha_ = alpha;
        r->scale_ = scale;
        r->canvas_ = canvas;
        r->visible_ = true;
        UiDraw draw(list_, *atlas_, *fonts_, drawing_);
        for (Widget* wd : r->widgets_) {
            if (!wd->enabled()) continue;
            if (Label* l = wd->asLabel()) {
                const uint32_t before = l->shapeCount();
                wd->draw(draw, alpha);
                if (l->shapeCount() != before) ++stats_.labelsShaped;
            } else {
                wd->draw(draw, alpha);
            }
            drawn_.push_back(wd);
            ++stats_.widgetsDrawn;
        }
    }
    for (size_t i = 0, n = node->childCount(); i < n; ++i) {
        Node* child = node->child(i);
        if (isCanvasRoot(child)) continue;  // drawn as a canvas of its own
        layoutNode(child, rect, alpha, childScale, canvas, true);
    }
}

// --- input ---

Widget* UiSystem::hitTest(Vector2 p) const {
    for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
        Widget* w = *it;
        if (w->raycastTarget_ && w->isActiveAndEnabled() && w->rect()->visible() &&
            w->rect()->screenRect().contains(p) && takesEvents(w))
            return w;
    }
    return nullptr;
}

bool UiSystem::reachable(const Widget* w) const {
    if (!w || !w->isActiveAndEnabled() || !w->rect()->visible() || !takesEvents(w)) return false;
    const Widget* hit = hitTest(w->rect()->screenRect().center());
    if (!hit) return false;
    for (const Node* n = hit->node(); n; n = n->parent())
        if (n == w->node()) return true;
    return false;
}

void UiSystem::inputUpdate() {
    handlePointer();
    handleKeys();
}

void UiSystem::handlePointer() {
    InputState& in = engine_.input();
    const Vector2 p = in.pointerPosition;
    if (in.pointerDown) {
        if (Widget* w = hitTest(p)) {
            in.capturePointer(this);
            pressed_ = w;
            w->pointerPressed(p);
        }
    } else if (pressed_ && in.pointerHeld) {
        pressed_->pointerDragged(p);
    }
    if (in.pointerUp && pressed_) {
        Widget* w = pressed_;
        pressed_ = nullptr;
        const bool inside =
            w->isActiveAndEnabled() && w->rect()->visible() && w->rect()->screenRect().contains(p) && takesEvents(w);
        w->pointerReleased(p, inside);
    }
}

void UiSystem::setFocus(Widget* w) {
    if (w && !w->focusable()) return;
    focused_ = w;
}

void UiSystem::handleKeys() {
    const InputState& in = engine_.input();
    auto down = [&](Key k) { return in.keysPressed.test(static_cast<size_t>(k)); };
    // Gamepad A and B also press Up and Down (the run's jump and slide): not arrows here.
    const bool padA = down(Key::GamepadA), padB = down(Key::GamepadB);
    if (down(Key::Escape) || padB) {
        Button* cancel = nullptr;
        for (auto it = drawn_.rbegin(); it != drawn_.rend() && !cancel; ++it)
            if (auto* b = dynamic_cast<Button*>(*it); b && b->cancel() && b->interactable() && reachable(b)) cancel = b;
        if (cancel)
            cancel->click();
        else
            onBack();
    }
    if (!focused_) return;  // navigation starts once a scene gives a widget the focus
    // A focused widget that is hidden, deaf or covered takes no keys, but the arrows still move
    // on from where it was last drawn (a scene that opens another panel usually sets the focus
    // itself).
    auto usable = [&](Widget* w) { return w->interactable() && reachable(w); };
    if (down(Key::Left) && !(usable(focused_) && focused_->step(-1))) moveFocus(-1, 0);
    if (down(Key::Right) && !(usable(focused_) && focused_->step(1))) moveFocus(1, 0);
    if (down(Key::Up) && !padA) moveFocus(0, 1);
    if (down(Key::Down) && !padB) moveFocus(0, -1);
    if ((down(Key::Return) || padA) && usable(focused_)) focused_->submit();
}

void UiSystem::moveFocus(int dx, int dy) {
    const Vector2 from = focused_ ? focused_->rect()->screenRect().center() : Vector2{0, 0};
    Widget* best = nullptr;
    float bestScore = 0;
    for (Widget* w : drawn_) {
        if (w == focused_ || !w->focusable() || !w->interactable() || !reachable(w)) continue;
        const Vector2 c = w->rect()->screenRect().center();
        const float ddx = c.x - from.x, ddy = c.y - from.y;
        const float along = ddx * static_cast<float>(dx) + ddy * static_cast<float>(dy);
        if (along <= 0.5f) continue;
        const float across = std::fabs(ddx * static_cast<float>(dy) - ddy * static_cast<float>(dx));
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = w;
            bestScore = score;
        }
    }
    if (best) focused_ = best;
}

// --- headless ---

std::optional<Vector2> UiSystem::clickPoint(std::string_view path) const {
    Node* n = engine_.find(path);
    UiRect* r = n ? n->getComponent<UiRect>() : nullptr;
    if (!r || !r->visible() || !n->activeInHierarchy()) return std::nullopt;
    return r->screenRect().center();
}

void UiSystem::appendTrace(std::string& out) const {
    out += "{\"panels\":[";
    bool first = true;
    for (Widget* w : drawn_)
        if (dynamic_cast<Panel*>(w)) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, w->node()->path());
        }
    out += "],\"labels\":{";
    first = true;
    for (Widget* w : drawn_)
        if (auto* l = dynamic_cast<Label*>(w)) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, w->node()->path());
            out += ':';
            appendJsonString(out, l->text());
        }
    out += "},\"sliders\":{";
    first = true;
    for (Widget* w : drawn_)
        if (auto* s = dynamic_cast<Slider*>(w)) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, w->node()->path());
            out += ':';
            appendJsonNumber(out, s->value());
        }
    out += "},\"toggles\":{";
    first = true;
    for (Widget* w : drawn_)
        if (auto* t = dynamic_cast<Toggle*>(w)) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, w->node()->path());
            out += t->isOn() ? ":true" : ":false";
        }
    out += "},\"focus\":";
    if (focused_)
        appendJsonString(out, focused_->node()->path());
    else
        out += "null";
    out += '}';
}

}  // namespace platform
