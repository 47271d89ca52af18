#pragma once
// The real scenes of the front end, headless, driven the way a person drives them: clicks on
// buttons by node path (a press and a release at the centre of the button's rect, through the
// toolkit's hit-testing, as the input script's `click PATH` does), keys, the application's
// background notifications, and the store written where a test sets up a situation.
// 60 frames per second, fixed step 0.02 s.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "frontend/ClientCalls.h"
#include "frontend/FrontUi.h"
#include "frontend/PlayMenuController.h"
#include "game/GameEngine.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/nativebridge/JavaBridge.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/UiSystem.h"
#include "run/InGameScript.h"
#include "run/PowerupsMainController.h"
#include "session/StatusKeys.h"

namespace fronttest {

// One action per frame: a click is a press in one frame and the release in the next.
class Hands : public platform::InputSource {
public:
    struct Action {
        enum Kind { Click, Key, Background, Foreground } kind;
        std::string path;
        platform::Key key = platform::Key::Unknown;
    };
    std::deque<Action> queue;
    std::string missed;  // the last click path that had nothing to press

    void poll(platform::Engine& engine, platform::InputState& state) override {
        if (releaseAt_) {
            state.releasePointer(*releaseAt_);
            releaseAt_.reset();
            return;
        }
        if (queue.empty()) return;
        Action a = queue.front();
        queue.pop_front();
        switch (a.kind) {
            case Action::Click: {
                auto at = engine.system<platform::UiSystem>().clickPoint(a.path);
                if (!at) {
                    missed = a.path;
                    return;
                }
                state.pressPointer(*at);
                releaseAt_ = *at;
                break;
            }
            case Action::Key:
                state.pressKey(a.key);
                state.releaseKey(a.key);
                break;
            case Action::Background: engine.sendApplicationPause(true); break;
            case Action::Foreground: engine.sendApplicationPause(false); break;
        }
    }

private:
    std::optional<platform::Vector2> releaseAt_;
};

class FrontSceneFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        engine.random().setSeed(7);
        engine.input().screenWidth = 540;
        engine.input().screenHeight = 960;
        engine.setInputSource(&hands);
        game::registerScenes(engine);
        frontend::ClientCalls::clearMade();
    }
    void TearDown() override {
        if (desktopPlugin_) platform::JavaBridge::install(nullptr);
        platform::Log::setConsoleEnabled(true);
    }
    // The game's start-up with the desktop's plug-in, as the executable starts it: its ads and
    // leaderboard show on an overlay of their own. Runs until the main menu shows.
    void startWithDesktopPlugin() {
        game::installPlugin("desktop", engine);
        desktopPlugin_ = true;
        ASSERT_TRUE(engine.scenes().loadSceneNow("StartScene"));
        ASSERT_TRUE(runUntil([&] { return shown("UI Root/MainMenu"); }, 2.0));
        frame();
    }

    // Builds a scene now and runs its first frame, so its panels are laid out.
    void load(const char* scene) {
        ASSERT_TRUE(engine.scenes().loadSceneNow(scene));
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    void runFor(double seconds) { frame(static_cast<int>(std::lround(seconds / kFrame))); }
    bool runUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0, n = static_cast<int>(maxSeconds / kFrame); i < n; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    // Clicks the button at `path`: its press and release frames. False when it was not on show.
    bool click(const std::string& path) {
        hands.missed.clear();
        hands.queue.push_back({Hands::Action::Click, path});
        frame(2);
        return hands.missed != path;
    }
    void press(platform::Key k) {
        hands.queue.push_back({Hands::Action::Key, {}, k});
        frame();
    }
    void background() {
        hands.queue.push_back({Hands::Action::Background, {}});
        frame();
        hands.queue.push_back({Hands::Action::Foreground, {}});
        frame();
    }

    platform::Node* node(const std::string& path) const { return engine.find(path); }
    bool shown(const std::string& path) const {
        platform::Node* n = node(path);
        return n && n->activeInHierarchy();
    }
    std::string text(const std::string& path) const { return std::string(frontend::ui::text(node(path))); }
    float slider(const std::string& path) const { return frontend::ui::sliderValue(node(path)); }
    int key(const char* name, int fallback = 0) const { return platform::Store::getInt(name, fallback); }
    int key(const platform::StoreKey& k, int fallback = 0) const { return platform::Store::getInt(k, fallback); }
    void set(const char* name, int value) { platform::Store::setInt(name, value); }
    void set(const platform::StoreKey& k, int value) { platform::Store::setInt(k, value); }
    std::string scene() { return engine.scenes().activeSceneName(); }
    // The "ui" object of the trace.
    std::string uiTrace() {
        std::string out;
        engine.findSystem<platform::UiSystem>()->appendTrace(out);
        return out;
    }

    // --- the game scene ---
    run::InGameScript* session() const {
        platform::Node* p = engine.find("Player");
        return p ? p->getComponent<run::InGameScript>() : nullptr;
    }
    // The run's first countdown: frozen until it completes.
    void launch() {
        ASSERT_TRUE(runUntil([&] { return session() && !session()->isGamePaused(); }, 4.0));
    }
    // A fatal hit, then the death scene, until the HUD shows the revive dialog.
    void dieAndWaitForRevive() {
        ASSERT_NE(session(), nullptr);
        session()->collidedWithObstacle();
        ASSERT_TRUE(runUntil([&] { return shown("HUD/ReviveMenu"); }, 5.0)) << uiTrace();
        frame();  // the dialog's scripts start in the frame after it shows
    }
    // The diamonds collected in this run (the run publishes them as "levelCurrency" every frame).
    void setRunDiamonds(int n) {
        engine.find("Player")->getComponent<run::PowerupsMainController>()->setCurrencyUnits(n);
        frame();
    }
    frontend::PlayMenuController* hud() const {
        platform::Node* n = engine.find("HUD");
        return n ? n->getComponent<frontend::PlayMenuController>() : nullptr;
    }
    // Takes every pooled element off the track, so a run goes on without a hit.
    void clearTrack() {
        platform::Node* group = engine.find("PFHandlesGroup");
        for (size_t i = 0; group && i < group->childCount(); ++i) group->child(i)->setActive(false);
    }

    platform::Engine engine;
    Hands hands;

private:
    bool desktopPlugin_ = false;
};

}  // namespace fronttest
