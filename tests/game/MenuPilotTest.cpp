#include <gtest/gtest.h>

#include "game/MenuPilot.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace {

using platform::Node;

// A main menu whose start button loads the same scene again: every load brings new nodes under
// the same paths, so a pilot that kept the old ones would see no menu after the first click.
TEST(MenuPilot, HoldsThePanelsAndLooksThemUpAgainOnlyWhenASceneLoads) {
    platform::Engine engine;
    engine.input().screenWidth = 1080;
    engine.input().screenHeight = 1920;
    int clicks = 0;
    engine.scenes().registerScene("MenuScene", [&clicks](platform::Engine& e) {
        Node* root = e.createNode("UI Root");
        root->addComponent<platform::UiCanvas>();
        Node* menu = root->createChild("MainMenu");
        menu->addComponent<platform::UiRect>()->fill();
        Node* start = menu->createChild("StartButton");
        start->addComponent<platform::UiRect>()->place({0.5f, 0.5f}, {300, 100});
        start->addComponent<platform::Button>()->onClick.add([&e, &clicks] {
            ++clicks;
            e.scenes().loadScene("MenuScene");
        });
    });
    game::MenuPilot pilot;
    engine.setInputSource(&pilot);
    engine.scenes().loadSceneNow("MenuScene");
    for (int frame = 0; frame < 60 * 20 && clicks < 3; ++frame) engine.runFrame(1.0 / 60.0);
    ASSERT_EQ(clicks, 3) << "the pilot lost the menu after a load";
    // Half a second more: the new menu is found, but not yet pressed (the pilot reads it first).
    for (int frame = 0; frame < 30; ++frame) engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(pilot.clicks(), 3);
    // One lookup per load (the first and three more), however many frames ran.
    EXPECT_EQ(pilot.lookups(), 4);
}

}  // namespace
