/*
 * Button handlers turn a record file, a clipboard code or today's date into a request held by the
 * engine's RunRecords, and then load a scene to start the run. The request has to be in place
 * before the load, so each handler ends with loadScene. Buttons tied to a file show themselves
 * only if it exists when they start, and read it afresh on each press. The banner works the other
 * way: it polls the runner and RunRecords every frame and changes its two texts.
 */
#include "game/ReplayMenu.h"

#include <cstdio>
#include <filesystem>

#include "frontend/FrontUi.h"
#include "game/RunRecords.h"
#include "game/Scenes.h"
#include "game/UiBuild.h"
#include "platform/app/Window.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "run/ControllerScript.h"
#include "session/StatusKeys.h"

namespace game {

using platform::Node;
namespace c = uib::colors;
namespace l = uib::looks;

namespace {

// The speed in score units (12 world units) a second, and whether the replay runs doubled.
class ReplayBanner : public platform::Script {
public:
    Node* speed = nullptr;
    Node* faster = nullptr;
    void update() override {
        // Looked up again each frame, so no pointer to the player is kept across a scene change.
        // With no records or no runner, both texts stay as they were.
        auto* records = RunRecords::of(*node()->engine());
        Node* player = node()->engine()->find("Player");
        auto* runner = player ? player->getComponent<run::ControllerScript>() : nullptr;
        if (!records || !runner) return;
        // Adding 0.5 before the cast rounds to the nearest tenth: a walk speed of 100 gives 83.8,
        // cut to 83 and shown as "8.3 /s". Whole tenths also make the test below exact, so the
        // text is set only when its digits change.
        const int tenths = static_cast<int>(runner->fCurrentWalkSpeed / 12.0f * 10.0f + 0.5f);
        if (tenths != shown_) {
            shown_ = tenths;
            char text[32];
            std::snprintf(text, sizeof text, "%d.%d /s", tenths / 10, tenths % 10);
            frontend::ui::setText(speed, text);
        }
        const bool doubled = records->doubleSpeed();
        if (doubled != doubled_) {
            doubled_ = doubled;
            // The text names the speed not in use now: "x1" while the replay runs doubled.
            frontend::ui::setText(faster, doubled ? "x1" : "x2");
        }
    }

private:
    int shown_ = -1;
    // An int, not a bool: -1 equals neither false nor true, so the first update with a runner
    // always writes the text.
    int doubled_ = -1;
};

}  // namespace

void WatchReplayEvent::start() {
    auto* records = RunRecords::of(*node()->engine());
    std::error_code ec;
    // The file name must be set before this runs. With the error code passed, a failed look at the
    // disk counts as no file instead of throwing.
    frontend::ui::setVisible(node(), records && std::filesystem::exists(records->folder() / file, ec));
}

void WatchReplayEvent::onClick() {
    auto* records = RunRecords::of(*node()->engine());
    if (!records) return;
    std::string error;
    // The file may have gone or changed since start(), so it is read before any request is made; a
    // failure leaves RunRecords untouched and takes the button away.
    auto record = readRecordFile(records->folder() / file, error);
    if (!record) {
        platform::Log::error("Run records: " + error + "; nothing to watch");
        frontend::ui::setVisible(node(), false);
        return;
    }
    records->setReturnToMenu(true);
    // The record is moved out here and must not be used afterwards.
    records->playNext(std::move(*record));
    node()->engine()->scenes().loadScene(kGameScene);
}

void CopyCodeEvent::start() {
    auto* records = RunRecords::of(*node()->engine());
    std::error_code ec;
    frontend::ui::setVisible(node(), records && std::filesystem::exists(records->folder() / file, ec));
}

void CopyCodeEvent::onClick() {
    auto* records = RunRecords::of(*node()->engine());
    if (!records) return;
    std::string error;
    auto record = readRecordFile(records->folder() / file, error);
    if (!record) {
        platform::Log::error("Run records: " + error + "; no code to copy");
        return;
    }
    const std::string code = shareCode(*record);
    // Without a clipboard the whole code goes to the log, where it can still be copied by hand.
    if (platform::Window::setClipboardText(code))
        platform::Log::info("Run records: the run's code (" + std::to_string(code.size()) +
                            " characters) is on the clipboard");
    else
        platform::Log::warning("Run records: no clipboard here; the run's code is " + code);
}

void PlayCodeEvent::onClick() {
    auto* records = RunRecords::of(*node()->engine());
    if (!records) return;
    std::string error;
    // Clipboard text can be anything, so it is decoded first; text that is no code ends in a
    // warning and the menu stays.
    auto record = fromShareCode(platform::Window::clipboardText(), error);
    if (!record) {
        platform::Log::warning("Run records: the clipboard holds no run to play: " + error);
        return;
    }
    records->setReturnToMenu(true);
    records->playNext(std::move(*record));
    node()->engine()->scenes().loadScene(kGameScene);
}

void DailyRunEvent::onClick() {
    if (auto* records = RunRecords::of(*node()->engine())) records->startDailyNext(utcToday());
    // As the start button does.
    platform::Store::setInt(session::key::levelScore, 0);
    platform::Store::setInt(session::key::levelCurrency, 0);
    platform::Store::setInt(session::key::SaveCount, 0);
    node()->engine()->scenes().loadScene(kLoadScene);
}

void buildReplayBanner(platform::Engine& engine) {
    Node* root = uib::canvas(engine, "ReplayBanner", 50);
    Node* bar = uib::sprite(root, "Bar", l::kPanel, {0.5f, 1}, {1000, 150}, {0, -370}, true, {1, 1, 1, 0.92f});
    Node* title = uib::label(bar, "Title", "replay_banner", 72, c::kGold, {0, 0.5f}, {300, 130}, {175, 2});
    title->getComponent<platform::Label>()->setEffect(platform::TextEffect::Outline, c::kInk, 5);
    uib::label(bar, "SpeedCaption", "replay_speed", 44, c::kInk, {0.5f, 0.5f}, {200, 60}, {-40, 28});
    Node* speed = uib::label(bar, "Speed", "", 50, c::kInk, {0.5f, 0.5f}, {220, 70}, {-40, -30});
    // Buttons drawn as sprites, not widgets that take presses: the widgets see the record's
    // input, and a recorded touch there must reach the run as it did. The window's own presses
    // are hit-tested against these rects by the replay's input.
    Node* faster = uib::sprite(bar, kReplayFasterButton, l::kButtonBlue, {1, 0.5f}, {150, 120}, {-330, 0}, true);
    Node* fasterLabel = uib::label(faster, "Label", "", 60, c::kWhite, {0.5f, 0.5f}, {140, 110}, {0, 2});
    Node* leave = uib::sprite(bar, kReplayLeaveButton, l::kButtonRed, {1, 0.5f}, {220, 120}, {-120, 0}, true);
    uib::label(leave, "Label", "replay_leave", 48, c::kWhite, {0.5f, 0.5f}, {210, 110}, {0, 2});
    // Added last, once both labels exist: update() writes through these pointers without checking
    // them, so they must be set before the first frame.
    auto* script = root->addComponent<ReplayBanner>();
    script->speed = speed;
    script->faster = fasterLabel;
}

}  // namespace game
