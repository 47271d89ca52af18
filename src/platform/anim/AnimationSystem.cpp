/*
 * Steps the registered players by index once per frame, so that a player may join or leave while
 * another is being updated: a joiner goes past the bound taken at the start, and a leaver's slot
 * is set to null and closed up after the pass.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/ClipPlayer.h"

namespace platform {

AnimationSystem::AnimationSystem(Engine& /*engine*/) {}

void AnimationSystem::add(ClipPlayer* player) {
    if (std::find(players_.begin(), players_.end(), player) == players_.end()) players_.push_back(player);
}

void AnimationSystem::remove(ClipPlayer* player) {
    auto it = std::find(players_.begin(), players_.end(), player);
    if (it == players_.end()) return;
    // Erasing here would shift the later players down one slot, and the running loop would skip
    // one.
    if (updating_) {
        *it = nullptr;
        removed_ = true;
    } else {
        players_.erase(it);
    }
}

size_t AnimationSystem::playerCount() const {
    return static_cast<size_t>(std::count_if(players_.begin(), players_.end(), [](auto* p) { return p != nullptr; }));
}

void AnimationSystem::frameUpdate(float dt) {
    updating_ = true;
    // Players added during the pass wait for the next frame.
    for (size_t i = 0, n = players_.size(); i < n; ++i) {
        ClipPlayer* p = players_[i];
        if (!p) continue;
        if (p->isActiveAndEnabled())
            p->update(dt);
        else
            p->prepare();  // so that its first frame of play allocates nothing
    }
    updating_ = false;
    if (removed_) {
        players_.erase(std::remove(players_.begin(), players_.end(), nullptr), players_.end());
        removed_ = false;
    }
}

}  // namespace platform
