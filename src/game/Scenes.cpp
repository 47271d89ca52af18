/*
 * Ties each scene name to its builder function in the engine's scene manager, and gives the game
 * scene a list of preload steps as well.
 */
#include "game/Scenes.h"

#include "game/GameContent.h"
#include "platform/scene/Engine.h"

namespace game {

void buildStartScene(platform::Engine& engine);
void buildGameScene(platform::Engine& engine);
void buildUiSampleScene(platform::Engine& engine);
void buildMenuScene(platform::Engine& engine);
void buildLoadScene(platform::Engine& engine);

void registerScenes(platform::Engine& engine) {
    engine.scenes().registerScene(kStartScene, buildStartScene);
    engine.scenes().registerScene(kUiSampleScene, buildUiSampleScene);
    engine.scenes().registerScene(kMenuScene, buildMenuScene);
    engine.scenes().registerScene(kLoadScene, buildLoadScene);
    std::vector<platform::SceneManager::Step> preload;
    // Each step captures `file` by value, because the loop's reference has ended by the time
    // registerScene receives the list.
    for (const auto& file : GameContent::allFiles()) preload.push_back([file] { GameContent::preload(file); });
    engine.scenes().registerScene(kGameScene, buildGameScene, std::move(preload));
}

}  // namespace game
