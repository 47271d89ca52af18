#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    laidOut_.reserve(2 * kDrawRoom);
    moved_.reserve(kDrawRoom);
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

void UiSystem::setFonts(const std::vector<std::filesystem::path>& files) {
    fonts_->setFiles(files);
    structureChanged_ = true;
}

void UiSystem::add(Widget* w) {
    widgets_.push_back(w);
    structureChanged_ = true;
}
void UiSystem::remove(Widget* w) {
    erase(widgets_, w);
    erase(drawn_, w);
    if (pressed_ == w) pressed_ = nullptr;
    if (focused_ == w) focused_ = nullptr;
    structureChanged_ = true;
}
void UiSystem::add(UiRect*) { structureChanged_ = true; }
void UiSystem::remove(UiRect* r) {
    // Only rects on show are listed, and only queued ones wait to be placed.
    if (r->visible_) erase(laidOut_, r);
    if (r->queued_) erase(moved_, r);
    structureChanged_ = true;
}
void UiSystem::rectMoved(UiRect* r) {
    if (r->queued_) return;
    r->queued_ = true;
    moved_.push_back(r);
}
void UiSystem::add(UiCanvas* c) {
    canvases_.push_back(c);
    structureChanged_ = true;
}
void UiSystem::remove(UiCanvas* c) {
    erase(canvases_, c);
    erase(sorted_, c);
    structureChanged_ = true;
}
void UiSystem::add(UiCamera* c) { cameras_.push_back(c); }
void UiSystem::remove(UiCamera* c) { erase(cameras_, c); }
void UiSystem::add(Localize* l) { localizers_.push_back(l); }
void UiSystem::remove(Localize* l) { erase(localizers_, l); }

void UiSystem::setSafeArea(SafeArea insets) {
    if (insets.left == safeArea_.left && insets.top == safeArea_.top && insets.right == safeArea_.right &&
        insets.bottom == safeArea_.bottom)
        return;
    safeArea_ = insets;
    structureChanged_ = true;
}

void UiSystem::setDrawing(bool on) {
    if (on == drawing_) return;
    drawing_ = on;
    lookChanged_ = true;
}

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
    const InputState& in = engine_.input();
    if (in.screenWidth != screenWidth_ || in.screenHeight != screenHeight_ ||
        atlas_->generation() != atlasGeneration_) {
        screenWidth_ = in.screenWidth;
        screenHeight_ = in.screenHeight;
        atlasGeneration_ = atlas_->generation();
        structureChanged_ = true;
    }
    if (in.touchOnly != touchOnly_) {
        touchOnly_ = in.touchOnly;
        lookChanged_ = true;  // the focus ring shows only with keys to move it
    }
    stats_.labelsShaped = stats_.rectsLaidOut = stats_.widgetsRedrawn = 0;
    const bool all = structureChanged_ || !layoutMoved();
    if (all)
        layoutAll();
    else if (lookChanged_)
        drawAgain();
    structureChanged_ = lookChanged_ = false;
    for (UiRect* r : moved_) r->queued_ = false;
    moved_.clear();
    if (checking_) check();
}

void UiSystem::layoutAll() {
    for (UiRect* r : laidOut_) r->visible_ = false;
    laidOut_.clear();
    drawn_.clear();
    list_.clear();
    stats_.widgetsDrawn = 0;
    const auto w = static_cast<float>(screenWidth_), h = static_cast<float>(screenHeight_);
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

bool UiSystem::layoutMoved() {
    bool placed = false;
    for (UiRect* r : moved_) {
        // Placed already with a moved rect above it, or not on show (placed when it shows).
        if (!r->queued_ || !r->visible_) continue;
        if (!layoutNode(r->node(), r->parentRect_, r->parentAlpha_, r->scale_, r->canvas_, false)) return false;
        placed = true;
    }
    if (placed) lookChanged_ = true;
    return true;
}

void UiSystem::drawAgain() {
    list_.clear();
    UiDraw draw(list_, *atlas_, *fonts_, drawing_);
    for (Widget* wd : drawn_) drawWidget(draw, wd, wd->rect()->alpha_);
    stats_.quads = static_cast<int>(list_.quadCount());
    stats_.batches = static_cast<int>(list_.batches().size());
}

void UiSystem::drawWidget(UiDraw& draw, Widget* wd, float alpha) {
    if (Label* l = wd->asLabel()) {
        const uint32_t before = l->shapeCount();
        wd->draw(draw, alpha);
        if (l->shapeCount() != before) ++stats_.labelsShaped;
    } else {
        wd->draw(draw, alpha);
    }
    ++stats_.widgetsRedrawn;
}

bool UiSystem::layoutNode(Node* node, const ScreenRect& parent, float parentAlpha, float scale, UiCanvas* canvas,
                          bool all) {
    // Inactive now and in the last layout: a node that came or went told the system.
    if (!node->activeSelf()) return true;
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
        // A panel faded out hides its subtree from drawing and the pointer.
        if (alpha <= 0) return all || !r->visible_;
        if (!all && !r->visible_) return false;
        r->parentRect_ = parent;
        r->parentAlpha_ = parentAlpha;
        r->placedAt_ = {node->localPosition().x, node->localPosition().y};
        r->placedScale_ = {node->localScale().x, node->localScale().y};
        r->rect_ = rect;
        r->alpha_ = alpha;
        r->scale_ = scale;
        r->canvas_ = canvas;
        r->queued_ = false;
        ++stats_.rectsLaidOut;
        if (all) {
            r->visible_ = true;
            laidOut_.push_back(r);
            UiDraw draw(list_, *atlas_, *fonts_, drawing_);
            for (Widget* wd : r->widgets_) {
                if (!wd->enabled()) continue;
                drawWidget(draw, wd, alpha);
                drawn_.push_back(wd);
                ++stats_.widgetsDrawn;
            }
        }
    }
    for (size_t i = 0, n = node->childCount(); i < n; ++i) {
        Node* child = node->child(i);
        if (isCanvasRoot(child)) continue;  // drawn as a canvas of its own
        if (!layoutNode(child, rect, alpha, childScale, canvas, all)) return false;
    }
    return true;
}

// --- the check ---

namespace {

bool same(const ScreenRect& a, const ScreenRect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void UiSystem::check() {
    checkRects_.clear();
    for (UiRect* r : laidOut_)
        checkRects_.push_back({r, r->rect_, r->parentRect_, r->alpha_, r->parentAlpha_, r->scale_, r->canvas_});
    checkDrawn_.assign(drawn_.begin(), drawn_.end());
    checkVertices_.assign(list_.vertices().begin(), list_.vertices().end());
    checkBatches_.assign(list_.batches().begin(), list_.batches().end());
    const UiStats stats = stats_;
    layoutAll();
    stats_ = stats;

    const Node* stale = nullptr;
    for (size_t i = 0; i < checkRects_.size() && i < laidOut_.size() && !stale; ++i) {
        const Placed& p = checkRects_[i];
        const UiRect* r = laidOut_[i];
        if (p.rect != r || !same(p.screen, r->rect_) || !same(p.parent, r->parentRect_) || !same(p.alpha, r->alpha_) ||
            !same(p.parentAlpha, r->parentAlpha_) || !same(p.scale, r->scale_) || p.canvas != r->canvas_)
            stale = r->node();
    }
    if (!stale && checkRects_.size() != laidOut_.size()) {
        const size_t i = std::min(checkRects_.size(), laidOut_.size());
        stale = i < laidOut_.size() ? laidOut_[i]->node() : checkRects_[i].rect->node();
    }
    for (size_t i = 0; i < checkDrawn_.size() && i < drawn_.size() && !stale; ++i)
        if (checkDrawn_[i] != drawn_[i]) stale = drawn_[i]->node();
    static_assert(sizeof(OverlayVertex) == 4 * sizeof(float) + 4, "vertices compare as bytes");
    const auto& vs = list_.vertices();
    bool drawnAlike = checkDrawn_.size() == drawn_.size() && checkVertices_.size() == vs.size() &&
                      checkBatches_.size() == list_.batches().size() &&
                      (vs.empty() || std::memcmp(vs.data(), checkVertices_.data(), vs.size() * sizeof vs[0]) == 0);
    for (size_t i = 0; drawnAlike && i < checkBatches_.size(); ++i) {
        const OverlayBatch &a = checkBatches_[i], &b = list_.batches()[i];
        drawnAlike = a.texture == b.texture && a.firstQuad == b.firstQuad && a.quadCount == b.quadCount;
    }
    if (!stale && drawnAlike) return;
    ++mismatches_;
    Log::error("UiSystem: the layout after a change differs from a whole one" +
               (stale ? " at \"" + stale->path() + "\"" : std::string(" in the draw list")) +
               ": something changed without telling the UI system");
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
    if (w == focused_) return;
    focused_ = w;
    lookChanged_ = true;  // the ring moves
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
    if (best) setFocus(best);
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
