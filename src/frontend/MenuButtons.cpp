/*
 * Handles the menu scene's buttons, mostly by writing store keys and asking the MenuController on
 * menuRoot to show a panel. The store panel can be reached from several places, so the button that
 * opens it may first leave an origin flag, which BackEvent uses to return and then clears. The
 * sound and music switches share one scheme: start shows the stored value and a click flips it.
 */
#include "frontend/MenuButtons.h"

#include "frontend/ClientCalls.h"
#include "frontend/FrontUi.h"
#include "frontend/Language.h"
#include "frontend/MenuController.h"
#include "frontend/UiSounds.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

using platform::Store;

namespace {
// Gives null, after logging, both for an unset root and for a root without the controller;
// handlers then skip the panel change but keep their store writes.
MenuController* menu(platform::Node* root, const char* script) {
    if (!ui::need(root, script, "menuRoot")) return nullptr;
    auto* c = root->getComponent<MenuController>();
    if (!c) platform::Log::error(std::string(script) + ": menuRoot has no MenuController");
    return c;
}

// Only 1 turns into 0; a missing key or any other value becomes 1.
void flip(const platform::StoreKey& k) { Store::setInt(k, Store::getInt(k, 0) != 1 ? 1 : 0); }
}  // namespace

void StartEvent::onClick() {
    // Cleared before the load so the new run starts from zero. With SaveCount back at 0, the first
    // revive costs the base price of 100 again.
    Store::setInt(key::levelScore, 0);
    Store::setInt(key::levelCurrency, 0);
    Store::setInt(key::SaveCount, 0);
    node()->engine()->scenes().loadScene("LoadScene");
}

void RankEvent::onClick() { ClientCalls::ShowLeaderboard("1"); }

// Hides the panel whatever state the scene was built in, so the first click opens it.
void SettingEvent::start() {
    if (ui::need(settingLayer, "SettingEvent", "settingLayer")) ui::setVisible(settingLayer, false);
}

void SettingEvent::onClick() {
    if (!ui::need(settingLayer, "SettingEvent", "settingLayer")) return;
    ui::setVisible(settingLayer, !ui::visible(settingLayer));
    // Visibility is read again after the change, so the sound gets the panel's new state.
    UiSounds::dialog(*node()->engine(), ui::visible(settingLayer));
}

void SoundEvent::start() { ui::setToggle(node(), Store::getInt(key::isSoundPause, 0) == 1); }
// The click flips the stored value and does not read the toggle widget; start is what brings the
// two into line.
void SoundEvent::onClick() { flip(key::isSoundPause); }

void MusicEvent::start() { ui::setToggle(node(), Store::getInt(key::isMusicPause, 0) == 1); }
void MusicEvent::onClick() { flip(key::isMusicPause); }

void MainToStoreEvent::onClick() {
    // The flag is written even when no controller is found, and BackEvent is what clears it.
    Store::setInt(key::isMainToStore, 1);
    if (auto* c = menu(menuRoot, "MainToStoreEvent")) c->ShowStoreMenu();
}

void OverToStoreEvent::onClick() {
    Store::setInt(key::isOverToStore, 1);
    if (auto* c = menu(menuRoot, "OverToStoreEvent")) c->ShowStoreMenu();
}

void StoreEvent::onClick() {
    if (auto* c = menu(menuRoot, "StoreEvent")) c->ShowStoreMenu();
    platform::Log::info("---->>> show store");
}

void BackEvent::onClick() {
    auto* c = menu(menuRoot, "BackEvent");
    // The flags are tested one after the other, not as alternatives: with both set, the main menu
    // is shown last and stays. Each is cleared even without a controller, and with neither set the
    // click changes nothing.
    if (Store::getInt(key::isOverToStore, 0) == 1) {
        if (c) c->ShowOverMenu();
        Store::setInt(key::isOverToStore, 0);
    }
    if (Store::getInt(key::isMainToStore, 0) == 1) {
        if (c) c->ShowMainMenu();
        Store::setInt(key::isMainToStore, 0);
    }
}

void BackToMainEvent::onClick() {
    if (auto* c = menu(menuRoot, "BackToMainEvent")) c->ShowMainMenu();
}

void LanguageEvent::onClick() { switchLanguage(*node()->engine()); }

}  // namespace frontend
