#pragma once
// The loading scene's scripts: the background load of the game scene with its bar and
// percentage, the alternating tip, and the frame-by-frame animation.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Script.h"

namespace platform {
class Node;
class SceneLoadOperation;
}  // namespace platform

namespace frontend {

class LoadController : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* progressBar = nullptr;
    platform::Node* label = nullptr;
    std::shared_ptr<platform::SceneLoadOperation> async;
    int progress = 0;

    void start() override;
    void update() override;

private:
    platform::Routine loadGame();
};

// One of two tips, the other one than last visit ("ShowTipNum").
class LoadTip : public platform::Script {
public:
    std::vector<std::string> ActivatorTexture;
    void start() override;
};

// The tip's caption: the localized text named like the tip's sprite, so the two never disagree.
class LoadTipCaption : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* caption = nullptr;
    void start() override;
};

class LoadAnimation : public platform::Script {
public:
    bool ActivateWait = false;
    float fireRate = 0.2f;
    int i = 0;
    double nextFire = 0;
    std::vector<std::string> ActivatorTexture{"Laod_Animation_1", "Laod_Animation_2", "Laod_Animation_3",
                                              "Laod_Animation_4", "Laod_Animation_5"};
    void awake() override;
    void update() override;
};

}  // namespace frontend
