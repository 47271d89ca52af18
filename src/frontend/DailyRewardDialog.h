#pragma once
// The daily reward's dialog on the main menu: shown when the menu comes up and today's reward is
// due, with the streak's seven days and today's marked; its button claims.
#include <array>

#include "frontend/ButtonScript.h"
#include "platform/scene/Script.h"

namespace frontend {

class DailyRewardDialog : public platform::Script {
public:
    // Only a person at the window is offered it: the bot, input scripts and replays go past.
    static bool allowed;
    // Raw: widgets of this scene, set by its builder; they go with it.
    std::array<platform::Node*, 7> days{};  // a box per day: a "Day" label and an "Amount" label
    platform::Node* claimButton = nullptr;
    void start() override;
    // Shows the dialog if today's reward is due (the menu's start; tests call it for another day).
    void offer(int today);
    void claim();

private:
    int today_ = 0;
};

// The dialog's button.
class DailyRewardClaimEvent : public ButtonScript {
public:
    DailyRewardDialog* dialog = nullptr;  // raw: a script of this scene
    void onClick() override {
        if (dialog) dialog->claim();
    }
};

}  // namespace frontend
