#pragma once
// Keeps the run's tally (session/RunTally.h) as the run goes: jumps and slides as they begin,
// bars passed over a sliding runner, cars passed beside it that were in its lane on their way
// in, magnets caught (told by the power-ups), the diamonds and the distance as the HUD shows
// them, the longest stretch without a stumble, stumbles and revives. It only looks: nothing of
// the run reads what it counts.
//
// One per engine (engine.system<RunTallyKeeper>(), found by scripts with RunTallyKeeper::of);
// the game scene's builder binds it to the new runner, which starts a new tally.
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/NodeHandle.h"

namespace platform {
class Engine;
class Node;
}  // namespace platform

namespace run {

class ControllerScript;
class InGameScript;
class PowerupsMainController;

class RunTallyKeeper : public platform::EngineSystem {
public:
    explicit RunTallyKeeper(platform::Engine& engine) : engine_(engine) {}
    static RunTallyKeeper* of(const platform::Node* node);

    void bind(platform::Node* player, bool daily = false);
    void stumbled();
    // A timed power-up was caught (one caught again while on counts again).
    void caught(int powerUp);
    void frameUpdate(float dt) override;

private:
    enum class Kind { Bar, Car };
    struct Watched {
        platform::NodeHandle node;
        Kind kind;
        bool ahead = false;
        bool inLaneOnTheWayIn = false;
        bool near = false;
    };
    void watchObstacles();

    platform::Engine& engine_;
    platform::NodeHandle player_;
    // The runner's scripts, found once at bind: on player_, so valid while it is.
    ControllerScript* controller_ = nullptr;
    InGameScript* game_ = nullptr;
    PowerupsMainController* powerups_ = nullptr;
    std::vector<Watched> watched_;
    bool watching_ = false;
    bool wasJumping_ = false, wasRevived_ = false, stumbled_ = false;
};

}  // namespace run
