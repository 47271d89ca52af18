/*
 * Translates SDL events into key presses and one primary pointer in InputState, and into pause,
 * quit and window notifications. Each poll first refreshes the window and drawable sizes, which
 * the pointer conversions depend on, then delivers a release held back from the previous poll, and
 * last drains SDL's queue through handleEvent. Mouse and finger compete for the one pointer, with
 * touchFinger_ marking the finger that owns it. Pad buttons and the left stick meet in held_,
 * where a direction key goes down with the first source and up with the last.
 */
#include "platform/app/SdlInput.h"

#include <SDL.h>

#include "platform/app/Window.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {
// The enumerators index both kDirectionKeys and held_, so their order has to match the order of
// the keys in the array below.
enum Direction { kLeft, kRight, kUp, kDown };
constexpr Key kDirectionKeys[4] = {Key::Left, Key::Right, Key::Up, Key::Down};
constexpr unsigned char kButtons = 1, kStick = 2;
}  // namespace

SdlInput::SdlInput(Window* window) : window_(window) {
    // A mouse click is never a finger, and a finger reaches us as one (not as a click too).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Controllers are a nice-to-have: without the subsystem the keyboard and pointer still work.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // Remembered so that the destructor quits the subsystem only when this init succeeded; SDL
        // counts inits, and an unmatched quit would take away someone else's.
        controllersUp_ = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i))
                if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers_.push_back(c);
    } else {
        Log::warning(std::string("SdlInput: no game controller support: ") + SDL_GetError());
    }
}

SdlInput::~SdlInput() {
    // The handles are closed while the controller subsystem is still up, hence before the quit.
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (controllersUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::updateScreen(InputState& state) {
    // Without a window nothing in the state is written and the cached sizes stay 0, which toScreen
    // treats as a case of its own.
    if (!window_) return;
    window_->windowSize(windowW_, windowH_);
    window_->drawableSize(pixelW_, pixelH_);
    // A drawable reported as empty leaves the last positive screen size in the state, so its
    // readers do not get a zero size from here.
    if (pixelW_ > 0 && pixelH_ > 0) {
        state.screenWidth = pixelW_;
        state.screenHeight = pixelH_;
    }
    state.onDevice = false;
    state.touchOnly = touchOnly_;
}

// With a 540 × 960 window and a 1080 × 1920 drawable both scales are 2, so the window point (100,
// 200) becomes (200, 1920 - 400) = (200, 1520). While the window size is unknown only the sign of
// y is turned.
Vector2 SdlInput::toScreen(float x, float y) const {
    // SDL: window points, origin top left, y down. Ours: drawable pixels, origin bottom left.
    if (windowW_ <= 0 || windowH_ <= 0) return {x, -y};
    float sx = static_cast<float>(pixelW_) / static_cast<float>(windowW_);
    float sy = static_cast<float>(pixelH_) / static_cast<float>(windowH_);
    return {x * sx, static_cast<float>(pixelH_) - y * sy};
}

void SdlInput::poll(Engine& engine, InputState& state) {
    updateScreen(state);
    // Must come before the new events: the release belongs to a press of the previous poll, and a
    // press waiting in the queue has to follow it. The flag is cleared first, so it is delivered
    // once.
    if (releasePending_) {
        releasePending_ = false;
        state.releasePointer(pendingRelease_);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, engine, state);
}

// Takes the complete new set of pause reasons; callers pass the current value for those that did
// not change. Only a change of the combined result is sent: losing focus pauses, minimising after
// that sends nothing, regaining focus while still minimised sends nothing, and the restore finally
// resumes.
void SdlInput::setPaused(Engine& engine, bool focusLost, bool minimised, bool background) {
    bool was = applicationPaused();
    focusLost_ = focusLost;
    minimised_ = minimised;
    background_ = background;
    bool now = applicationPaused();
    if (now != was) engine.sendApplicationPause(now);
}

// Turns one stick axis into two opposite direction keys with a dead band between the two
// thresholds. A deflection of 0.4 presses nothing when coming from rest, but keeps a direction
// pressed at 0.6 held, so a stick trembling around 0.5 does not press the key repeatedly. The
// opposite direction is let go first, so a flick from left to right releases Left before it
// presses Right.
void SdlInput::stickAxis(InputState& state, int axis, float v) {
    // Key edges come from the whole byte, not from the stick's bit. With the D-pad already holding
    // left (1), the stick makes it 3 and presses nothing; letting the D-pad go leaves 2 and
    // releases nothing; centring the stick gives 0 and releases the key.
    auto set = [&](int d, bool on) {
        bool before = held_[d] != 0;
        if (on)
            held_[d] |= kStick;
        else
            held_[d] &= static_cast<unsigned char>(~kStick);
        bool after = held_[d] != 0;
        if (after && !before) state.pressKey(kDirectionKeys[d]);
        if (!after && before) state.releaseKey(kDirectionKeys[d]);
    };
    int neg = axis == SDL_CONTROLLER_AXIS_LEFTX ? kLeft : kUp;  // stick up reads negative
    int pos = axis == SDL_CONTROLLER_AXIS_LEFTX ? kRight : kDown;
    if (v <= -kStickPress) {
        set(pos, false);
        set(neg, true);
    } else if (v >= kStickPress) {
        set(neg, false);
        set(pos, true);
    } else if (v > -kStickRelease && v < kStickRelease) {
        set(neg, false);
        set(pos, false);
    }
}

void SdlInput::handleEvent(const SDL_Event& e, Engine& engine, InputState& state) {
    // The same edge rule as in stickAxis, applied to the bit of the D-pad and the A and B buttons.
    auto button = [&](int d, bool down) {
        bool before = held_[d] != 0;
        if (down)
            held_[d] |= kButtons;
        else
            held_[d] &= static_cast<unsigned char>(~kButtons);
        bool after = held_[d] != 0;
        if (after && !before) state.pressKey(kDirectionKeys[d]);
        if (!after && before) state.releaseKey(kDirectionKeys[d]);
    };
    // A new press cancels a release still waiting; otherwise the next poll would end this press
    // with the old release.
    auto press = [&](Vector2 at) {
        releasePending_ = false;
        state.pressPointer(at);
    };
    auto release = [&](Vector2 at) {
        // Every press is seen by the scripts before its release, even a click within one frame.
        if (state.pointerDown) {
            // Held back until the start of the next poll. The pointer still moves to the release
            // position now, so this frame already sees where it was let go.
            releasePending_ = true;
            pendingRelease_ = at;
            state.movePointer(at);
        } else {
            state.releasePointer(at);
        }
    };

    // Only keys, mouse and pad input stop here. Window, application and finger events go on, and
    // so do controllers being plugged in or out, which keeps the list of open handles current.
    if (touchOnly_) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEWHEEL:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION: return;
            default: break;
        }
    }
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // Two events announce the background; whichever comes first does the work and the flag
            // makes the other a no-op. The pause is sent before the callback, and inBackground()
            // is already true when the callback runs.
            if (!background_) {
                setPaused(engine, focusLost_, minimised_, true);
                if (onWindow_) onWindow_(WindowRequest::Background);
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (background_) {
                // This takes back only the background reason: if focus is still lost or the window
                // minimised, the application stays paused.
                setPaused(engine, focusLost_, minimised_, false);
                if (onWindow_) onWindow_(WindowRequest::Foreground);
            }
            break;
        case SDL_APP_LOWMEMORY:
            if (onWindow_) onWindow_(WindowRequest::LowMemory);
            break;
        case SDL_APP_TERMINATING:
        case SDL_QUIT:
            // One flag serves termination, quit and the window's close button, since closing the
            // last window makes SDL send both a close event and SDL_QUIT.
            if (!quitSent_) {
                quitSent_ = true;
                engine.sendApplicationQuit();
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(engine, true, minimised_, background_); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: setPaused(engine, false, minimised_, background_); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: setPaused(engine, focusLost_, true, background_); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: setPaused(engine, focusLost_, false, background_); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Refreshed at once rather than at the next poll, so that pointer events later
                    // in the same queue are converted with the new size.
                    updateScreen(state);
                    if (onWindow_) onWindow_(WindowRequest::Resized);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    if (!quitSent_) {
                        quitSent_ = true;
                        engine.sendApplicationQuit();
                    }
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat of a held key is dropped, so holding it counts as one press.
            if (e.key.repeat) break;
            // The lookup goes through SDL's name for the key, which follows the keyboard layout; a
            // key whose name is not recognised is ignored.
            auto key = keyFromName(SDL_GetKeyName(e.key.keysym.sym));
            if (!key) break;
            if (e.type == SDL_KEYDOWN) {
                state.pressKey(*key);
                if (*key == Key::F11 && onWindow_) onWindow_(WindowRequest::ToggleFullscreen);
            } else {
                state.releaseKey(*key);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (touchFinger_ < 0) press(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // An up event without a held pointer is dropped, for instance when the button went
            // down while a finger was the pointer and that finger has since lifted.
            if (touchFinger_ < 0 && state.pointerHeld)
                release(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Also without a button: tilt on a desktop follows the pointer.
            if (e.motion.which == SDL_TOUCH_MOUSEID || touchFinger_ >= 0 || releasePending_) break;
            // Motion is skipped while a release waits, so the pointer stays at the spot where it
            // was let go.
            state.movePointer(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window with y down, so they scale
            // straight to drawable pixels: (0.25, 0.25) on 1080 × 1920 is (270, 1440).
            Vector2 at{e.tfinger.x * static_cast<float>(pixelW_), (1.0f - e.tfinger.y) * static_cast<float>(pixelH_)};
            long long id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // A finger refused here never becomes touchFinger_, so its later motion and lift
                // are ignored too, even if the pointer becomes free meanwhile.
                if (touchFinger_ < 0 && !state.pointerHeld) {
                    touchFinger_ = id;
                    press(at);
                }
            } else if (id == touchFinger_) {
                if (e.type == SDL_FINGERMOTION) {
                    if (!releasePending_) state.movePointer(at);
                } else {
                    touchFinger_ = -1;
                    release(at);
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, as SDL_GameControllerOpen expects; in the
            // removal event it is an instance id.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // Already open ones (from the constructor) come back with the same handle.
                bool known = false;
                for (void* k : controllers_) known = known || k == c;
                if (!known) {
                    controllers_.push_back(c);
                    Log::info(std::string("Game controller connected: ") + SDL_GameControllerName(c));
                } else {
                    // SDL counts opens of the same controller, so this gives back the extra one
                    // and the stored handle stays open.
                    SDL_GameControllerClose(c);
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (size_t i = 0; i < controllers_.size(); ++i) {
                auto* c = static_cast<SDL_GameController*>(controllers_[i]);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
                    SDL_GameControllerClose(c);
                    controllers_.erase(controllers_.begin() + static_cast<long>(i));
                    break;
                }
            }
            // A pad that is gone sends no more up events, so a held direction would stay pressed
            // for ever. held_ does not tell pads apart, hence all four are let go.
            for (int d = 0; d < 4; ++d)
                if (held_[d]) {
                    held_[d] = 0;
                    state.releaseKey(kDirectionKeys[d]);
                }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: button(kLeft, down); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: button(kRight, down); break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: button(kUp, down); break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: button(kDown, down); break;
                case SDL_CONTROLLER_BUTTON_A:
                case SDL_CONTROLLER_BUTTON_B: {
                    // Jump and slide in the run; submit and back for the widgets.
                    const bool a = e.cbutton.button == SDL_CONTROLLER_BUTTON_A;
                    // Each button acts as two keys: the direction, shared with the other sources
                    // through held_, and its own gamepad key, pressed and released directly.
                    button(a ? kUp : kDown, down);
                    if (down)
                        state.pressKey(a ? Key::GamepadA : Key::GamepadB);
                    else
                        state.releaseKey(a ? Key::GamepadA : Key::GamepadB);
                    break;
                }
                case SDL_CONTROLLER_BUTTON_BACK:
                    // The menus' back key.
                    if (down)
                        state.pressKey(Key::Escape);
                    else
                        state.releaseKey(Key::Escape);
                    break;
                default: break;
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stickAxis(state, e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        default: break;
    }
}

}  // namespace platform
