#pragma once
// The ghost of today's best daily attempt: a translucent runner where that attempt's runner was
// at the same frame of its run, playing the same clips (run, jump, slide, a fall at its end).
// It has no collider and nothing looks at it: it never touches or collects anything.
#include <cstdint>

#include "platform/scene/Script.h"

namespace platform {
class ClipPlayer;
class Engine;
class Node;
}  // namespace platform

namespace game {

class GhostRunner : public platform::Script {
public:
    platform::Node* body = nullptr;
    platform::ClipPlayer* clips = nullptr;
    void start() override;
    void lateUpdate() override;

private:
    int pose_ = -1;
};

// Under "Ghost", when today's best daily attempt has a path; nothing otherwise.
void buildGhost(platform::Engine& engine);

}  // namespace game
