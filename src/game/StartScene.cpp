// The start-up scene: the first scene of the game. It carries the boot script, which hands
// over to the first scene that exists of the menu and the game scene.
#include "game/Scenes.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace game {
namespace {

class Boot : public platform::Script {
public:
    void start() override {
        platform::Log::info("Runaway started");
        auto& scenes = node()->engine()->scenes();
        for (const char* next : {"MenuScene", "GameScene"}) {
            if (scenes.hasScene(next)) {
                platform::Log::info(std::string("Loading ") + next);
                scenes.loadScene(next);
                return;
            }
        }
        platform::Log::info("No menu or game scene yet; staying in the start-up scene");
    }
};

}  // namespace

void buildStartScene(platform::Engine& engine) {
    platform::Node* boot = engine.createNode("Boot");
    boot->addComponent<Boot>();
}

}  // namespace game
