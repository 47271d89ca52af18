#pragma once
// What a run shows when something happens to the runner: a sparkle and a pop for each diamond
// caught, pull trails for those the magnet draws, the magnet's aura, dust on landing and while
// sliding, a flash on a stumble, a burst on a crash, the shield's bubble and its break. Particles only: nothing here
// touches the run's rules, its random draws or its timing, so a run plays the same with or without it.
//
// One per engine (engine.system<RunFeedback>(), found by scripts with RunFeedback::of); the game scene's builder binds
// it to the new runner, which defines the effects and puts the slide-dust and aura emitters on it. Unbound, every call
// does nothing. Everything stays small, short-lived and low on the screen or behind the runner, so none of it hides an
// obstacle or the lanes ahead.
#include "platform/core/Math.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/NodeHandle.h"

namespace platform {
class Engine;
class Node;
class ParticleEmitter;
class ParticleSystem;
}  // namespace platform

namespace run {

class ControllerScript;
class InGameScript;
class PowerupsMainController;

class RunFeedback : public platform::EngineSystem {
public:
    explicit RunFeedback(platform::Engine& engine);
    // The one of the node's engine, or null when no game scene has made one (it is never made
    // on the way: a system made in the middle of a frame would change the list being run).
    static RunFeedback* of(const platform::Node* node);

    // The runner of a new game scene (the node "Player", with its controller and power-ups).
    void bind(platform::Node* player);

    void diamondCaught(const platform::Vector3& at);
    // One frame of a trail behind a diamond the magnet is drawing in.
    void diamondPulled(const platform::Vector3& at);
    void landed();
    void stumbled();
    void crashed();
    // The shield took a hit and breaks: its shards and a pale flash.
    void shieldBroke();

    // Switches the slide dust and the aura with the runner's state.
    void frameUpdate(float dt) override;

private:
    platform::Vector3 feet() const;
    // A flash that covers the view for a moment, carried by the camera.
    void flash(int effect);

    platform::Engine& engine_;
    platform::ParticleSystem& particles_;
    platform::NodeHandle player_;
    platform::ParticleEmitter* slideDust_ = nullptr;  // components of player_: valid while it is
    platform::ParticleEmitter* aura_ = nullptr;
    platform::ParticleEmitter* auraSparks_ = nullptr;
    platform::ParticleEmitter* bubble_ = nullptr;  // the shield's, while it holds
    // The runner's scripts, found once at bind (on player_ too: valid while it is).
    ControllerScript* controller_ = nullptr;
    InGameScript* game_ = nullptr;
    PowerupsMainController* powerups_ = nullptr;
    int runner_ = -1;  // carrier ids
    int camera_ = -1;
    int sparkle_ = -1, pop_ = -1, trail_ = -1, dust_ = -1, stumbleFlash_ = -1, crashFlash_ = -1, debris_ = -1;
    int shards_ = -1, shieldFlash_ = -1;
};

}  // namespace run
