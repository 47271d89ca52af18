#include "game/MenuPilot.h"

#include <string>

#include "game/AutoPlayer.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/UiSystem.h"
#include "run/InGameScript.h"

namespace game {
namespace {

bool shown(platform::Engine& engine, const char* path) {
    platform::Node* n = engine.find(path);
    return n && n->activeInHierarchy();
}

// The panel on show, by the node names the scene builders give; empty when none the pilot
// answers.
const char* visiblePanel(platform::Engine& engine) {
    static const char* const kPanels[] = {
        "UI Root/TestPurchase", "UI Root/Settings", "UI Root/OverMenu", "UI Root/StoreMenu",
        "UI Root/MainMenu",     "HUD/TestPurchase", "HUD/ReviveMenu",   "HUD/MoreDialog",
        "HUD/StoreMenu",        "HUD/ExitDialog",   "HUD/PauseMenu",
    };
    for (const char* p : kPanels)
        if (shown(engine, p)) return p;
    return "";
}

}  // namespace

bool MenuPilot::click(platform::Engine& engine, platform::InputState& state, const char* path) {
    auto* ui = engine.findSystem<platform::UiSystem>();
    auto at = ui ? ui->clickPoint(path) : std::nullopt;
    if (!at) return false;
    state.pressPointer(*at);
    releasePending_ = true;
    releaseAt_ = *at;
    ++clicks_;
    panel_.clear();  // whatever shows next is looked at afresh
    return true;
}

void MenuPilot::sceneChanged(platform::Engine& engine, const std::string& from) {
    auto& store = engine.store();
    if (from == "GameScene") {
        runs_.push_back(engine.time().time - sceneStart_);
        platform::Log::info("run " + std::to_string(runs_.size()) + " ended after " +
                            std::to_string(static_cast<int>(runs_.back())) + " s, score " +
                            std::to_string(store.getInt("levelScore", 0)) + ", balance " +
                            std::to_string(store.getInt("DiamondCount", 0)));
    }
    if (scene_ == "GameScene") paidThisRun_ = 0;
    sceneStart_ = engine.time().time;
    panel_.clear();
}

void MenuPilot::poll(platform::Engine& engine, platform::InputState& state) {
    if (inner_) inner_->poll(engine, state);
    if (releasePending_) {
        state.releasePointer(releaseAt_);
        releasePending_ = false;
        return;
    }
    const std::string& scene = engine.scenes().activeSceneName();
    if (scene != scene_) {
        std::string from = scene_;
        scene_ = scene;
        sceneChanged(engine, from);
    }
    if (scene == "GameScene") {
        platform::Node* player = engine.find("Player");
        auto* session = player ? player->getComponent<run::InGameScript>() : nullptr;
        const bool alive = session && !session->isEnergyZero();
        if (alive_ && !alive) platform::Log::info("autoplay: hit; " + AutoPlayer::describe(engine));
        alive_ = alive;
    }
    const double now = engine.time().time;
    const std::string panel = visiblePanel(engine);
    if (panel != panel_) {
        panel_ = panel;
        panelSince_ = now;
    }
    if (panel.empty()) return;
    // A person takes a moment to read a panel; so does the pilot, and screenshots show it.
    const double looked = now - panelSince_;
    auto& store = engine.store();
    if (panel == "UI Root/MainMenu") {
        if (looked > 1.0) click(engine, state, "UI Root/MainMenu/StartButton");
    } else if (panel == "UI Root/OverMenu") {
        if (looked > 2.0) click(engine, state, "UI Root/OverMenu/AgainButton");
    } else if (panel == "UI Root/StoreMenu") {
        if (looked > 1.0) click(engine, state, "UI Root/StoreMenu/BackButton");
    } else if (panel == "UI Root/Settings") {
        if (looked > 0.5) click(engine, state, "UI Root/Settings/Board/CloseButton");
    } else if (panel == "UI Root/TestPurchase" || panel == "HUD/TestPurchase") {
        if (looked > 0.5) click(engine, state, (panel + "/Board/CancelButton").c_str());
    } else if (panel == "HUD/ReviveMenu") {
        if (looked < 1.0) return;
        const int price = store.getInt("NeedDiamondNum", 0);
        const bool affordable =
            price > 0 &&
            static_cast<long long>(store.getInt("DiamondCount", 0)) + store.getInt("levelCurrency", 0) >= price;
        if (affordable && paidThisRun_ < revivesPerRun) {
            if (click(engine, state, "HUD/ReviveMenu/Board/SaveButton")) {
                ++paidThisRun_;
                ++revivesPaid_;
            }
        } else if (runs_.size() % 2 == 0) {
            // Every other game skips; the rest leave the dialog to its time limit.
            click(engine, state, "HUD/ReviveMenu/Board/SkipButton");
        }
    } else if (panel == "HUD/MoreDialog") {
        if (looked > 1.0) click(engine, state, "HUD/MoreDialog/Board/SkipButton");
    } else if (panel == "HUD/StoreMenu") {
        if (looked > 1.0) click(engine, state, "HUD/StoreMenu/BackButton");
    } else if (panel == "HUD/ExitDialog") {
        if (looked > 0.5) click(engine, state, "HUD/ExitDialog/Board/NoButton");
    } else if (panel == "HUD/PauseMenu") {
        if (looked > 0.5) click(engine, state, "HUD/PauseMenu/Board/ResumeButton");
    }
}

}  // namespace game
