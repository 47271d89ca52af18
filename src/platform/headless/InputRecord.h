#pragma once
// A compact log of what entered the engine, frame by frame: each frame's step and the changes of
// the input state the input source left for the scripts (keys, the primary pointer, tilt, screen)
// with the application notifications it sent. InputRecorder writes it as an InputObserver;
// InputPlayback reads it back as one more InputSource, so a recorded stretch of frames runs again
// exactly.
//
// The log is a list of items, each "frames since the previous item (varint), tag, data", kept
// as three streams (the gaps, the tags, the data) that each compress well:
// a steady step is the caller's base step and costs nothing; a key change is two bytes; a pointer
// position is a zigzag delta in steps of the input state's grid, less the last move's while the
// pointer moves (raw float bits off the grid).
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace platform {

// The input state a recorded stretch starts from (what is held, where the pointer is).
struct InputStart {
    std::bitset<static_cast<size_t>(Key::Count)> keysHeld;
    bool pointerHeld = false;
    Vector2 pointerPosition;
    Vector3 acceleration{0, 0, 0};
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool onDevice = false;

    static InputStart of(const InputState& state);
    // Sets the state as it was; a press that a widget had captured starts uncaptured.
    void applyTo(InputState& state) const;
};

class InputRecorder : public InputObserver {
public:
    // Starts a log: `baseStep` is the step that costs nothing (the display's or the runner's).
    void begin(const InputState& state, double baseStep);
    bool recording() const { return recording_; }
    // Stops taking frames; the log so far stays.
    void stop() { recording_ = false; }

    void frame(double frameSeconds, const InputState& state) override;
    void applicationPause(bool paused) override;
    void applicationQuit() override;

    const InputStart& start() const { return start_; }
    double baseStep() const { return baseStep_; }
    uint64_t frames() const { return frames_; }
    // The log so far: empty while nothing but the base step happened.
    std::string bytes() const;

private:
    void item(uint8_t tag);
    void step(double seconds);
    void position(Vector2 at, bool moving);

    bool recording_ = false;
    InputStart start_;
    double baseStep_ = 1.0 / 60.0;
    double step_ = 1.0 / 60.0;
    double onceStep_ = -1;  // the previous frame's one-off step
    uint64_t frames_ = 0;
    uint64_t lastItemFrame_ = 0;
    std::string gaps_, tags_, data_;
    std::vector<uint8_t> notices_;  // sent since the last frame, in order
    InputStart last_;               // the state the previous frame left
    Vector2 lastPosition_;          // the last position written to the log
    int64_t velocity_[2] = {0, 0};  // the last move, in grid steps
};

class InputPlayback : public InputSource {
public:
    // Reads a whole log; nothing (and `error`) when it is damaged or ends past `frames`.
    static std::optional<InputPlayback> decode(std::string_view bytes, uint64_t frames, double baseStep,
                                               const InputStart& start, std::string& error);

    // The step of the next frame, and whether one is left.
    double nextStep() const;
    bool finished() const { return frame_ >= frames_; }
    uint64_t framesPlayed() const { return frame_; }
    uint64_t frames() const { return frames_; }
    const InputStart& start() const { return start_; }

    // Applies the next frame's changes and sends its notifications.
    void poll(Engine& engine, InputState& state) override;

private:
    struct Item {
        uint64_t frame = 0;
        uint8_t tag = 0;
        Vector2 position;
        Vector3 tilt;
        int width = 0, height = 0;
        double step = 0;
    };
    std::vector<Item> items_;
    size_t next_ = 0;
    uint64_t frames_ = 0;
    uint64_t frame_ = 0;
    double baseStep_ = 1.0 / 60.0;
    double step_ = 1.0 / 60.0;
    InputStart start_;
};

}  // namespace platform
