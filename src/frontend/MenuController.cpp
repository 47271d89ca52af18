/*
 * Shows one of three menu panels at a time and sets its decorations moving. Each Show method
 * switches the panels, fades the new one in, restarts the endless tweens on its widgets and then
 * makes its ad calls. The tweens run relative to the widget's current pose, so decorate has to put
 * a widget back at rest before they are started again. The waiting pair lies outside this scheme:
 * it changes the camera's event mask and an overlay, and leaves the panels alone.
 */
#include "frontend/MenuController.h"

#include "frontend/ClientCalls.h"
#include "frontend/FrontUi.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "platform/tween/Tween.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

using platform::Ease;
using platform::LoopType;
using platform::Store;
using platform::Tween;
using platform::TweenParams;

namespace {
constexpr const char* kName = "MenuController";

TweenParams bySpeed(float speed, Ease ease, LoopType loop) {
    TweenParams p;
    p.speed = speed;
    p.ease = ease;
    p.loop = loop;
    return p;
}

TweenParams byTime(float seconds, Ease ease, LoopType loop) {
    TweenParams p;
    p.time = seconds;
    p.ease = ease;
    p.loop = loop;
    return p;
}

// One full turn about z every 15 s.
void spin(platform::Node* n) { Tween::rotateBy(n, {0, 0, -1}, byTime(15, Ease::Linear, LoopType::Loop)); }

// Swings between the current scale and that scale times factor, leaving z alone; a factor below 1
// shrinks first.
void pulse(platform::Node* n, float factor, float speed) {
    Tween::scaleBy(n, {factor, factor, 1}, bySpeed(speed, Ease::OutQuad, LoopType::PingPong));
}
}  // namespace

void MenuController::start() {
    platform::Time::setTargetFrameRate(60);
    // The origin flags live in the store and could outlast the scene that set them, so BackEvent
    // must not find old ones.
    Store::setInt(key::isMainToStore, 0);
    Store::setInt(key::isOverToStore, 0);
    if (Store::getInt(key::isOverGame, 0) == 1) {
        ShowOverMenu();
        // Cleared once used, so the next start of this scene opens on the main menu unless another
        // run ends.
        Store::setInt(key::isOverGame, 0);
    } else {
        ShowMainMenu();
    }
}

// The first call for a node records its pose as the rest; later calls stop its tweens and restore
// that pose. Without this, a button caught at scale 1.1 would next pulse towards 1.32 instead of
// 1.2, and drift further with each visit. The first call must therefore come before any tween has
// moved the node.
void MenuController::decorate(platform::Node* n) {
    if (!n) return;
    Rest* rest = nullptr;
    for (Rest& r : rests_)
        if (r.node == n) rest = &r;
    if (!rest) {
        rests_.push_back({n, n->localEulerAngles(), n->localScale()});
        return;
    }
    // Stopped first, since a tween still running would write over the restored pose.
    Tween::stopAll(n);
    n->setLocalEulerAngles(rest->euler);
    n->setLocalScale(rest->scale);
}

void MenuController::showPanel(platform::Node* shown) {
    const struct {
        platform::Node* node;
        const char* field;
    } panels[] = {{mainMenu, "mainMenu"}, {storeMenu, "storeMenu"}, {overMenu, "overMenu"}};
    // A missing panel is logged and skipped, and the others still switch.
    for (const auto& p : panels)
        if (ui::need(p.node, kName, p.field)) ui::setVisible(p.node, p.node == shown);
}

void MenuController::ShowMainMenu() {
    showPanel(mainMenu);
    // A plain test is enough here because showPanel has already logged a missing panel.
    if (mainMenu) {
        ui::setPanelAlpha(mainMenu, 0.3f);
        ui::fadePanel(mainMenu, 1.0f, 0.5f);
    }
    if (ui::need(startButton, kName, "startButton")) {
        // Must precede both tweens, because from the second visit on it stops everything running
        // on the node.
        decorate(startButton);
        // Rotation is counted in turns, so -0.07 is a swing of about 25 degrees, back and forth.
        Tween::rotateBy(startButton, {0, 0, -0.07f}, bySpeed(20, Ease::Linear, LoopType::PingPong));
        pulse(startButton, 1.2f, 0.2f);
    }
    if (ui::need(titleBG, kName, "titleBG")) {
        decorate(titleBG);
        spin(titleBG);
    }
    ClientCalls::HideBannerAds();
}

void MenuController::ShowOverMenu() {
    showPanel(overMenu);
    if (overMenu) {
        ui::setPanelAlpha(overMenu, 0.3f);
        ui::fadePanel(overMenu, 1.0f, 0.5f);
    }
    if (ui::need(scoreBoard, kName, "scoreBoard")) {
        decorate(scoreBoard);
        pulse(scoreBoard, 1.15f, 0.04f);
    }
    if (ui::need(scoreBG, kName, "scoreBG")) {
        decorate(scoreBG);
        spin(scoreBG);
    }
    // These calls run at every showing of the panel, which includes coming back from the store
    // through BackEvent.
    ClientCalls::HideBannerAds();
    ClientCalls::ShowInterAds();
    ClientCalls::SetVaild();
}

void MenuController::ShowStoreMenu() {
    showPanel(storeMenu);
    // Shown again at each opening, in case it was hidden since the last one.
    if (ui::need(freeButton, kName, "freeButton")) ui::setVisible(freeButton, true);
    if (storeMenu) {
        ui::setPanelAlpha(storeMenu, 0.3f);
        ui::fadePanel(storeMenu, 1.0f, 0.5f);
    }
    if (ui::need(storeBoard, kName, "storeBoard")) {
        decorate(storeBoard);
        pulse(storeBoard, 0.9f, 10);
    }
    if (ui::need(storeBG, kName, "storeBG")) {
        decorate(storeBG);
        spin(storeBG);
    }
    ClientCalls::HideBannerAds();
}

void MenuController::ShowWaiting() {
    // Swapping the mask moves the camera's input from the menu's layer to the waiting layer until
    // StopWaiting puts UILayer back.
    if (ui::need(menuCamera, kName, "menuCamera")) ui::setEventMask(menuCamera, WaitingLayer);
    if (ui::need(waitingGO, kName, "waitingGO")) ui::setVisible(waitingGO, true);
}

void MenuController::StopWaiting() {
    if (ui::need(menuCamera, kName, "menuCamera")) ui::setEventMask(menuCamera, UILayer);
    // Checked apart from the camera, so the overlay still goes away when the camera is not set.
    if (ui::need(waitingGO, kName, "waitingGO")) ui::setVisible(waitingGO, false);
}

}  // namespace frontend
