/*
 * Turns clicks on the in-run menus into state changes and menu changes. A handler typically writes
 * a session status or a store flag, then asks the PlayMenuController to show the next menu. The
 * controller is looked up at each click, on the node the script holds or, for scripts without such
 * a field, from the top of the scene tree. Opening the store leaves a flag behind, isPauseMenu or
 * isMoreDialog, which StoreBackPauseEvent reads and clears to choose the way back.
 */
#include "frontend/HudButtons.h"

#include "frontend/Economy.h"
#include "frontend/FrontUi.h"
#include "frontend/PlayMenuController.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

using platform::Store;

// Returns null both for an unset node and for a node without the component, and logs either case,
// so callers only have to test the pointer.
PlayMenuController* controllerOf(platform::Node* root, const char* script, const char* field) {
    if (!ui::need(root, script, field)) return nullptr;
    auto* c = root->getComponent<PlayMenuController>();
    if (!c) platform::Log::error(std::string(script) + ": " + field + " has no PlayMenuController");
    return c;
}

PlayMenuController* sceneController(platform::Node* anyNode) {
    if (!anyNode) return nullptr;
    // Climbs to the topmost node and searches down from there, so the button may sit at any depth.
    platform::Node* top = anyNode;
    while (top->parent()) top = top->parent();
    return top->getComponentInChildren<PlayMenuController>(true);
}

namespace {
// Without a controller (a scene fault, logged where it was looked up) the run still ends.
void endRun(PlayMenuController* c, platform::Node* from) {
    if (c) {
        c->endRun();
        return;
    }
    // MenuController::start reads this flag to open the over menu instead of the main one, so it
    // has to be set before the scene loads.
    Store::setInt(key::isOverGame, 1);
    creditDiamonds(Store::getInt(key::levelCurrency, 0));
    from->engine()->scenes().loadScene("MenuScene");
}
}  // namespace

void PauseEvent::onClick() {
    if (session::resumeStatus() != session::ResumeStatus::Idle) return;
    auto* c = controllerOf(playMenuRoot, "PauseEvent", "playMenuRoot");
    // Only a controller that refuses stops the pause; with none found, the status below is still
    // requested and just the menu stays away.
    if (c && !c->canPause()) return;
    session::setPauseStatus(session::PauseStatus::Requested);
    if (c) c->ShowPauseMenu();
}

void ResumeEvent::onClick() {
    session::setResumeStatus(session::ResumeStatus::Requested);
    if (auto* c = controllerOf(playMenuRoot, "ResumeEvent", "playMenuRoot")) c->ShowPlayMenu();
}

void MenuEvent::onClick() {
    if (auto* c = controllerOf(playMeunRoot, "MenuEvent", "playMeunRoot")) c->ShowExitDialog();
}

void ExitYesEvent::onClick() {
    if (auto* c = sceneController(node()))
        c->leaveRun();
    else
        node()->engine()->scenes().loadScene("MenuScene");
}

void ExitNoEvent::onClick() {
    if (auto* c = controllerOf(playMeunRoot, "ExitNoEvent", "playMeunRoot")) c->ShowPauseMenu();
}

void PlayStoreEvent::onClick() {
    Store::setInt(key::isPauseMenu, 1);
    if (auto* c = controllerOf(menuRoot, "PlayStoreEvent", "menuRoot")) c->ShowStoreMenu();
}

void MoreYesEvent::onClick() {
    Store::setInt(key::isMoreDialog, 1);
    if (auto* c = controllerOf(playMenuRoot, "MoreYesEvent", "playMenuRoot")) c->ShowStoreMenu();
}

void SaveEvent::onClick() {
    auto* c = controllerOf(playMenuRoot, "SaveEvent", "playMenuRoot");
    // The payment is tried first, even with a null controller; the dialog follows only when it is
    // refused.
    if (!payRevive(c) && c) c->ShowMoreDialog();
}

void SkipEvent::onClick() { endRun(sceneController(node()), node()); }

void StoreBackPauseEvent::onClick() {
    auto* c = controllerOf(menuRoot, "StoreBackPauseEvent", "menuRoot");
    if (Store::getInt(key::isPauseMenu, 0) == 1) {
        if (c) c->ShowPauseMenu();
        Store::setInt(key::isPauseMenu, 0);
    }
    if (Store::getInt(key::isMoreDialog, 0) == 1) {
        // Cleared before paying, so one trip to the store gives one retry. If the price is still
        // not covered, the run ends here rather than returning to the dialog.
        Store::setInt(key::isMoreDialog, 0);
        if (!payRevive(c)) endRun(c, node());
    }
}

}  // namespace frontend
