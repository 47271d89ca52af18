/*
 * Finds the first listed panel that is active each frame, moves the focus when that panel changes,
 * and clicks its back button when the UI's back event fires between awake and onDestroy.
 */
#include "frontend/DesktopKeys.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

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

void DesktopKeys::update() {
    const Entry* now = top();
    // Focus moves only on a change of panel, so a choice the player makes within a panel is kept.
    if (now == shown_) return;
    // This is an address inside `panels`: fill the list before the first update, since growing it
    // can move the entries.
    shown_ = now;
    auto& ui = node()->engine()->system<platform::UiSystem>();
    platform::Button* b = now && now->focus ? now->focus->getComponent<platform::Button>() : nullptr;
    ui.setFocus(b);
}

void DesktopKeys::back() {
    const Entry* e = top();
    if (!e || !e->back || !e->back->activeInHierarchy()) return;
    // Not through an ad or a board laid over the panel: a finger could not press it either.
    auto* b = e->back->getComponent<platform::Button>();
    if (b && node()->engine()->system<platform::UiSystem>().reachable(b)) b->click();
}

}  // namespace frontend
