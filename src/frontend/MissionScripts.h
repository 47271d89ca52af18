#pragma once
// The missions on screen: the run's tracker with its toast, and the lists of the three active
// missions with their progress bars (pause menu, results, the main menu's missions panel).
#include <array>
#include <string>

#include "frontend/Missions.h"
#include "platform/core/Math.h"
#include "platform/scene/Script.h"

namespace platform {
class UiRect;
}

namespace frontend {

// On the HUD: takes the run's tally into the missions every frame and shows a toast for a
// while when one is done. Nothing on the path of a frame allocates, a completion included.
class MissionTracker : public platform::Script {
public:
    static constexpr float kToastSeconds = 2.5f;
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* toast = nullptr;   // shown while a completion is fresh
    platform::Node* reward = nullptr;  // the diamonds it paid (a number label)
    void start() override;
    // Late: the run's tally is counted after the frame's scripts (the score among them).
    void lateUpdate() override;
    // What the run has counted is written and paid when it ends (the revive offer, leaving the
    // scene) or when the app goes to the background or quits.
    void onDestroy() override { missions_.flush(); }
    void onApplicationPause(bool paused) override {
        if (paused) missions_.flush();
    }
    void onApplicationQuit() override { missions_.flush(); }
    const Missions& missions() const { return missions_; }

private:
    static constexpr float kAway = 4000;  // reference units above its place
    void showToast(bool on);
    Missions missions_;
    float toastLeft_ = 0;
    int priming_ = 0;
    platform::UiRect* rect_ = nullptr;  // while the toast waits out of sight
    platform::Vector2 placed_[2];
    bool offered_ = false;       // the revive offer was seen (the run's end)
    unsigned classicRun_ = ~0u;  // the tally serial of a run started in classic mode
};

// One row of a mission list.
struct MissionRow {
    platform::Node* root = nullptr;
    platform::Node* text = nullptr;
    platform::Node* bar = nullptr;
    platform::Node* count = nullptr;   // "3/10"
    platform::Node* reward = nullptr;  // diamonds it pays
};

// The three active missions. Texts are made anew only when a slot's mission changes (or the
// language does), so a shown list costs nothing per frame.
class MissionList : public platform::Script {
public:
    std::array<MissionRow, Missions::kSlots> rows{};
    // In a run: the HUD's tracker, whose counts are ahead of the stored ones. Raw: a script of this scene.
    const MissionTracker* live = nullptr;
    void start() override;
    void update() override;

private:
    std::array<Mission, Missions::kSlots> shown_{};
    std::string language_;
    bool labelled_ = false;
};

}  // namespace frontend
