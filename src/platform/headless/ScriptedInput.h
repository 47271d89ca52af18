#pragma once
// Input from a script of timed events, for the headless runner and scenario tests.
//
// One event per line, "TIME EVENT ARGS"; '#' starts a comment:
//   key NAME                 a key pressed in the first frame at or after TIME
//   press X Y | move X Y | release X Y     the primary pointer (pixels, origin bottom-left)
//   swipe X1 Y1 X2 Y2 SECONDS            press, straight drag, release
//   tilt AX AY AZ            device acceleration
//   click PATH               press and, a frame later, release at the centre of the widget of
//                            the node at PATH (the rest of the line; names may hold spaces),
//                            found through the click resolver when the event is due
//   background | foreground  the application's pause notifications
//   quit
// A pointer release due in the same frame as its press waits for the next frame, so that every
// press is seen before its release.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace platform {

class ScriptedInput : public InputSource {
public:
    enum class Type { Key, Press, Move, Release, Drag, Click, Tilt, Background, Foreground, Quit };
    struct Event {
        double time = 0;
        Type type = Type::Key;
        Key key = Key::Unknown;
        Vector2 a, b;  // positions; a drag goes from a to b
        Vector3 tilt;
        double duration = 0;  // drags
        std::string path;     // clicks
    };
    // Where `click PATH` presses: the screen point of a node's widget, or nothing (then the click
    // is skipped with a warning). The widget toolkit provides it.
    using ClickResolver = std::function<std::optional<Vector2>(std::string_view path)>;
    void setClickResolver(ClickResolver resolver) { clickResolver_ = std::move(resolver); }

    // Longer scripts or lines are refused rather than read.
    static constexpr size_t kMaxScriptBytes = size_t{16} << 20;
    static constexpr size_t kMaxLineLength = 1024;

    // Parses a whole script; on a malformed line returns nothing and sets `error` to
    // "LINE: what is wrong". `load` also refuses anything but a regular file.
    static std::optional<ScriptedInput> parse(std::string_view text, std::string& error);
    static std::optional<ScriptedInput> load(const std::string& path, std::string& error);

    void add(const Event& e);
    const std::vector<Event>& events() const { return events_; }
    bool finished() const { return next_ >= events_.size() && !dragging_; }

    void poll(Engine& engine, InputState& state) override;

private:
    std::vector<Event> events_;  // sorted by time, stable
    size_t next_ = 0;
    std::vector<Key> heldKeys_;
    bool dragging_ = false;
    Event drag_;
    ClickResolver clickResolver_;
};

}  // namespace platform
