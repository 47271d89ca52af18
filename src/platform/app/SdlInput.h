#pragma once
// Input from SDL events, for the desktop window: keyboard keys by name, the left mouse button
// or the first touch finger as the primary pointer, and game controllers whose D-pad, left stick
// and A/B buttons press the arrow keys (the same keys a keyboard player presses, so the game's
// own rules decide what they do). On a desktop there is no accelerometer: the game's tilt rule
// reads the pointer position instead, which follows the mouse whether or not a button is held.
// Touch-only (as a phone plays): the first finger down is the pointer until it lifts, a second
// finger is ignored, and no key, mouse or pad event reaches the game (a mouse is not a finger;
// neither becomes the other).
//
// The window's own events come through here too: focus loss and minimising send the
// application pause notification (once, until focus and the window are back), closing the
// window sends the quit notification. Resizes and the fullscreen key (F11) go to the window
// callback of the application loop.
//
// So do a phone's application events: entering the background pauses as focus loss does (the
// pause saves the settings) and tells the loop, which stops the sound and runs no frames until
// the game is in the foreground again; the low-memory warning goes to the loop; terminating is
// the quit.
#include <functional>
#include <vector>

#include "platform/input/Input.h"

union SDL_Event;

namespace platform {

class Window;

class SdlInput : public InputSource {
public:
    enum class WindowRequest { ToggleFullscreen, Resized, Background, Foreground, LowMemory };

    // `window` may be null (tests without a window: screen size stays as it is).
    explicit SdlInput(Window* window);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void setWindowCallback(std::function<void(WindowRequest)> callback) { onWindow_ = std::move(callback); }
    void setTouchOnly(bool on) { touchOnly_ = on; }
    bool touchOnly() const { return touchOnly_; }

    // Pumps SDL's queue and feeds every event to handleEvent.
    void poll(Engine& engine, InputState& state) override;
    void handleEvent(const SDL_Event& event, Engine& engine, InputState& state);

    // The application pause notification was sent and not yet taken back.
    bool applicationPaused() const { return focusLost_ || minimised_ || background_; }
    // Between entering the background and being back in the foreground.
    bool inBackground() const { return background_; }
    size_t controllerCount() const { return controllers_.size(); }

    // Stick deflection (of 1) that presses a direction, and that releases it again.
    static constexpr float kStickPress = 0.5f;
    static constexpr float kStickRelease = 0.3f;

private:
    void updateScreen(InputState& state);
    Vector2 toScreen(float windowX, float windowY) const;
    void setPaused(Engine& engine, bool focusLost, bool minimised, bool background);
    void stickAxis(InputState& state, int axis, float value);

    Window* window_;
    std::function<void(WindowRequest)> onWindow_;
    bool focusLost_ = false;
    bool minimised_ = false;
    bool background_ = false;
    bool touchOnly_ = false;
    bool quitSent_ = false;
    bool controllersUp_ = false;
    std::vector<void*> controllers_;  // SDL_GameController*
    long long touchFinger_ = -1;      // the finger that is the primary pointer
    bool releasePending_ = false;     // a release that came in the frame of its press
    Vector2 pendingRelease_;
    // Which gamepad sources hold each direction (bit 0 D-pad/buttons, bit 1 stick), so that
    // letting go of one does not release a key that the other still holds.
    unsigned char held_[4] = {0, 0, 0, 0};
    int windowW_ = 0, windowH_ = 0, pixelW_ = 0, pixelH_ = 0;
};

}  // namespace platform
