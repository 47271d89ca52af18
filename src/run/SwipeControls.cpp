/*
 * Follows one press at a time: the press fixes the start point, and each later frame measures the
 * whole drag from there, not just the last movement. Once a direction is found, tracking ends and
 * the result waits in sSwipeDirection until getSwipeDirection takes it or a new press clears it.
 * The rule itself is a static function of the drag, the screen width and the sensitivity.
 */
#include "run/SwipeControls.h"

#include <cmath>
#include <limits>

#include "platform/input/Input.h"

namespace run {

using platform::Input;

void SwipeControls::start() {
    iTouchStateFlag = 0;
    sSwipeDirection = SwipeDirection::Null;
}

void SwipeControls::update() {
    if (iTouchStateFlag == 0) {
        if (!Input::pointerDown()) return;  // a release while idle leaves it idle
        platform::Vector2 p = Input::pointerPosition();
        fInitialX = p.x;
        fInitialY = p.y;
        iTouchStateFlag = 1;
        sSwipeDirection = SwipeDirection::Null;
        // and the press frame is tracked at once
    }
    if (iTouchStateFlag == 1) {
        platform::Vector2 p = Input::pointerPosition();
        fFinalX = p.x;
        fFinalY = p.y;
        // Classified before the release is looked at, so a quick flick that gets long enough only
        // in its last frame still counts.
        sSwipeDirection = classifySwipe(static_cast<float>(Input::screenWidth()));
        if (sSwipeDirection != SwipeDirection::Null) {
            // Recognised (state 2 lasts no time): back to idle, so this press yields no more.
            iTouchStateFlag = 0;
        } else if (Input::pointerUp()) {
            iTouchStateFlag = 0;
        }
        return;
    }
    if (iTouchStateFlag == 2) iTouchStateFlag = 0;
}

// Reading empties the slot, so a second call before the next swipe returns Null.
SwipeDirection SwipeControls::getSwipeDirection() {
    SwipeDirection d = sSwipeDirection;
    sSwipeDirection = SwipeDirection::Null;
    return d;
}

SwipeDirection SwipeControls::classifySwipe(float screenWidth) {
    inputX = fFinalX - fInitialX;
    inputY = fFinalY - fInitialY;
    if (inputX != 0)
        slope = inputY / inputX;
    else
        slope = inputY > 0 ? std::numeric_limits<float>::infinity()
                           : (inputY < 0 ? -std::numeric_limits<float>::infinity() : 0.0f);
    fDistance = std::sqrt(inputX * inputX + inputY * inputY);
    return classify(inputX, inputY, screenWidth, fSensitivity);
}

SwipeDirection SwipeControls::classify(float dx, float dy, float screenWidth, float sensitivity) {
    float length = std::sqrt(dx * dx + dy * dy);
    // On a screen 1080 wide with sensitivity 15 the drag must exceed 72 pixels. A drag of zero
    // length never passes, so dx and dy are not both 0 below.
    if (!(length > screenWidth / sensitivity)) return SwipeDirection::Null;
    // A vertical drag has an infinite slope, signed like dy.
    const float inf = std::numeric_limits<float>::infinity();
    float s = dx != 0 ? dy / dx : (dy > 0 ? inf : -inf);
    // Positive dy is up: a drag of (30, 90) has slope 3 and is a Jump, while (90, -30) has slope
    // about -0.33 and is Right.
    if ((dx >= 0 && dy > 0 && s > 1) || (dx <= 0 && dy > 0 && s < -1)) return SwipeDirection::Jump;
    if (dx > 0 && ((dy >= 0 && s >= 0 && s < 1) || (dy <= 0 && s > -1 && s <= 0))) return SwipeDirection::Right;
    if (dx < 0 && ((dy >= 0 && s > -1 && s <= 0) || (dy <= 0 && s >= 0 && s < 1))) return SwipeDirection::Left;
    if ((dx >= 0 && dy < 0 && s < -1) || (dx <= 0 && dy < 0 && s > 1)) return SwipeDirection::Duck;
    // An exact diagonal such as (80, 80) has slope 1 and fits no case; update goes on tracking it
    // until it leans one way.
    return SwipeDirection::Null;
}

}  // namespace run
