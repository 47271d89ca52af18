// The start-up scene: the first scene of the game. Its "Client" node carries the client and its
// five modules (with the constants and the analytics manager); the client starts them and hands
// over to the menu scene, or to the game scene while the build has no menu.
#include "client/AnalyticsMgr.h"
#include "client/Client.h"
#include "client/Defines.h"
#include "client/ModAds.h"
#include "client/ModAnalytics.h"
#include "client/ModConfig.h"
#include "client/ModLeaderboard.h"
#include "client/ModNative.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace game {

void buildStartScene(platform::Engine& engine) {
    platform::Log::info("Runaway started");
    platform::Node* node = engine.createNode("Client");
    // The modules are found by the client when it wakes; it must wake first of all.
    node->addComponent<GameClient::Defines>();
    node->addComponent<GameClient::ModConfig>();
    node->addComponent<GameClient::ModNative>();
    node->addComponent<GameClient::ModAnalytics>();
    node->addComponent<GameClient::ModLeaderboard>();
    node->addComponent<GameClient::ModAds>();
    node->addComponent<GameClient::AnalyticsMgr>();
    auto* client = node->addComponent<GameClient::Client>();
    client->executionOrder = -1000;
    client->fallbackScene = kGameScene;
}

}  // namespace game
