#pragma once
// The menu scene's controller: the main menu, the results menu after a run and the store, one
// at a time, each fading in with its looping decorations.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace frontend {

class MenuController : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* mainMenu = nullptr;
    platform::Node* storeMenu = nullptr;
    platform::Node* overMenu = nullptr;
    platform::Node* startButton = nullptr;
    platform::Node* freeButton = nullptr;
    platform::Node* titleBG = nullptr;
    platform::Node* scoreBoard = nullptr;
    platform::Node* scoreBG = nullptr;
    platform::Node* storeBoard = nullptr;
    platform::Node* storeBG = nullptr;
    uint32_t UILayer = 1;
    uint32_t WaitingLayer = 0;
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* waitingGO = nullptr;
    platform::Node* menuCamera = nullptr;

    void start() override;

    void ShowMainMenu();
    void ShowOverMenu();
    void ShowStoreMenu();
    void ShowWaiting();
    void StopWaiting();

private:
    // Showing a panel again restarts its decorations from their rest pose, so they never stack.
    void decorate(platform::Node* node);
    void showPanel(platform::Node* shown);
    struct Rest {
        platform::Node* node;
        platform::Vector3 euler;
        platform::Vector3 scale;
    };
    std::vector<Rest> rests_;
};

}  // namespace frontend
