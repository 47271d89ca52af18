// Swipe classification and the swipe reader, the keys, the request queue, tilt and the
// control mode.
#include <gtest/gtest.h>

#include <cmath>

#include "run/player/PlayerFixture.h"
#include "session/StatusKeys.h"

namespace {

using platform::InputState;
using platform::Key;
using platform::Store;
using platform::Vector2;
using player_test::RunWorld;
using run::SwipeControls;
using run::SwipeDirection;

// Each row pins one edge of the classifier. With a width of 1080 and a divisor of 15 the drag must
// exceed 72, so 72 yields Null and 72.1 a direction. After that the larger of the two distances
// picks the axis and its sign the direction: 100 across and 101 up is a jump, 100 and 99 a move
// right, and equal distances give Null.
TEST(SwipeClassification, Table) {
    struct Case {
        float dx, dy;
        SwipeDirection expected;
    } cases[] = {
        {72, 0, SwipeDirection::Null},  // 1080 ÷ 15 = 72: must be longer
        {72.1f, 0, SwipeDirection::Right},  {-72.1f, 0, SwipeDirection::Left},
        {100, 100, SwipeDirection::Null},  // exactly 45°
        {100, 101, SwipeDirection::Jump},   {100, 99, SwipeDirection::Right},
        {-100, -101, SwipeDirection::Duck}, {-100, -99, SwipeDirection::Left},
        {-100, 101, SwipeDirection::Jump},  {100, -101, SwipeDirection::Duck},
        {100, -99, SwipeDirection::Right},  {-100, 100, SwipeDirection::Null},
        {0, -200, SwipeDirection::Duck},  // vertical: infinite slope
        {0, 200, SwipeDirection::Jump},     {0, 72, SwipeDirection::Null},
        {0, 0, SwipeDirection::Null},       {300, 0, SwipeDirection::Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwipeControls::classify(c.dx, c.dy, 1080, 15), c.expected) << c.dx << ", " << c.dy;
}

// Drives the reader through a press, drags and a release, one frame each.
struct PointerWorld : RunWorld {
    void press(Vector2 at) {
        frameWith([at](InputState& s) { s.pressPointer(at); });
    }
    void drag(Vector2 at) {
        frameWith([at](InputState& s) { s.movePointer(at); });
    }
    void release(Vector2 at) {
        frameWith([at](InputState& s) { s.releasePointer(at); });
    }
};

TEST(SwipeReader, RecognisesOneDirectionPerPressDuringTheDrag) {
    PointerWorld w;  // frozen run: nobody consumes the swipe but the test
    w.press({500, 500});
    EXPECT_EQ(w.swipe->iTouchStateFlag, 1);
    w.drag({540, 505});
    // Reads the field, not getSwipeDirection(), because the getter clears a pending swipe as it
    // returns it.
    EXPECT_EQ(w.swipe->sSwipeDirection, SwipeDirection::Null);
    w.drag({580, 505});  // long enough now
    EXPECT_EQ(w.swipe->iTouchStateFlag, 0);
    EXPECT_EQ(w.swipe->getSwipeDirection(), SwipeDirection::Right);
    EXPECT_EQ(w.swipe->getSwipeDirection(), SwipeDirection::Null);  // delivered once
    w.drag({580, 900});                                             // the L shape's upward leg yields nothing more
    w.release({580, 900});
    EXPECT_EQ(w.swipe->getSwipeDirection(), SwipeDirection::Null);

    // Lifting the finger before the drag is long enough produces nothing.
    w.press({500, 500});
    w.release({530, 500});
    EXPECT_EQ(w.swipe->iTouchStateFlag, 0);
    EXPECT_EQ(w.swipe->getSwipeDirection(), SwipeDirection::Null);
    // A fast flick is still recognised in its release frame.
    w.press({500, 500});
    // No drag frame comes between press and release, so the reader has to classify on the release
    // as well. The pointer's y grows upward: from 500 to 300 is 200 down, a Duck.
    w.release({500, 300});
    EXPECT_EQ(w.swipe->getSwipeDirection(), SwipeDirection::Duck);
}

// A world already running, for tests in which the runner itself consumes the input. The
// constructor uses EXPECT_TRUE because gtest's fatal assertions return from the function, which a
// constructor does not allow.
struct RunningWorld : PointerWorld {
    RunningWorld() {
        EXPECT_TRUE(launch());
        frames(5);
    }
    // Takes three frames, which count toward any timing in the caller. The offset d is relative to
    // the press point, with positive y upward.
    void swipe(Vector2 d) {
        press({500, 800});
        drag({500 + d.x, 800 + d.y});
        release({500 + d.x, 800 + d.y});
    }
    // Presses all the keys within a single frame. The vector gives the lambda its own copy, since
    // an initializer_list does not own its elements.
    void keys(std::initializer_list<Key> ks) {
        std::vector<Key> v(ks);
        frameWith([v](InputState& s) {
            for (Key k : v) s.pressKey(k);
        });
    }
};

TEST(InputStep, LaneChangesStayWithinTheThreeLanes) {
    RunningWorld w;
    w.keys({Key::Right, Key::D});  // one lane only
    EXPECT_EQ(w.runner->iLanePosition, 1);
    EXPECT_EQ(w.runner->iLastLanePosition, 0);
    w.swipe({200, 0});  // already in the outer lane
    EXPECT_EQ(w.runner->iLanePosition, 1);
    EXPECT_EQ(w.runner->iLastLanePosition, 0);
    w.frames(15);
    w.swipe({-200, 0});
    // Two swipes cross from lane 1 through 0 to -1, so the last lane ends as 0, the middle one.
    w.swipe({-200, 0});
    EXPECT_EQ(w.runner->iLanePosition, -1);
    EXPECT_EQ(w.runner->iLastLanePosition, 0);
    w.keys({Key::A});  // beyond the outer lane: ignored, the last lane stays
    EXPECT_EQ(w.runner->iLanePosition, -1);
    EXPECT_EQ(w.runner->iLastLanePosition, 0);
    // The stumble moves the runner from -1 to 0, the last lane that the ignored key left
    // untouched.
    w.runner->processStumble();
    EXPECT_EQ(w.runner->iLanePosition, 0);
    EXPECT_TRUE(w.runner->bMouseReleased);  // released after the last swipe
}

TEST(InputStep, WUpAndSpaceEachJump) {
    for (Key k : {Key::W, Key::Up, Key::Space}) {
        SCOPED_TRACE(keyName(k));
        // A new world for each key, so that no jump under way from the previous key can affect the
        // next.
        RunningWorld w;
        w.keys({k});
        EXPECT_TRUE(w.runner->bJumpFlag);
    }
}

TEST(InputStep, OnlyTheFirstMatchingKeyActs) {
    RunningWorld w;
    w.keys({Key::W, Key::D, Key::S});
    EXPECT_TRUE(w.runner->bJumpFlag);
    EXPECT_EQ(w.runner->iLanePosition, 0);
    EXPECT_FALSE(w.runner->bInDuck);
}

TEST(InputStep, JumpInTheAirWaitsForTheLanding) {
    RunningWorld w;
    w.swipe({0, 300});
    w.frames(2);
    ASSERT_TRUE(w.runner->bInAir);
    w.swipe({0, 300});  // in the air: queued
    EXPECT_TRUE(w.runner->bDirectionQueueFlag);
    EXPECT_EQ(w.runner->directionQueue, SwipeDirection::Jump);
    EXPECT_FALSE(w.runner->bJumpFlag);
    int frames = 0;
    // The cap of 100 frames keeps a runner that never lands from hanging the test.
    while (w.runner->bInAir && frames < 100) {
        w.frame();
        ++frames;
    }
    // The landing frame's input step already fires it.
    EXPECT_TRUE(w.runner->bJumpFlag);
    EXPECT_FALSE(w.runner->bDirectionQueueFlag);
    w.frames(2);
    EXPECT_TRUE(w.runner->bInJump);
}

TEST(InputStep, SwipeDownDivesInTheAirAndSlidesOnTheGround) {
    RunningWorld w;
    w.swipe({0, -300});
    EXPECT_TRUE(w.runner->bInDuck);
    EXPECT_FALSE(w.runner->bDiveFlag);
    // A slide lasts about 0.5 s, or 25 frames of 0.02 s, so 40 frames are enough to be back on the
    // ground and upright.
    w.frames(40);
    ASSERT_FALSE(w.runner->bInDuck);
    w.keys({Key::Up});
    w.frames(3);
    w.swipe({0, -300});
    EXPECT_TRUE(w.runner->bDiveFlag);
    EXPECT_FALSE(w.runner->bInDuck);
}

TEST(InputStep, NoInputWhileFrozenOrDead) {
    // Uses the plain RunWorld because the first key must arrive before the launch.
    RunWorld w;
    w.pressKey(Key::D);  // first countdown
    EXPECT_EQ(w.runner->iLanePosition, 0);
    ASSERT_TRUE(w.launch());
    w.session->collidedWithObstacle();
    w.frame();
    w.pressKey(Key::D);
    EXPECT_EQ(w.runner->iLanePosition, 0);
}

TEST(LaneDirection, TiltFollowsTheDeviceOrThePointer) {
    RunWorld w;
    // The first frame sets the control mode from the store, so the override below has to come
    // after it.
    w.frame();
    w.runner->swipeControlsEnabled = false;
    struct Case {
        bool device;
        int width, height;
        float accelX, pointerX;
        float expected;
    } cases[] = {
        {true, 1080, 1920, 0.2f, 0, 1},     {true, 1080, 1920, -0.05f, 0, -1}, {true, 1080, 1920, 0, 0, 0},
        {true, 1920, 1080, 0.2f, 0, -1},  // landscape flips the sign
        {false, 1080, 1920, 0.5f, 1000, 1}, {false, 1080, 1920, 0, 900, -1},   {false, 1080, 1920, 0, 960, 0},
    };
    // Only the sign of the tilt counts: 0.2 gives 1 and -0.05 gives -1. On a device the pointer is
    // ignored; elsewhere its x is compared with 960 on this 1080 by 1920 screen, so 1000 gives 1
    // and 900 gives -1.
    for (const Case& c : cases) {
        InputState& s = w.input();
        s.onDevice = c.device;
        s.screenWidth = c.width;
        s.screenHeight = c.height;
        s.acceleration = {c.accelX, 0, 0};
        s.pointerPosition = {c.pointerX, 0};
        EXPECT_EQ(w.runner->getLeftRightInput(), c.expected) << c.device << " " << c.accelX << " " << c.pointerX;
    }
    w.runner->swipeControlsEnabled = true;
    // With swipe controls on, the result is the lane position itself, whatever the tilt or pointer
    // says.
    w.runner->iLanePosition = -1;
    EXPECT_EQ(w.runner->getLeftRightInput(), -1.0f);
}

TEST(ControlMode, FirstRunWritesSwipeAndTheStoredModeWins) {
    {
        RunWorld w;
        ASSERT_FALSE(Store::hasKey(session::key::ControlsType));
        w.frame();
        // The default of -1 tells a missing key apart from a stored 0.
        EXPECT_EQ(Store::getInt(session::key::ControlsType, -1), 1);
        EXPECT_TRUE(w.runner->isSwipeControlEnabled());
        w.runner->toggleSwipeControls(false);
        EXPECT_EQ(Store::getInt(session::key::ControlsType, -1), 0);
        EXPECT_FALSE(w.runner->isSwipeControlEnabled());
    }
    for (int stored : {0, 1, 2}) {
        RunWorld w;
        // Stored before the first frame, which reads it. Only 1 turns swiping on, and a value such
        // as 2 stays in the store unchanged.
        Store::setInt(session::key::ControlsType, stored);
        w.frame();
        EXPECT_EQ(w.runner->isSwipeControlEnabled(), stored == 1) << stored;
        EXPECT_EQ(Store::getInt(session::key::ControlsType), stored);
    }
}

}  // namespace
