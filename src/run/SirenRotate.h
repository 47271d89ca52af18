#pragma once
// Spins the node it sits on about its own vertical axis, easing from standstill toward
// 8 degrees per fixed step; it keeps spinning while the run is frozen.
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace run {

class SirenRotate : public platform::Script {
public:
    // Raw: set by the scene's builder; goes with the scene.
    platform::Node* tBackgroundRotation = nullptr;
    float fBackgroundRotateValue = 0;

    void start() override;
    void fixedUpdate() override;
};

}  // namespace run
