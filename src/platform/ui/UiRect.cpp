/*
 * Stores the inputs of the UI layout and reports their changes, but computes no rectangles itself.
 * A changed anchor, offset or pivot queues the one rect for placing again, while a changed canvas
 * setting, parent or activity asks for a whole layout. The UI system reads these values in its
 * next layout and writes the screen rectangle back, so worldCorners gives the old place until
 * then. Attaching registers a component with the system and detaching takes it out.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void UiRect::setAnchors(Vector2 min, Vector2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    moved();
}
void UiRect::setOffsets(Vector2 min, Vector2 max) {
    if (min == offsetMin_ && max == offsetMax_) return;
    offsetMin_ = min;
    offsetMax_ = max;
    moved();
}
void UiRect::setPivot(Vector2 pivot) {
    if (pivot == pivot_) return;
    pivot_ = pivot;
    moved();
}

// The pivot splits the size around the offset. Size 100 x 40, offset (10, 0) and pivot (0.5, 0.5)
// give offsets (-40, -20) and (60, 20).
void UiRect::place(Vector2 anchor, Vector2 size, Vector2 offset, Vector2 pivot) {
    setAnchors(anchor, anchor);
    setPivot(pivot);
    setOffsets({offset.x - size.x * pivot.x, offset.y - size.y * pivot.y},
               {offset.x + size.x * (1 - pivot.x), offset.y + size.y * (1 - pivot.y)});
}

void UiRect::fill(float inset) {
    setAnchors({0, 0}, {1, 1});
    setOffsets({inset, inset}, {-inset, -inset});
}

void UiRect::moved() {
    if (!visible_ || !node() || !node()->engine()) return;  // placed when it shows
    if (auto* ui = node()->engine()->findSystem<UiSystem>()) ui->rectMoved(this);
}

// Parent and activity are recorded before listening starts, so the first notification is compared
// with the state at attach.
void UiRect::onAttach() {
    lastParent_ = node()->parent();
    lastActive_ = node()->activeInHierarchy();
    listenToNode(true);
    if (Engine* e = node()->engine()) e->system<UiSystem>().add(this);
}

void UiRect::onDetach() {
    listenToNode(false);
    if (Engine* e = node()->engine())
        if (auto* ui = e->findSystem<UiSystem>()) ui->remove(this);
}

void UiRect::onNodeChanged() {
    Node* n = node();
    if (n->parent() != lastParent_ || n->activeInHierarchy() != lastActive_) {
        lastParent_ = n->parent();
        lastActive_ = n->activeInHierarchy();
        // A whole layout also places this rect, so no separate move is queued.
        if (auto* ui = n->engine() ? n->engine()->findSystem<UiSystem>() : nullptr) ui->structureChanged();
        return;
    }
    // Only the node's own x, y and scale place a rect (not its rotation, nor a parent's move: a
    // moved parent rect places its subtree again); a canvas's rect is the screen.
    const Vector3 &p = n->localPosition(), &s = n->localScale();
    // Compared with the values the last layout used, so notifications that leave x, y and scale
    // alone cost no layout.
    if (rootOf_ || (p.x == placedAt_.x && p.y == placedAt_.y && s.x == placedScale_.x && s.y == placedScale_.y)) return;
    moved();
}

// No signal is sent: the layer affects only which events a widget takes, and is read when they are
// routed.
void UiRect::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

std::array<Vector3, 4> UiRect::worldCorners() const {
    const ScreenRect& r = rect_;
    return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0}, Vector3{r.xMax(), r.y, 0}};
}

void UiCanvas::setReferenceResolution(Vector2 size) {
    // Written as a negated test so that NaN is refused too; scaleFor divides by both sides.
    if (!(size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y)) || size == reference_) return;
    reference_ = size;
    changed();
}
void UiCanvas::setMatchWidthOrHeight(float match) {
    match = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
    if (match == match_) return;
    match_ = match;
    changed();
}
void UiCanvas::setMinimumScale(float scale) {
    // NaN fails the comparison and becomes 0, like a negative scale.
    scale = scale > 0 ? scale : 0;
    if (scale == minimumScale_) return;
    minimumScale_ = scale;
    changed();
}
void UiCanvas::setSortOrder(int order) {
    if (order == sortOrder_) return;
    sortOrder_ = order;
    changed();
}
void UiCanvas::changed() {
    if (node() && node()->engine())
        if (auto* ui = node()->engine()->findSystem<UiSystem>()) ui->structureChanged();
}
void UiCanvas::onEnabledChanged() { changed(); }

// Blends the two ratios as logarithms, so opposite stretches cancel: twice the reference width and
// half its height at match 0.5 give log2 values 1 and -1, hence scale 1, where a plain average
// gives 1.25.
float UiCanvas::scaleFor(float w, float h) const {
    if (w <= 0 || h <= 0) return 1;
    const float lw = std::log2(w / reference_.x), lh = std::log2(h / reference_.y);
    return std::max(minimumScale_, std::exp2(lw + (lh - lw) * match_));
}

void UiCanvas::onAttach() {
    if (node() && node()->engine()) node()->engine()->system<UiSystem>().add(this);
    if (!node()) return;
    UiRect* rect = node()->getComponent<UiRect>();
    if (!rect) {
        rect = node()->addComponent<UiRect>();
        rect->fill();
    }
    // Marks the node as a tree root: the layout then gives this rect the screen and ignores its
    // anchors.
    rect->rootOf_ = this;
}
void UiCanvas::onDetach() {
    if (node())
        if (UiRect* rect = node()->getComponent<UiRect>(); rect && rect->rootOf_ == this) rect->rootOf_ = nullptr;
    if (node() && node()->engine())
        if (auto* ui = node()->engine()->findSystem<UiSystem>()) ui->remove(this);
}

void UiCamera::onAttach() {
    if (node() && node()->engine()) node()->engine()->system<UiSystem>().add(this);
}
void UiCamera::onDetach() {
    if (node() && node()->engine())
        if (auto* ui = node()->engine()->findSystem<UiSystem>()) ui->remove(this);
}

}  // namespace platform
