#pragma once
// The in-run HUD's label scripts, the resume countdown image and the record banner.
#include <string>
#include <vector>

#include "platform/scene/NodeHandle.h"
#include "platform/scene/Script.h"
#include "platform/tween/Tween.h"

namespace frontend {

// The revive dialog's price: 100 × 2^"SaveCount", published as "NeedDiamondNum".
class SaveDiamondLabel : public platform::Script {
public:
    void update() override { refresh(); }
    // Also called by the HUD when it shows the label's dialog: a script's first update comes a
    // frame after its node shows, and the price must be there on the dialog's first frame.
    void refresh();
};

// The more-diamonds dialog's way on: Revive once the balance and the run's diamonds cover the
// price (after a video, say), the store while they do not; the focus follows to the one shown.
class ReviveOffer : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* reviveButton = nullptr;
    platform::Node* storeButton = nullptr;
    void update() override { refresh(); }
    void refresh();
};

// The running score ("levelScore").
class ScoreDistanceLabel : public platform::Script {
public:
    void update() override;
};

// The run's diamonds ("levelCurrency"); the icon beside it bumps at each one caught.
class ScoreDiamondLabel : public platform::Script {
public:
    void start() override;
    void update() override;

private:
    int shown_ = 0;
    platform::NodeHandle box_;
    platform::TweenHandle bump_;
};

// The numbered countdown image: entry k of CountDownTexture shows the number k + 1.
class ResumeCountDownEvent : public platform::Script {
public:
    std::vector<std::string> CountDownTexture;
    int resumeCountDownTime = 3;
    void update() override;
};

// The record banner: drops in once per scene when the running score first beats both the best
// distance and 150, then rises out again.
class NewRecordEvent : public platform::Script {
public:
    // Heights of the banner's two rests in the UI's world, where the screen's centre is 0 and its
    // top edge 1: shown near the top, and out of sight above the screen.
    static constexpr float kShownY = 0.85f;
    static constexpr float kHiddenY = 1.3f;

    bool isPlayEvent = false;
    // Puts the banner at its hidden rest.
    void start() override;
    void update() override;
    void resetPostion();
    void resetPlayEvent() { isPlayEvent = false; }

private:
    void hide();
};

}  // namespace frontend
