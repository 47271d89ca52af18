#pragma once
// Pit falls, on "Player": the runner's position step reports that the ground is gone under a
// runner on the ground (and 5 units to the side); from then on the runner counts as falling
// and, every frame the run is not frozen, its energy drains by energy ÷ 10 + frame time × 100
// (whole units), which ends the run in about a third of a second.
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace run {

class InGameScript;
class ControllerScript;

class PitsMainController : public platform::Script {
public:
    // Raw: this node and its scripts, which go with it.
    platform::Node* tPlayer = nullptr;
    bool bPitFallingStart = false;
    InGameScript* hInGameScript = nullptr;
    ControllerScript* hControllerScript = nullptr;

    void start() override;
    void update() override;

    // A pit fall begins: the runner falls through everything and its forward motion stops.
    void setPitValues();
    bool isFallingInPit() const { return bPitFallingStart; }
    // Ends a pit fall. For a revive that puts the runner back on solid track; without it the
    // revived runner still counts as falling and the drain ends the run again at once.
    void resetPitValues() { bPitFallingStart = false; }

    // The drain of one frame for an energy read just before: the whole part of
    // energy ÷ 10 + frameTime × 100.
    static int drainFor(int iEnergy, float fFrameTime);
};

}  // namespace run
