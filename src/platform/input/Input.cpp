/*
 * Translates between key names and Key values, and answers the scripts' input queries from
 * whichever InputState is current. The queries go through state(), which picks the installed state
 * or, with none installed, a default one, so reading input does not require an engine. Capture
 * affects the three pointer press queries; keys and the pointer position ignore it.
 */
#include "platform/input/Input.h"

#include <array>
#include <cctype>
#include <string>

namespace platform {
namespace {

// Indexed by Key, so the order must follow the enum. One name too few still compiles and leaves a
// null pointer at the end.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kNames = {
    "Unknown", "Up", "Down", "Left", "Right", "A",      "B",     "C",      "D",         "E",   "F",        "G",
    "H",       "I",  "J",    "K",    "L",     "M",      "N",     "O",      "P",         "Q",   "R",        "S",
    "T",       "U",  "V",    "W",    "X",     "Y",      "Z",     "0",      "1",         "2",   "3",        "4",
    "5",       "6",  "7",    "8",    "9",     "Escape", "Space", "Return", "Backspace", "Tab", "F1",       "F2",
    "F3",      "F4", "F5",   "F6",   "F7",    "F8",     "F9",    "F10",    "F11",       "F12", "GamepadA", "GamepadB"};

// tolower is undefined for most negative values, which a plain char may hold, hence the casts.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

InputState& fallbackState() {
    static InputState s;
    return s;
}

InputState* installedInput = nullptr;

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    // Starts at 1, so the text "Unknown" yields nothing instead of Key::Unknown.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (equalsIgnoreCase(name, kNames[i])) return static_cast<Key>(i);
    if (equalsIgnoreCase(name, "Enter")) return Key::Return;
    if (equalsIgnoreCase(name, "Esc")) return Key::Escape;
    return std::nullopt;
}

const char* keyName(Key key) {
    auto i = static_cast<size_t>(key);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

// The current engine installs its input state (Engine::makeCurrent), as it does its clock.
void installInput(InputState* state) { installedInput = state; }

InputState& Input::state() { return installedInput ? *installedInput : fallbackState(); }

// test throws std::out_of_range for Key::Count or above.
bool Input::getKeyDown(Key key) { return state().keysPressed.test(static_cast<size_t>(key)); }
bool Input::getKey(Key key) { return state().keysHeld.test(static_cast<size_t>(key)); }
bool Input::pointerDown() { return state().pointerDown && !state().pointerCaptured(); }
// beginFrame drops the owner in the frame after the release, so a captured press hides its release
// as well.
bool Input::pointerUp() { return state().pointerUp && !state().pointerCaptured(); }
bool Input::pointerHeld() { return state().pointerHeld && !state().pointerCaptured(); }
Vector2 Input::pointerPosition() { return state().pointerPosition; }
Vector3 Input::acceleration() { return state().acceleration; }
int Input::screenWidth() { return state().screenWidth; }
int Input::screenHeight() { return state().screenHeight; }
int Input::orientation() { return state().orientation(); }
bool Input::onDevice() { return state().onDevice; }
bool Input::touchOnly() { return state().touchOnly; }

}  // namespace platform
