#pragma once
// One pooled diamond or power-up on the track. Every frame while it waits it checks its
// squared distance to the runner: close enough, it is collected, flies into the runner (or,
// under the magnet, to a point ahead of and above it) while shrinking, and is hidden. Items the
// runner passed are hidden once they are far behind. A collected diamond, once hidden, rests
// (its script disabled) until placed again. The element generator resets the instance with
// initPowerupScript each time it places it.
#include "platform/core/Math.h"
#include "platform/scene/Script.h"
#include "run/PowerupsMainController.h"

namespace platform {
class Node;
class MeshRenderer;
}  // namespace platform

namespace run {

class InGameScript;
class ControllerScript;

class PowerupScript : public platform::Script {
public:
    PowerupScript() = default;
    PowerupScript(PowerUps type, int freq) : powerupType(type), frequency(freq) {}

    PowerUps powerupType = PowerUps::Currency;
    int frequency = 0;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    platform::Node* tPlayer = nullptr;
    // 0 waiting on the track, 1 collected.
    int PUState = 0;
    float StartTime = 0;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    InGameScript* hInGameScript = nullptr;
    PowerupsMainController* hPowerupsMainController = nullptr;
    ControllerScript* hControllerScript = nullptr;
    bool bDestroyWhenFarFlag = false;
    platform::Vector3 v3DistanceVector;
    // A squared distance, despite the name: caught when the squared distance to the runner is below it.
    float fCatchRadius = 200;
    platform::Vector3 v3CurrencyLerpPosition;

    void start() override;
    void update() override;

    void initPowerupScript();

private:
    void toggleMeshRender(bool bState);
    void findRenderers();
    bool frozen() const;
    bool magnetActive() const;
    void hide();
    // The renderers toggleMeshRender switches, found on first use.
    platform::MeshRenderer* renderers_[2] = {nullptr, nullptr};
    bool renderersFound_ = false;
};

}  // namespace run
