/*
 * Polls the stored iReviveStatus while the game scene is active. Once it is set, the run is
 * logged, its stored counters are cleared and the scene is loaded again.
 */
#include "game/RunEnd.h"

#include <string>

#include "game/AutoPlayer.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "run/InGameScript.h"

namespace game {

bool RunEnd::afterFrame(platform::Engine& engine) {
    if (engine.scenes().activeSceneName() != kGameScene) return false;
    auto& store = engine.store();
    double now = engine.time().time;
    if (autoplay_) {
        platform::Node* player = engine.find("Player");
        auto* session = player ? player->getComponent<run::InGameScript>() : nullptr;
        bool alive = session && !session->isEnergyZero();
        // alive_ is the previous frame's answer, so a hit is logged once, on the change.
        if (alive_ && !alive) platform::Log::info("autoplay: hit; " + AutoPlayer::describe(engine));
        alive_ = alive;
    }
    if (store.getInt("iReviveStatus", 0) == 0) {
        offeredAt_ = -1;
        return false;
    }
    // -1 means no offer is out. An offer first seen at 62.0 lets a person's run restart from 67.0
    // on.
    if (offeredAt_ < 0) offeredAt_ = now;
    if (!autoplay_ && now - offeredAt_ < 5.0) return false;

    runs_.push_back(now - runStart_);
    platform::Log::info("run " + std::to_string(runs_.size()) + " ended after " + std::to_string(runs_.back()) +
                        " s, score " + std::to_string(store.getInt("levelScore", 0)));
    // Must precede the clearing of levelCurrency: 120 held and 15 collected make 135.
    if (!autoplay_) store.setInt("DiamondCount", store.getInt("DiamondCount", 0) + store.getInt("levelCurrency", 0));
    // As the menu's start button does, between frames so that no script writes in between.
    store.setInt("iReviveStatus", 0);
    store.setInt("levelScore", 0);
    store.setInt("levelCurrency", 0);
    store.setInt("SaveCount", 0);
    engine.scenes().loadSceneNow(kGameScene);
    runStart_ = engine.time().time;
    offeredAt_ = -1;
    alive_ = true;
    return true;
}

}  // namespace game
