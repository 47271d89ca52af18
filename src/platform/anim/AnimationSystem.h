#pragma once
// Advances every clip player of an engine once per frame, after the scripts' update, with the
// scaled frame time: engine.system<AnimationSystem>(). Players register themselves when they
// are attached to a node and leave when it is destroyed.
#include <vector>

#include "platform/scene/Engine.h"

namespace platform {

class ClipPlayer;

class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine);
    void frameUpdate(float dt) override;

    void add(ClipPlayer* player);
    void remove(ClipPlayer* player);
    size_t playerCount() const;

    // Off, the players' clips advance, fade, end and queue as ever (what scripts read of them
    // stays the same), but update writes no pose to the nodes: for a run where nothing draws the
    // skeletons and nothing else reads their joints (a headless run that traces no node).
    // ClipPlayer::sample still writes. On by default.
    void setPosing(bool on) { posing_ = on; }
    bool posing() const { return posing_; }

private:
    std::vector<ClipPlayer*> players_;  // null where one left during an update
    bool posing_ = true;
    bool updating_ = false;
    bool removed_ = false;
};

}  // namespace platform
