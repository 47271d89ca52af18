/*
 * Lends track pieces at random from a fixed pool and takes them back by name. The two lists run in
 * parallel: a flag in PatchsOccupated changes together with the active state of the node at the
 * same index in Patchs. Both public calls first bring the flags to the pool's length, which keeps
 * the indexing in range.
 */
#include "run/PatchManager.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"

namespace run {

using platform::Node;

void PatchManager::matchOccupationToPool() {
    if (PatchsOccupated.size() == Patchs.size()) return;
    platform::Log::warning("PatchManager: " + std::to_string(PatchsOccupated.size()) + " occupation flags for " +
                           std::to_string(Patchs.size()) + " patches; missing ones count as free");
    // Existing flags keep their values: 3 flags for 5 patches gain two false ones, and surplus
    // flags are cut off.
    PatchsOccupated.resize(Patchs.size(), false);
}

Node* PatchManager::GetPatchRandom() {
    matchOccupationToPool();
    const int count = static_cast<int>(Patchs.size());
    if (count == 0) {
        platform::Log::error("PatchManager: the patch pool is empty");
        return nullptr;
    }
    if (index == -1) {
        // The very first pick: nothing is in use yet.
        index = platform::Random::global().range(0, count);
    } else {
        const int free = GetUnUsedIndex();
        if (free < 0) {
            platform::Log::error("PatchManager: no free patch in a pool of " + std::to_string(count) +
                                 " (three are needed)");
            return nullptr;
        }
        // Stored only after a successful search; a -1 here would make the next call pick without
        // looking at the flags.
        index = free;
    }
    PatchsOccupated[index] = true;
    Node* patch = Patchs[index];
    if (patch) patch->setActive(true);
    return patch;
}

int PatchManager::GetUnUsedIndex() {
    // The rejection draw below would never end on a pool with nothing free.
    if (std::find(PatchsOccupated.begin(), PatchsOccupated.end(), false) == PatchsOccupated.end()) return -1;
    const int count = static_cast<int>(Patchs.size());
    for (;;) {
        // With 3 of 4 patches in use, draws that hit those three are discarded until the free one
        // comes up.
        const int i = platform::Random::global().range(0, count);
        if (!PatchsOccupated[i]) return i;
    }
}

void PatchManager::ReleasePatch(Node* patch) {
    if (!patch) return;
    matchOccupationToPool();
    for (size_t i = 0; i < Patchs.size(); ++i) {
        // The first entry with this name is freed, and an unknown name changes nothing.
        if (Patchs[i] && Patchs[i]->name() == patch->name()) {
            Patchs[i]->setActive(false);
            PatchsOccupated[i] = false;
            return;
        }
    }
}

}  // namespace run
