/*
 * Turns taps in the menu scene into store keys and panel changes on MenuController. isMainToStore
 * and isOverToStore carry the origin of a store visit to BackEvent, which returns there and clears
 * the key. The sound and music switches just write their keys; MusicController polls the music
 * one.
 */
#include "frontend/MenuButtons.h"

#include "frontend/ClientCalls.h"
#include "frontend/FrontUi.h"
#include "frontend/Language.h"
#include "frontend/MenuController.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"

namespace frontend {

using platform::Store;

namespace {
// On a null result the callers skip the panel change, but keys they have already written stay set.
MenuController* menu(platform::Node* root, const char* script) {
    if (!ui::need(root, script, "menuRoot")) return nullptr;
    auto* c = root->getComponent<MenuController>();
    if (!c) platform::Log::error(std::string(script) + ": menuRoot has no MenuController");
    return c;
}

// An unset key counts as 0, so the first tap stores 1; any value other than 1 also becomes 1.
void flip(const char* key) { Store::setInt(key, Store::getInt(key, 0) != 1 ? 1 : 0); }
}  // namespace

void StartEvent::onClick() {
    // Reset here rather than at the end of a run, because the results menu still reads the last
    // score and diamonds.
    Store::setInt("levelScore", 0);
    Store::setInt("levelCurrency", 0);
    Store::setInt("SaveCount", 0);
    node()->engine()->scenes().loadScene("LoadScene");
}

void RankEvent::onClick() { ClientCalls::ShowLeaderboard("1"); }

void SettingEvent::start() {
    if (ui::need(settingLayer, "SettingEvent", "settingLayer")) ui::setVisible(settingLayer, false);
}

void SettingEvent::onClick() {
    if (ui::need(settingLayer, "SettingEvent", "settingLayer"))
        ui::setVisible(settingLayer, !ui::visible(settingLayer));
}

// onClick inverts the stored value without looking at the toggle, so the two have to be aligned at
// the start.
void SoundEvent::start() { ui::setToggle(node(), Store::getInt("isSoundPause", 0) == 1); }
void SoundEvent::onClick() { flip("isSoundPause"); }

void MusicEvent::start() { ui::setToggle(node(), Store::getInt("isMusicPause", 0) == 1); }
void MusicEvent::onClick() { flip("isMusicPause"); }

void MainToStoreEvent::onClick() {
    Store::setInt("isMainToStore", 1);
    if (auto* c = menu(menuRoot, "MainToStoreEvent")) c->ShowStoreMenu();
}

void OverToStoreEvent::onClick() {
    Store::setInt("isOverToStore", 1);
    if (auto* c = menu(menuRoot, "OverToStoreEvent")) c->ShowStoreMenu();
}

void StoreEvent::onClick() {
    if (auto* c = menu(menuRoot, "StoreEvent")) c->ShowStoreMenu();
    platform::Log::info("---->>> show store");
}

void BackEvent::onClick() {
    auto* c = menu(menuRoot, "BackEvent");
    // The origins are tested one after the other; if both were set, the main menu would be shown
    // last and win.
    if (Store::getInt("isOverToStore", 0) == 1) {
        if (c) c->ShowOverMenu();
        Store::setInt("isOverToStore", 0);
    }
    if (Store::getInt("isMainToStore", 0) == 1) {
        if (c) c->ShowMainMenu();
        Store::setInt("isMainToStore", 0);
    }
}

void BackToMainEvent::onClick() {
    if (auto* c = menu(menuRoot, "BackToMainEvent")) c->ShowMainMenu();
}

void LanguageEvent::onClick() { switchLanguage(*node()->engine()); }

}  // namespace frontend
