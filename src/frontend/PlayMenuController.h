#pragma once
// The in-run HUD's controller: it holds every panel of the game scene's UI and shows exactly one
// at a time, follows the run through the status keys (countdown, death scene, revive offer,
// power-up bar) and runs the revive dialog's 5-second limit. It never calls the run scripts.
#include <cstdint>
#include <span>

#include "platform/scene/Script.h"

namespace platform {
class Node;
class StoreKey;
}  // namespace platform

namespace frontend {

class PlayMenuController : public platform::Script {
public:
    static constexpr double kReviveSeconds = 5.0;

    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* playMenu = nullptr;
    platform::Node* pauseMenu = nullptr;
    platform::Node* reviveMenu = nullptr;
    platform::Node* storeMenu = nullptr;
    platform::Node* free1Button = nullptr;
    platform::Node* moreDialog = nullptr;
    platform::Node* exitDialog = nullptr;
    platform::Node* magnetProgress = nullptr;
    // The shield's and double diamonds' timers beside the magnet's (absent in a classic HUD).
    platform::Node* shieldProgress = nullptr;
    platform::Node* doubleProgress = nullptr;
    platform::Node* reviveProgress = nullptr;
    platform::Node* free2Button = nullptr;
    platform::Node* countDownSprite = nullptr;
    bool isShowReviveMenu = false;
    bool isShowMoreDialog = false;
    // Engine seconds since start; kept in double so that hours of play keep the limit exact.
    double reviveStartTime = 0;
    uint32_t UILayer = 1;
    uint32_t WaitingLayer = 0;
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* waitingGO = nullptr;
    platform::Node* menuCamera = nullptr;

    // The panels of which exactly one is on show: each field with its name (for the log). The
    // one list of them, for the controller and whoever checks it.
    struct PanelField {
        platform::Node* PlayMenuController::*node;
        const char* name;
    };
    static std::span<const PanelField> panels();

    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    // Whether a pause may be asked for now: a run that runs. Never from the hit until the revive
    // dialog (a dead runner cannot be paused), in the revive dialog, the more-diamonds dialog or
    // the store it opened, from a paid revive through its countdown, nor in any countdown.
    bool canPause() const;

    void ShowPlayMenu();
    void ShowPauseMenu();
    void ShowExitDialog();
    void ShowStoreMenu();
    void ShowReviveMenu();
    void ShowMoreDialog();
    void reviveCountDown();
    void ShowWaiting();
    void StopWaiting();

    // The end of a run that credits its diamonds (revive time-out, skip, a revive that stays
    // unaffordable): "isOverGame" = 1, the run's diamonds onto the balance, then "MenuScene".
    // Only the first call of a scene does it, so a second trigger in the same frame (a click and
    // the time-out) cannot credit the diamonds twice.
    void endRun();
    // Leaves for the main menu without crediting anything (the exit dialog).
    void leaveRun();
    bool leaving() const { return leaving_; }

private:
    // A power-up's bar, shown with its time left while the kind is in effect.
    void showTimer(platform::Node* bar, const platform::StoreKey& active, const platform::StoreKey& timeLeft);
    void showPanels(bool revive, bool more, platform::Node* shown, platform::Node* extra);
    bool leaving_ = false;
    bool dying_ = false;                    // the death scene has begun; a paid revive or a new scene ends it
    platform::Node* shownPanel_ = nullptr;  // the panel last shown, for the dialogs' sounds
};

// Pays the next revive from the balance first and the run's diamonds for the rest; false (and
// nothing written) when both together are short. On success also counts the revive, shows the
// play menu and tells the run ("iReviveStatus" = 4).
bool payRevive(PlayMenuController* controller);

}  // namespace frontend
