// The runner controller's input step: swipes, keys and the tilt, turned into the motion rules'
// requests (RunnerMotion.h).
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "run/ControllerScript.h"
#include "run/ControllerWorld.h"
#include "session/StatusKeys.h"

namespace run {

namespace key = session::key;

using platform::Input;
using platform::Key;
using platform::Store;

void ControllerScript::SwipeMovementControl() {
    World world{*this};
    // 1. A request that had to wait.
    motion::takeQueued(*this, world);

    // 2. The swipe of this frame.
    const SwipeDirection d = swipeLogic ? swipeLogic->getSwipeDirection() : SwipeDirection::Null;
    if (d != SwipeDirection::Null) {
        bMouseReleased = false;
        switch (d) {
            case SwipeDirection::Duck: motion::act(*this, RunnerAction::Duck, world); break;
            case SwipeDirection::Jump: motion::act(*this, RunnerAction::Jump, world); break;
            case SwipeDirection::Right: motion::act(*this, RunnerAction::Right, world); break;
            case SwipeDirection::Left: motion::act(*this, RunnerAction::Left, world); break;
            case SwipeDirection::Null: break;
        }
    }

    // 3. Release.
    if (Input::pointerUp()) bMouseReleased = true;

    // 4. End of a slide.
    if (motion::endSlide(*this, world)) return;

    // 5. Keys: the first match acts.
    if (Input::getKeyDown(Key::W) || Input::getKeyDown(Key::Up) || Input::getKeyDown(Key::Space))
        motion::act(*this, RunnerAction::Jump, world);
    else if (Input::getKeyDown(Key::D) || Input::getKeyDown(Key::Right))
        motion::act(*this, RunnerAction::Right, world);
    else if (Input::getKeyDown(Key::A) || Input::getKeyDown(Key::Left))
        motion::act(*this, RunnerAction::Left, world);
    else if (Input::getKeyDown(Key::S) || Input::getKeyDown(Key::Down))
        motion::act(*this, RunnerAction::Duck, world);
}

float ControllerScript::getLeftRightInput() const {
    if (swipeControlsEnabled) return static_cast<float>(iLanePosition);
    float x;
    if (Input::onDevice()) {
        float o = Input::orientation() == 1 ? 1.0f : -1.0f;
        x = o * Input::acceleration().x * 4.5f;
    } else {
        // On a desktop the pointer stands in for the tilt.
        float half = static_cast<float>(Input::screenHeight()) * 0.5f;
        x = ((Input::pointerPosition().x - half) / half) * 4.5f;
    }
    return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

void ControllerScript::toggleSwipeControls(bool state) {
    swipeControlsEnabled = state;
    Store::setInt(key::ControlsType, state ? 1 : 0);
    Store::save();
}

}  // namespace run
