#pragma once
// The menu scene's labels, the new-record badge, the spinning decoration and the menu music.
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace frontend {

// The balance ("DiamondCount"), every frame.
class DiamondLabel : public platform::Script {
public:
    void update() override { refresh(); }
    void refresh();
};

// The best distance on the main menu ("longestRun", which the results may just have raised);
// On the main menu's panel: `row` is hidden until there is one, `value` shows it.
class BestDistanceLabel : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* row = nullptr;
    platform::Node* value = nullptr;
    void update() override;

private:
    int shown_ = -1;
};

// The last run's distance, once.
class OverDistanceLabel : public platform::Script {
public:
    void start() override;
};

// The last run's diamonds, once.
class OverDianmondLabel : public platform::Script {
public:
    void start() override;
};

// The best distance on the results menu: stores a new record, shows the badge and reports the
// best to the leaderboard.
class ScoreLongestRunLabel : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* newRecord = nullptr;
    platform::Node* menuRoot = nullptr;  // not used
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* newRecordBG = nullptr;
    void start() override;
};

// The new-record badge: its background ornament shows and spins once the badge has landed.
class NewRecord : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* newRecordBG = nullptr;
    void start() override;
    void OnShowNewRecordBG();
};

enum class AxisnType { x = 0, y = 1, z = 2 };

// Turns its node by animationSpeed degrees per frame about one world axis.
class RotationAnimation : public platform::Script {
public:
    float animationSpeed = 1.0f;
    AxisnType axisnType = AxisnType::z;
    void update() override;
};

// The menu music: plays from the start, muted while "isMusicPause" is 1.
class MusicController : public platform::Script {
public:
    void start() override;
    void update() override;
};

}  // namespace frontend
