#pragma once
// One input state per frame, filled by an input source (SDL events, a scripted timeline, or a
// test) before any script runs, and read by the scripts through the static Input calls.
#include <bitset>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace platform {

class Engine;

enum class Key : uint8_t {
    Unknown,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // Gamepad face buttons, pressed beside the keys the game maps them to (A is also Up, B also
    // Down): the widget toolkit takes them as submit and back.
    GamepadA,
    GamepadB,
    Count
};

// SDL key names ("Up", "W", "Escape", "Space", "Return", "F11", "1", ...), case-insensitive.
std::optional<Key> keyFromName(std::string_view name);
const char* keyName(Key key);

struct InputState {
    std::bitset<static_cast<size_t>(Key::Count)> keysPressed;  // went down this frame
    std::bitset<static_cast<size_t>(Key::Count)> keysHeld;

    // Primary pointer: the first touch or the left mouse button. Screen pixels, origin at the
    // bottom left, y up: the one screen space of everything scripts and widgets see (the SDL
    // event pump converts the window's y-down coordinates, the overlay draws in this space).
    // These fields are the raw pointer; scripts read it through Input, which hides a press that
    // a consumer has captured.
    bool pointerDown = false;  // went down this frame
    bool pointerUp = false;    // went up this frame
    bool pointerHeld = false;
    Vector2 pointerPosition;

    Vector3 acceleration{0, 0, 0};
    int screenWidth = 1080;
    int screenHeight = 1920;
    // True on a phone or tablet; false on a desktop, where tilt follows the pointer.
    bool onDevice = false;
    // Only fingers play (a phone without keys): the input source takes no keys, mouse or pads,
    // and what the game tells the player speaks of swipes. Kept across frames.
    bool touchOnly = false;

    // 1 portrait, 3 landscape.
    int orientation() const { return screenHeight >= screenWidth ? 1 : 3; }

    // Pointer capture: a consumer (the widget toolkit) takes the current press, so that the
    // Input facade reports no press, hold or release for it, from the frame it went down up to
    // and including the frame it went up. Taking it needs a press that is down or held; a
    // second consumer cannot take a press already taken. The capture ends by itself at the
    // first frame after the release.
    bool capturePointer(const void* owner) {
        if (!owner || (!pointerDown && !pointerHeld) || (pointerOwner_ && pointerOwner_ != owner)) return false;
        pointerOwner_ = owner;
        return true;
    }
    bool pointerCaptured() const { return pointerOwner_ != nullptr; }
    const void* pointerOwner() const { return pointerOwner_; }

    void beginFrame() {
        keysPressed.reset();
        if (pointerOwner_ && !pointerHeld) pointerOwner_ = nullptr;
        pointerDown = pointerUp = false;
    }
    void pressKey(Key k) {
        keysPressed.set(static_cast<size_t>(k));
        keysHeld.set(static_cast<size_t>(k));
    }
    void releaseKey(Key k) { keysHeld.reset(static_cast<size_t>(k)); }
    // Positions are kept to 1/64 of a pixel, far finer than any finger: a run's record then
    // stores a swipe's path in a byte or two a frame rather than in raw floats.
    static constexpr float kPointerGrid = 64.0f;
    static Vector2 onGrid(Vector2 at) {
        return {std::round(at.x * kPointerGrid) / kPointerGrid, std::round(at.y * kPointerGrid) / kPointerGrid};
    }
    void pressPointer(Vector2 at) {
        pointerOwner_ = nullptr;  // a new press belongs to nobody yet
        pointerDown = pointerHeld = true;
        pointerPosition = onGrid(at);
    }
    void movePointer(Vector2 at) { pointerPosition = onGrid(at); }
    void releasePointer(Vector2 at) {
        pointerUp = true;
        pointerHeld = false;
        pointerPosition = onGrid(at);
    }

private:
    const void* pointerOwner_ = nullptr;
};

// Fills the frame's input state; may also send the application's pause, resume and quit
// notifications through the engine.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(Engine& engine, InputState& state) = 0;
};

// Sees what decides a frame, as it enters the engine: the frame's step and the input state the
// source left (after the poll, before any script), and the application notifications the
// source sent during the poll. A run's record is one.
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void frame(double frameSeconds, const InputState& state) = 0;
    virtual void applicationPause(bool paused) = 0;
    virtual void applicationQuit() = 0;
};

// What scripts read. A captured press is hidden: pointerDown, pointerHeld and pointerUp read
// false for it; the position is always the pointer's.
class Input {
public:
    static bool getKeyDown(Key key);
    static bool getKey(Key key);
    static bool pointerDown();
    static bool pointerUp();
    static bool pointerHeld();
    static Vector2 pointerPosition();
    static Vector3 acceleration();
    static int screenWidth();
    static int screenHeight();
    static int orientation();
    static bool onDevice();
    static bool touchOnly();
    static InputState& state();
};

}  // namespace platform
