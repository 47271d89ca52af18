#include "frontend/PlayMenuController.h"

#include <vector>

#include "frontend/ClientCalls.h"
#include "frontend/Economy.h"
#include "frontend/FrontUi.h"
#include "frontend/HudLabels.h"
#include "frontend/MenuLabels.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"

namespace frontend {

using platform::Store;

namespace {
constexpr const char* kName = "PlayMenuController";

// A dialog's price and balance are right on the first frame it is drawn, though its labels'
// own updates start only in the next one.
void refreshLabels(platform::Node* panel) {
    if (!panel) return;
    std::vector<SaveDiamondLabel*> prices;
    panel->getComponentsInChildren(prices, true);
    for (auto* l : prices) l->refresh();
    std::vector<DiamondLabel*> balances;
    panel->getComponentsInChildren(balances, true);
    for (auto* l : balances) l->refresh();
    std::vector<ReviveOffer*> offers;
    panel->getComponentsInChildren(offers, true);
    for (auto* o : offers) o->refresh();
}
}  // namespace

void PlayMenuController::start() {
    // Signals of a run that a closed process may have left behind: an in-run store's origin
    // (a stale "isMoreDialog" would charge a revive nobody asked for) and the death scene's
    // request to hide the play menu.
    Store::setInt("isPauseMenu", 0);
    Store::setInt("isMoreDialog", 0);
    Store::setInt("isHidePlayMenu", 0);
    if (ui::need(magnetProgress, kName, "magnetProgress")) ui::setVisible(magnetProgress, false);
    Store::setInt("isPowerUp", 0);
    if (ui::need(countDownSprite, kName, "countDownSprite")) ui::setVisible(countDownSprite, false);
    ShowPlayMenu();
}

void PlayMenuController::update() {
    if (Store::getInt("iResumeStatus", 0) == 2 && ui::need(countDownSprite, kName, "countDownSprite"))
        ui::setVisible(countDownSprite, true);
    if (Store::getInt("isHidePlayMenu", 0) == 1) {
        dying_ = true;
        if (ui::need(playMenu, kName, "playMenu")) ui::setVisible(playMenu, false);
        Store::setInt("isHidePlayMenu", 0);
    }
    if (Store::getInt("iReviveStatus", 0) == 2) {
        reviveStartTime = platform::Time::time();
        ShowReviveMenu();
        Store::setInt("iReviveStatus", 3);
    }
    if (isShowReviveMenu && !isShowMoreDialog) reviveCountDown();
    if (ui::need(magnetProgress, kName, "magnetProgress")) {
        if (Store::getInt("isPowerUp", 0) == 1) {
            ui::setVisible(magnetProgress, true);
            ui::setSliderValue(magnetProgress, Store::getFloat("PowerUpTime", 0.0f));
        } else {
            ui::setVisible(magnetProgress, false);
        }
    }
}

void PlayMenuController::reviveCountDown() {
    const double elapsed = platform::Time::time() - reviveStartTime;
    if (elapsed >= kReviveSeconds) {
        endRun();
        return;
    }
    if (ui::need(reviveProgress, kName, "reviveProgress"))
        ui::setSliderValue(reviveProgress, static_cast<float>((kReviveSeconds - elapsed) / kReviveSeconds));
}

bool PlayMenuController::canPause() const {
    if (leaving_ || dying_ || isShowReviveMenu || isShowMoreDialog) return false;
    // The death scene may have begun in this frame, before this controller's update read it.
    if (Store::getInt("isHidePlayMenu", 0) == 1) return false;
    // The store opened by the more-diamonds dialog, with a revive waiting.
    if (Store::getInt("isMoreDialog", 0) == 1) return false;
    // A revive offered, on show, paid or being carried out: its countdown follows at once.
    if (Store::getInt("iReviveStatus", 0) != 0) return false;
    return Store::getInt("iPauseStatus", 0) != 2 && Store::getInt("iResumeStatus", 0) == 0;
}

void PlayMenuController::onApplicationPause(bool) {
    if (!canPause()) return;
    Store::setInt("iPauseStatus", 1);
    ShowPauseMenu();
}

void PlayMenuController::showPanels(bool revive, bool more, platform::Node* shown, platform::Node* extra) {
    isShowReviveMenu = revive;
    isShowMoreDialog = more;
    struct Panel {
        platform::Node* node;
        const char* field;
    };
    const Panel panels[] = {{playMenu, "playMenu"},   {pauseMenu, "pauseMenu"},   {reviveMenu, "reviveMenu"},
                            {storeMenu, "storeMenu"}, {moreDialog, "moreDialog"}, {exitDialog, "exitDialog"}};
    for (const Panel& p : panels)
        if (ui::need(p.node, kName, p.field)) ui::setVisible(p.node, p.node == shown);
    if (extra) ui::setVisible(extra, true);
}

void PlayMenuController::ShowPlayMenu() {
    dying_ = false;
    showPanels(false, false, playMenu, nullptr);
    ClientCalls::ShowBannerAds("");
}

void PlayMenuController::ShowPauseMenu() {
    showPanels(false, false, pauseMenu, nullptr);
    ClientCalls::ShowInterAds();
    ClientCalls::ShowBannerAds("");
}

void PlayMenuController::ShowExitDialog() {
    showPanels(false, false, exitDialog, nullptr);
    ClientCalls::ShowBannerAds("");
}

void PlayMenuController::ShowStoreMenu() {
    ui::need(free1Button, kName, "free1Button");
    showPanels(false, false, storeMenu, free1Button);
    ClientCalls::HideBannerAds();
}

void PlayMenuController::ShowReviveMenu() {
    ui::need(free2Button, kName, "free2Button");
    showPanels(true, false, reviveMenu, free2Button);
    refreshLabels(reviveMenu);
    ClientCalls::HideBannerAds();
}

void PlayMenuController::ShowMoreDialog() {
    showPanels(false, true, moreDialog, nullptr);
    refreshLabels(moreDialog);
    ClientCalls::ShowBannerAds("");
}

void PlayMenuController::ShowWaiting() {
    if (ui::need(menuCamera, kName, "menuCamera")) ui::setEventMask(menuCamera, WaitingLayer);
    if (ui::need(waitingGO, kName, "waitingGO")) ui::setVisible(waitingGO, true);
}

void PlayMenuController::StopWaiting() {
    if (ui::need(menuCamera, kName, "menuCamera")) ui::setEventMask(menuCamera, UILayer);
    if (ui::need(waitingGO, kName, "waitingGO")) ui::setVisible(waitingGO, false);
}

void PlayMenuController::endRun() {
    if (leaving_) return;
    leaving_ = true;
    Store::setInt("isOverGame", 1);
    creditDiamonds(Store::getInt("levelCurrency", 0));
    node()->engine()->scenes().loadScene("MenuScene");
}

void PlayMenuController::leaveRun() {
    if (leaving_) return;
    leaving_ = true;
    node()->engine()->scenes().loadScene("MenuScene");
}

bool payRevive(PlayMenuController* controller) {
    if (!chargeRevive()) return false;
    if (controller) controller->ShowPlayMenu();
    Store::setInt("iReviveStatus", 4);
    return true;
}

}  // namespace frontend
