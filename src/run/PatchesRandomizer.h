#pragma once
// The patch stream: keeps the previous, current and next track pieces, 3000 units apart along
// world +x, and the covered distance (the summed curve lengths of the finished patches).
//
// createNewPatch is called by the checkpoint path when the runner reaches the end of the current
// curve: the patches move up by one, a new next patch is borrowed from the PatchManager and
// placed, and the element generator is asked to populate it. The previous patch is handed back
// once the runner is 100 units into the current one.
//
// Sits on "Player"; starts after CheckPointsMain and before ElementsGenerator.
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace run {

class InGameScript;
class ElementsGenerator;
class CheckPointsMain;
class PatchManager;

class PatchesRandomizer : public platform::Script {
public:
    static constexpr int kExecutionOrder = -20;

    PatchesRandomizer();

    // Raw: the pool's pieces and scripts on "Player": they go with the game scene, never during a run.
    platform::Node* patchManager = nullptr;  // set in the scene: the node with the PatchManager
    platform::Node* goPreviousPatch = nullptr;
    platform::Node* goCurrentPatch = nullptr;
    platform::Node* goNextPatch = nullptr;
    float fPatchDistance = 3000.0f;
    platform::Node* tPlayer = nullptr;
    float fPreviousTotalDistance = 0.0f;  // covered distance
    int iCurrentPNum = 1;                 // stream position
    // Raw: scripts on this same node, which go with it.
    InGameScript* hInGameScript = nullptr;
    ElementsGenerator* hElementsGenerator = nullptr;
    CheckPointsMain* hCheckPointsMain = nullptr;
    PatchManager* hPatchManager = nullptr;

    void start() override;
    void update() override;

    float getCoveredDistance() const { return fPreviousTotalDistance; }
    void createNewPatch();
    platform::Node* getCurrentPatch() const { return goCurrentPatch; }
    platform::Node* getNextPatch() const { return goNextPatch; }

private:
    void instantiateStartPatch();
    void instantiateNextPatch();
    platform::Node* borrowPatch();
};

}  // namespace run
