/*
 * Answers menu panels with pointer presses, on top of what the inner input source does. A poll
 * runs that source first, then either finishes the press begun in the poll before or goes on to
 * note a scene change, renew the node handles after a load and look for the first panel of the
 * rule table on show. Once that panel has been up for its wait, its button is pressed; the revive
 * dialog has a rule of its own, steered by the finished runs and paid revives counted on the way.
 */
#include "game/MenuPilot.h"

#include <string>

#include "frontend/Economy.h"
#include "game/AutoPlayer.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/UiSystem.h"
#include "run/InGameScript.h"
#include "session/StatusKeys.h"

namespace game {
namespace {

// What the pilot does on each panel, by the node names the scene builders give: the button it
// presses once the panel has been on show for `wait` seconds. The revive dialog has its own rule.
struct PanelRule {
    const char* panel;
    const char* button;
    double wait;
};

// Must stay the index of the HUD/ReviveMenu row below: that row's button is null and may not reach
// the plain click in answer().
constexpr int kRevive = 6;
// The order is the priority: when several panels are active the lowest index wins, so a
// TestPurchase dialog is answered before the StoreMenu under it.
constexpr PanelRule kRules[MenuPilot::kPanelCount] = {
    {"UI Root/TestPurchase", "UI Root/TestPurchase/Board/CancelButton", 0.5},
    {"UI Root/Settings", "UI Root/Settings/Board/CloseButton", 0.5},
    {"UI Root/OverMenu", "UI Root/OverMenu/AgainButton", 2.0},
    {"UI Root/StoreMenu", "UI Root/StoreMenu/BackButton", 1.0},
    {"UI Root/MainMenu", "UI Root/MainMenu/StartButton", 1.0},
    {"HUD/TestPurchase", "HUD/TestPurchase/Board/CancelButton", 0.5},
    {"HUD/ReviveMenu", nullptr, 1.0},
    {"HUD/MoreDialog", "HUD/MoreDialog/Board/SkipButton", 1.0},
    {"HUD/StoreMenu", "HUD/StoreMenu/BackButton", 1.0},
    {"HUD/ExitDialog", "HUD/ExitDialog/Board/NoButton", 0.5},
    {"HUD/PauseMenu", "HUD/PauseMenu/Board/ResumeButton", 0.5},
};

}  // namespace

// When the UI gives no point for the path nothing changes, so the next poll tries again. After a
// press the panel's wait starts over, which keeps a panel that stays up from being pressed again
// at once.
bool MenuPilot::click(platform::Engine& engine, platform::InputState& state, const char* path) {
    auto* ui = engine.findSystem<platform::UiSystem>();
    auto at = ui ? ui->clickPoint(path) : std::nullopt;
    if (!at) return false;
    state.pressPointer(*at);
    releasePending_ = true;
    releaseAt_ = *at;
    ++clicks_;
    panel_ = -1;  // whatever shows next is looked at afresh
    return true;
}

// Runs after scene_ has taken the new name: `from` is the scene left, scene_ the one entered. The
// run's length must be taken before sceneStart_ moves on.
void MenuPilot::sceneChanged(platform::Engine& engine, const std::string& from) {
    auto& store = engine.store();
    if (from == "GameScene") {
        runs_.push_back(engine.time().time - sceneStart_);
        platform::Log::info("run " + std::to_string(runs_.size()) + " ended after " +
                            std::to_string(static_cast<int>(runs_.back())) + " s, score " +
                            std::to_string(store.getInt(session::key::levelScore, 0)) + ", balance " +
                            std::to_string(store.getInt(session::key::DiamondCount, 0)));
    }
    if (scene_ == "GameScene") paidThisRun_ = 0;
    sceneStart_ = engine.time().time;
    panel_ = -1;
}

void MenuPilot::lookUp(platform::Engine& engine) {
    ++lookups_;
    heldOnce_ = true;
    sceneLoads_ = engine.scenes().loadCount();
    platform::Node* player = engine.find("Player");
    player_ = platform::NodeHandle(player);
    session_ = player ? player->getComponent<run::InGameScript>() : nullptr;
    for (size_t i = 0; i < kPanelCount; ++i) panels_[i] = platform::NodeHandle(engine.find(kRules[i].panel));
}

int MenuPilot::visiblePanel() const {
    for (size_t i = 0; i < kPanelCount; ++i)
        if (platform::Node* n = panels_[i].get(); n && n->activeInHierarchy()) return static_cast<int>(i);
    return -1;
}

void MenuPilot::poll(platform::Engine& engine, platform::InputState& state) {
    if (inner_) inner_->poll(engine, state);
    // The release takes a poll of its own and no panel is judged in it, so this pilot never
    // presses and releases within one poll.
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
    // heldOnce_ forces the lookup on the first poll, when the load count could still equal the
    // initial sceneLoads_.
    if (!heldOnce_ || engine.scenes().loadCount() != sceneLoads_) lookUp(engine);
    if (scene == "GameScene") {
        // The script lives as long as its node; the handle says whether that is still so.
        const run::InGameScript* session = player_ ? session_ : nullptr;
        const bool alive = session && !session->isEnergyZero();
        if (alive_ && !alive) platform::Log::info("autoplay: hit; " + AutoPlayer::describe(engine));
        alive_ = alive;
    }
    const double now = engine.time().time;
    const int panel = visiblePanel();
    if (panel != panel_) {
        panel_ = panel;
        panelSince_ = now;
    }
    if (panel < 0) return;
    // A person takes a moment to read a panel; so does the pilot, and screenshots show it.
    answer(engine, state, panel, now - panelSince_);
}

void MenuPilot::answer(platform::Engine& engine, platform::InputState& state, int panel, double looked) {
    if (panel != kRevive) {
        if (looked > kRules[panel].wait) click(engine, state, kRules[panel].button);
        return;
    }
    if (looked < kRules[panel].wait) return;
    auto& store = engine.store();
    const int price = frontend::nextRevivePrice();
    // The sum is made in long long so that two large ints cannot overflow. With 30 stored and 25
    // from the level, a price of 50 is affordable.
    const bool affordable = static_cast<long long>(store.getInt(session::key::DiamondCount, 0)) +
                                store.getInt(session::key::levelCurrency, 0) >=
                            price;
    // A revive counts only when its press landed. Otherwise runs_ decides: it holds finished runs,
    // so the first game (0) presses skip and the second (1) lets the dialog run out.
    if (affordable && paidThisRun_ < revivesPerRun) {
        if (click(engine, state, "HUD/ReviveMenu/Board/SaveButton")) {
            ++paidThisRun_;
            ++revivesPaid_;
        }
    } else if (runs_.size() % 2 == 0) {
        // Every other game skips; the rest leave the dialog to its time limit.
        click(engine, state, "HUD/ReviveMenu/Board/SkipButton");
    }
}

}  // namespace game
