/*
 * Runs a text script of timed clicks as the engine's input and checks that a click on a node path
 * works the button there. The resolver turns the path into a point through UiSystem, and the press
 * then takes the usual way through the hit test.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/ui/Button.h"

using namespace platform;

TEST(UiScriptedClick, ClickPathPressesAndReleasesAtTheWidgetsCentreThroughTheHitTest) {
    uitest::UiFixture f;
    Node* dialog = f.node("Dialog", {0.5f, 0.5f}, {800, 800});
    Node* ok = f.node("Ok Button", {0.8f, 0.2f}, {200, 100}, dialog);
    auto* button = ok->addComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    std::string error;
    auto input = ScriptedInput::parse("0.05 click Canvas/Dialog/Ok Button\n0.2 click Canvas/Nowhere\n", error);
    ASSERT_TRUE(input) << error;
    EXPECT_EQ(input->events()[0].path, "Canvas/Dialog/Ok Button");
    input->setClickResolver([&](std::string_view path) { return f.ui().clickPoint(path); });
    f.engine.setInputSource(&*input);
    CaptureLogSink log;
    bool sawHeld = false;
    // Twenty frames are a third of a second, past the last event at 0.2 s; `sawHeld` latches a
    // press that lasts for part of them.
    for (int i = 0; i < 20; ++i) {
        f.frame();
        sawHeld = sawHeld || button->pressed();
        EXPECT_FALSE(Input::pointerDown() || Input::pointerHeld() || Input::pointerUp()) << "frame " << i;
    }
    EXPECT_TRUE(sawHeld);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.contains("ScriptedInput: click: no visible widget at 'Canvas/Nowhere'"));
    std::string bad;
    EXPECT_FALSE(ScriptedInput::parse("1 click\n", bad));
    EXPECT_EQ(bad, "1: click needs a node path");
}
