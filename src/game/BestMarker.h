#pragma once
// The best-distance marker: a gold arch across the road at the distance of the best run, with
// "Best" over it, standing where the track is while that distance lies on the two pieces that
// are placed; passing it plays the record sound, once a run. A run without a best has none.
#include "platform/core/Math.h"
#include "platform/scene/NodeHandle.h"
#include "platform/scene/Script.h"

namespace platform {
class AudioSource;
class Engine;
class Node;
}  // namespace platform

namespace game {

class BestMarker : public platform::Script {
public:
    platform::Node* arch = nullptr;
    platform::Node* label = nullptr;  // a HUD label, kept over the arch's top
    platform::AudioSource* sound = nullptr;

    void start() override;
    void lateUpdate() override;
    // World units along the track (12 to the score unit); 0 for none.
    float distance() const { return distance_; }
    bool passed() const { return passed_; }

private:
    float distance_ = 0;
    bool passed_ = false;
    platform::Vector3 placedAt_{1e30f, 0, 1e30f};
    float groundY_ = 0;
    // Found once: a search of the scene by name walks every pooled node.
    platform::NodeHandle player_;
    platform::NodeHandle camera_;
};

// The marker's nodes in the game scene, under "BestMarker", and its label on `hud`.
void buildBestMarker(platform::Engine& engine, platform::Node* hud);

}  // namespace game
