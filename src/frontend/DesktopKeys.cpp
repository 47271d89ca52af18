#include "frontend/DesktopKeys.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

namespace frontend {

void DesktopKeys::awake() {
    backHandler_ = node()->engine()->system<platform::UiSystem>().onBack.add([this] {
        if (isActiveAndEnabled()) back();
    });
}

void DesktopKeys::onDestroy() {
    if (auto* ui = node()->engine()->findSystem<platform::UiSystem>()) ui->onBack.remove(backHandler_);
}

const DesktopKeys::Entry* DesktopKeys::top() const {
    for (const Entry& e : panels)
        if (e.panel && e.panel->activeInHierarchy()) return &e;
    return nullptr;
}

platform::Node* DesktopKeys::returnFocus(const Entry* now) {
    platform::Node* back = nullptr;
    while (!opened_.empty() && !(opened_.back().panel->panel && opened_.back().panel->panel->activeInHierarchy())) {
        if (opened_.back().over == now) back = opened_.back().focus.get();
        opened_.pop_back();
    }
    return back && back->activeInHierarchy() ? back : nullptr;
}

void DesktopKeys::update() {
    const Entry* now = top();
    if (now == shown_) return;
    auto& ui = node()->engine()->system<platform::UiSystem>();
    // Touch only: no keys to press what a focus ring would mark; fingers see the panels as they are.
    if (platform::Input::touchOnly()) {
        shown_ = now;
        ui.setFocus(nullptr);
        return;
    }
    platform::Node* focus = returnFocus(now);
    // Entries run topmost first: one earlier in the list came up over the one on show.
    if (now && shown_ && now < shown_) {
        platform::Widget* held = ui.focused();
        opened_.push_back({now, shown_, platform::NodeHandle(held ? held->node() : nullptr)});
    }
    shown_ = now;
    if (!focus && now) focus = now->focus;
    ui.setFocus(focus ? focus->getComponent<platform::Widget>() : nullptr);
}

void DesktopKeys::back() {
    const Entry* e = top();
    if (!e || !e->back || !e->back->activeInHierarchy()) return;
    // Not through an ad or a board laid over the panel: a finger could not press it either.
    auto* b = e->back->getComponent<platform::Button>();
    if (b && node()->engine()->system<platform::UiSystem>().reachable(b)) b->click();
}

}  // namespace frontend
