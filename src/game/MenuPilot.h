#pragma once
// The bot's hands on the menus: with --autoplay it plays whole games, clicking through the
// main menu, the revive dialog (a paid revive when the diamonds allow, once per run), the
// results and back to a new run, with the same presses a person's pointer makes (a press and a
// release on the button's rect, through the widget toolkit's hit-testing). The run itself is
// left to the inner source (the player bot).
//
// It polls every frame, so it holds handles to the runner and the panels it answers and looks
// them up again only when a scene has been loaded.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/scene/NodeHandle.h"

namespace run {
class InGameScript;
}

namespace game {

class MenuPilot : public platform::InputSource {
public:
    explicit MenuPilot(platform::InputSource* inner = nullptr) : inner_(inner) {}
    void poll(platform::Engine& engine, platform::InputState& state) override;

    // Seconds of game time that each finished run lasted (from its scene's start to leaving it).
    const std::vector<double>& runs() const { return runs_; }
    int clicks() const { return clicks_; }
    int revivesPaid() const { return revivesPaid_; }
    // Paid revives the pilot asks for in one run, when the diamonds allow.
    int revivesPerRun = 1;
    // Scene lookups done so far (each looks up the runner and every panel once).
    int lookups() const { return lookups_; }

    // The panels the pilot answers, in the order it looks at them.
    static constexpr size_t kPanelCount = 11;

private:
    // Presses the button at `path` now and releases it next frame; false when it cannot be seen.
    bool click(platform::Engine& engine, platform::InputState& state, const char* path);
    void sceneChanged(platform::Engine& engine, const std::string& from);
    // Takes hold of the runner and the panels of the scene now loaded.
    void lookUp(platform::Engine& engine);
    // The first panel on show, or -1.
    int visiblePanel() const;
    void answer(platform::Engine& engine, platform::InputState& state, int panel, double looked);

    platform::InputSource* inner_;
    std::string scene_;
    uint64_t sceneLoads_ = 0;
    bool heldOnce_ = false;
    platform::NodeHandle player_;
    run::InGameScript* session_ = nullptr;  // on player_, valid while it reads a node
    std::array<platform::NodeHandle, kPanelCount> panels_;
    double sceneStart_ = 0;
    int panel_ = -1;         // the panel the pilot last saw
    double panelSince_ = 0;  // when it first saw it
    bool releasePending_ = false;
    platform::Vector2 releaseAt_;
    bool alive_ = false;
    int paidThisRun_ = 0;
    int clicks_ = 0;
    int revivesPaid_ = 0;
    int lookups_ = 0;
    std::vector<double> runs_;
};

}  // namespace game
