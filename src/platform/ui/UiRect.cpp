#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void UiRect::setAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
}
void UiRect::setOffsets(Vector2 min, Vector2 max) {
    offsetMin_ = min;
    offsetMax_ = max;
}
void UiRect::setPivot(Vector2 pivot) { pivot_ = pivot; }

void UiRect::place(Vector2 anchor, Vector2 size, Vector2 offset, Vector2 pivot) {
    anchorMin_ = anchorMax_ = anchor;
    pivot_ = pivot;
    offsetMin_ = {offset.x - size.x * pivot.x, offset.y - size.y * pivot.y};
    offsetMax_ = {offset.x + size.x * (1 - pivot.x), offset.y + size.y * (1 - pivot.y)};
}

void UiRect::fill(float inset) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    offsetMin_ = {inset, inset};
    offsetMax_ = {-inset, -inset};
}

void UiRect::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

std::array<Vector3, 4> UiRect::worldCorners() const {
    const ScreenRect& r = rect_;
    return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0}, Vector3{r.xMax(), r.y, 0}};
}

void UiCanvas::setReferenceResolution(Vector2 size) {
    if (size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y)) reference_ = size;
}
void UiCanvas::setMatchWidthOrHeight(float match) {
    match_ = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
}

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
