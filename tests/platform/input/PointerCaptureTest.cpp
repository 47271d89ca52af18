/*
 * Checks how a press can be taken away from the game. The test drives the engine's raw InputState
 * and compares it with the static Input facade that game code reads. Capture hides buttons from
 * the facade only and lasts through the frame of the release; the next beginFrame ends it.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

using namespace platform;

TEST(PointerCapture, ACapturedPressIsHiddenFromTheFacadeUntilTheFrameAfterItsRelease) {
    Engine engine;
    InputState& s = engine.input();
    int owner = 0, other = 0;
    EXPECT_FALSE(s.capturePointer(&owner)) << "nothing to take without a press";
    s.beginFrame();
    s.pressPointer({10, 20});
    EXPECT_TRUE(Input::pointerDown());
    ASSERT_TRUE(s.capturePointer(&owner));
    EXPECT_FALSE(s.capturePointer(&other)) << "one owner per press";
    EXPECT_FALSE(Input::pointerDown() || Input::pointerHeld());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{10, 20})) << "the position stays visible";
    s.beginFrame();
    EXPECT_FALSE(Input::pointerHeld());
    // The raw state still shows the held button, so the owner can follow its own press.
    EXPECT_TRUE(s.pointerHeld);
    s.releasePointer({30, 40});
    EXPECT_FALSE(Input::pointerUp()) << "its release is hidden too";
    s.beginFrame();
    EXPECT_FALSE(s.pointerCaptured());
    s.pressPointer({50, 60});
    EXPECT_TRUE(Input::pointerDown()) << "the next press is the game's again";
    // A press and release within one frame, captured, is hidden whole.
    s.beginFrame();
    // Ends the previous press first, so that the next one starts afresh.
    s.releasePointer({50, 60});
    s.beginFrame();
    s.pressPointer({1, 1});
    s.releasePointer({1, 1});
    ASSERT_TRUE(s.capturePointer(&owner));
    EXPECT_FALSE(Input::pointerDown() || Input::pointerUp());
    s.beginFrame();
    EXPECT_FALSE(s.pointerCaptured());
}
