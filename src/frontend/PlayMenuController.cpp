/*
 * Switches the game scene's UI panels, led by store keys and session statuses that update polls.
 * Start clears leftover signals and shows the play menu; update then hides it for the death scene,
 * opens the revive dialog once an offer is acknowledged and counts that dialog down. The panel
 * methods all go through showPanels, which sets the two flags that the countdown and canPause
 * read. Both ways out to MenuScene share one flag, so only the first takes effect.
 */
#include "frontend/PlayMenuController.h"

#include <vector>

#include "frontend/ClientCalls.h"
#include "frontend/Economy.h"
#include "frontend/FrontUi.h"
#include "frontend/HudLabels.h"
#include "frontend/MenuLabels.h"
#include "frontend/UiSounds.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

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
    // Signals an earlier run may have left behind: an in-run store's origin (saved, so even a
    // closed process's; a stale "isMoreDialog" would charge a revive nobody asked for) and the
    // death scene's request to hide the play menu (held in memory, so only this process's).
    Store::setInt(key::isPauseMenu, 0);
    Store::setInt(key::isMoreDialog, 0);
    Store::setInt(key::isHidePlayMenu, 0);
    if (ui::need(magnetProgress, kName, "magnetProgress")) ui::setVisible(magnetProgress, false);
    Store::setInt(key::isPowerUp, 0);
    for (platform::Node* bar : {shieldProgress, doubleProgress})
        if (bar) ui::setVisible(bar, false);
    // Their times too: the first write of a key during a run would allocate in that frame.
    Store::setInt(key::isShield, 0);
    Store::setFloat(key::ShieldTime, 0);
    Store::setInt(key::isDoubleDiamonds, 0);
    Store::setFloat(key::DoubleDiamondsTime, 0);
    if (ui::need(countDownSprite, kName, "countDownSprite")) ui::setVisible(countDownSprite, false);
    ShowPlayMenu();
}

void PlayMenuController::update() {
    if (session::resumeStatus() == session::ResumeStatus::CountingDown &&
        ui::need(countDownSprite, kName, "countDownSprite"))
        ui::setVisible(countDownSprite, true);
    // The request is used up here: the key goes back to 0 and dying_ carries the state on until
    // ShowPlayMenu clears it. Without dying_, a pause could slip in between the hit and the revive
    // offer.
    if (Store::getInt(key::isHidePlayMenu, 0) == 1) {
        dying_ = true;
        if (ui::need(playMenu, kName, "playMenu")) ui::setVisible(playMenu, false);
        Store::setInt(key::isHidePlayMenu, 0);
    }
    // The start time is set first because the countdown below already runs in this frame. Moving
    // on to DialogShown keeps the next frame from starting the limit afresh.
    if (session::reviveStatus() == session::ReviveStatus::Acknowledged) {
        reviveStartTime = platform::Time::time();
        ShowReviveMenu();
        session::setReviveStatus(session::ReviveStatus::DialogShown);
    }
    // Showing another panel clears isShowReviveMenu, so the limit cannot end the run behind the
    // store or the more-diamonds dialog.
    if (isShowReviveMenu && !isShowMoreDialog) reviveCountDown();
    if (ui::need(magnetProgress, kName, "magnetProgress")) showTimer(magnetProgress, key::isPowerUp, key::PowerUpTime);
    if (shieldProgress) showTimer(shieldProgress, key::isShield, key::ShieldTime);
    if (doubleProgress) showTimer(doubleProgress, key::isDoubleDiamonds, key::DoubleDiamondsTime);
}

// The stored time goes to the slider as it stands, without scaling, so the key has to hold a value
// in the slider's own range.
void PlayMenuController::showTimer(platform::Node* bar, const platform::StoreKey& active,
                                   const platform::StoreKey& timeLeft) {
    if (Store::getInt(active, 0) == 1) {
        ui::setVisible(bar, true);
        ui::setSliderValue(bar, Store::getFloat(timeLeft, 0.0f));
    } else {
        ui::setVisible(bar, false);
    }
}

void PlayMenuController::reviveCountDown() {
    // The bar shows the share of time left: 2 seconds in, (5 - 2) / 5 gives 0.6. The time-out is
    // tested first, so the slider is not handed zero or a negative value.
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
    if (Store::getInt(key::isHidePlayMenu, 0) == 1) return false;
    // The store opened by the more-diamonds dialog, with a revive waiting.
    if (Store::getInt(key::isMoreDialog, 0) == 1) return false;
    // A revive offered, on show, paid or being carried out: its countdown follows at once.
    if (session::reviveStatus() != session::ReviveStatus::None) return false;
    return session::pauseStatus() != session::PauseStatus::Paused &&
           session::resumeStatus() == session::ResumeStatus::Idle;
}

// The argument is not looked at; canPause alone decides. The run learns of the pause through the
// status, while the menu is shown at once.
void PlayMenuController::onApplicationPause(bool) {
    if (!canPause()) return;
    session::setPauseStatus(session::PauseStatus::Requested);
    ShowPauseMenu();
}

std::span<const PlayMenuController::PanelField> PlayMenuController::panels() {
    // Static, because the returned span only points at the array and must stay valid after the
    // call.
    static constexpr PanelField kPanels[] = {
        {&PlayMenuController::playMenu, "playMenu"},     {&PlayMenuController::pauseMenu, "pauseMenu"},
        {&PlayMenuController::reviveMenu, "reviveMenu"}, {&PlayMenuController::storeMenu, "storeMenu"},
        {&PlayMenuController::moreDialog, "moreDialog"}, {&PlayMenuController::exitDialog, "exitDialog"},
    };
    return kPanels;
}

// Both flags are overwritten on every switch, so a caller passes the full new state. A panel that
// is not set is skipped and the others still switch. The extra node is only turned on here, never
// off.
void PlayMenuController::showPanels(bool revive, bool more, platform::Node* shown, platform::Node* extra) {
    isShowReviveMenu = revive;
    isShowMoreDialog = more;
    for (const PanelField& p : panels()) {
        platform::Node* panel = this->*p.node;
        if (ui::need(panel, kName, p.name)) ui::setVisible(panel, panel == shown);
    }
    if (extra) ui::setVisible(extra, true);
    // Silent when the same panel is shown again and when a new scene first shows its play menu, as
    // shownPanel_ is still null then. Going from the pause menu to the exit dialog plays the
    // opening sound; returning to the play menu plays the closing one.
    if (shownPanel_ != shown && (shownPanel_ || shown != playMenu))
        UiSounds::dialog(*node()->engine(), shown != playMenu);
    shownPanel_ = shown;
}

void PlayMenuController::ShowPlayMenu() {
    // From here on a pause is possible again, as far as the death scene is concerned.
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
    // The result can be dropped, since showPanels tests the extra node for null itself.
    ui::need(free1Button, kName, "free1Button");
    showPanels(false, false, storeMenu, free1Button);
    ClientCalls::HideBannerAds();
}

// Leaves reviveStartTime alone: whoever reopens the dialog must set it anew, or the time spent
// elsewhere counts against the limit.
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

// Has to be paired with StopWaiting, which sets the camera's mask to UILayer rather than to
// whatever it was before.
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
    // Set before the credit and the scene change, so a repeated call finds it and returns.
    leaving_ = true;
    Store::setInt(key::isOverGame, 1);
    creditDiamonds(Store::getInt(key::levelCurrency, 0));
    node()->engine()->scenes().loadScene("MenuScene");
}

void PlayMenuController::leaveRun() {
    // Shares its flag with endRun: a time-out after the exit credits nothing, and an exit after
    // the time-out does not take the credit back.
    if (leaving_) return;
    leaving_ = true;
    node()->engine()->scenes().loadScene("MenuScene");
}

bool payRevive(PlayMenuController* controller) {
    if (!chargeRevive()) return false;
    // Showing the play menu also clears isShowReviveMenu, which stops the limit; otherwise a later
    // update could end a run already paid for. Without a controller the run is still told.
    if (controller) controller->ShowPlayMenu();
    session::setReviveStatus(session::ReviveStatus::Paid);
    return true;
}

}  // namespace frontend
