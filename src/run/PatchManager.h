#pragma once
// The pool of track pieces: every patch of the game exists once in the scene, inactive, and is
// lent out by GetPatchRandom and handed back by ReleasePatch. A patch in use is active.
#include <vector>

#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace run {

class PatchManager : public platform::Script {
public:
    // Raw: the pool of the game scene, never freed during a run.
    std::vector<platform::Node*> Patchs;  // the pool, set in the scene; distinct names
    std::vector<bool> PatchsOccupated;    // same length as Patchs; true while in use
    int index = -1;                       // pool index of the last pick; -1 before the first

    // Picks a free patch at random (the very first pick ignores occupation), marks and
    // activates it. Null, logged, when the pool is empty or has no free patch.
    platform::Node* GetPatchRandom();
    // Deactivates and frees the pool entry with the same name as `patch`.
    void ReleasePatch(platform::Node* patch);

private:
    int GetUnUsedIndex();
    void matchOccupationToPool();
};

}  // namespace run
