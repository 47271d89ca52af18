#pragma once
// Turns each press-and-drag of the primary pointer into at most one swipe direction, recognised
// during the drag as soon as it is long enough. The player's input step consumes it.
#include "platform/scene/Script.h"

namespace run {

enum class SwipeDirection : int {
    Null = 0,   // no swipe
    Duck = 1,   // down: slide, or dive in the air
    Jump = 2,   // up
    Right = 3,  // one lane to the right
    Left = 4,   // one lane to the left
};

class SwipeControls : public platform::Script {
public:
    // A swipe must be longer than screen width ÷ fSensitivity pixels.
    float fSensitivity = 15;
    float fInitialX = 0;
    float fInitialY = 0;
    float fFinalX = 0;
    float fFinalY = 0;
    float inputX = 0;
    float inputY = 0;
    float slope = 0;
    float fDistance = 0;
    // 0 idle, 1 tracking a press, 2 swipe recognised (back to 0 in the same frame).
    int iTouchStateFlag = 0;
    SwipeDirection sSwipeDirection = SwipeDirection::Null;

    void start() override;
    void update() override;

    // The recognised direction, delivered once; Null when there is none.
    SwipeDirection getSwipeDirection();

    // Classifies the drag from (fInitialX, fInitialY) to (fFinalX, fFinalY) on a screen
    // `screenWidth` pixels wide, filling inputX, inputY, slope and fDistance.
    SwipeDirection classifySwipe(float screenWidth);

    // The classification rule alone: steeper than 45° is vertical, flatter horizontal, exactly
    // 45° or too short is Null.
    static SwipeDirection classify(float dx, float dy, float screenWidth, float sensitivity);
};

}  // namespace run
