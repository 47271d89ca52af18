#include "game/Scenes.h"

#include "platform/app/Engine.h"

namespace game {

void buildStartScene(platform::Engine& engine);

void registerScenes(platform::Engine& engine) {
    engine.scenes().registerScene(kStartScene, buildStartScene);
}

}  // namespace game
