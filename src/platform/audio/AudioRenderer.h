#pragma once
// The half of the sound system that runs on the audio device's own thread: a fixed set of
// voices, each a clip playing at a position, mixed into interleaved stereo float whenever the
// device asks for more, then the master gain and the limiter.
//
// The main thread (AudioMixer) never touches the voices. It describes what should be heard as
// AudioCommands on a lock-free queue, which render() applies before it mixes; clips named in
// commands are kept alive by the main thread until the queue's consumer count says the renderer
// is done with them (see AudioMixer). So render() never locks, waits, allocates or frees, and a
// stalled main thread only means the voices keep doing what they were last told: a loop goes on
// looping, a one-shot plays to its end.
//
// A streamed clip's voice reads its frames from the AudioStream named in its Start command (see
// AudioStream.h) instead of the clip's samples, with the same arithmetic; it lets go of the
// stream when it ends, stops or is started again.
//
// Gain changes (volume, pan, mute, stop, pause) ramp over kRampFrames so they do not click.
// Pan: a mono clip at constant power, sqrt(2)·(cos, sin) of (pan + 1)·π/4, so the centre is
// full level on both sides as before and the summed power is the same at every pan; a stereo
// clip is balanced (the far side falls as cos(|pan|·π/2), the near side stays).
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioLimiter.h"
#include "platform/audio/AudioQueue.h"

namespace platform {

class AudioClip;
class AudioStream;

struct AudioCommand {
    enum class Kind : uint8_t {
        Start,   // voice plays `clip` (a streamed one from `stream`) from `position`, at `step`, `gain`, `pan`, `loop`
        Update,  // voice's step, gain, pan and loop change; it keeps its position
        Stop,    // voice fades out and is free
        Master,  // `gain` is the master volume; `loop` means paused
    };
    Kind kind = Kind::Start;
    bool loop = false;
    uint16_t voice = 0;
    float gain = 0;
    float pan = 0;        // -1 left .. 1 right
    double step = 0;      // clip frames per output frame
    double position = 0;  // clip frames
    const AudioClip* clip = nullptr;
    AudioStream* stream = nullptr;  // opened at the clip frame under `position`
};

class AudioRenderer {
public:
    static constexpr size_t kMaxVoices = 128;
    static constexpr size_t kQueueCapacity = 1024;
    static constexpr size_t kRampFrames = 64;

    explicit AudioRenderer(int sampleRate = 48000);
    AudioRenderer(const AudioRenderer&) = delete;
    AudioRenderer& operator=(const AudioRenderer&) = delete;

    // Main thread.
    bool send(const AudioCommand& command) { return queue_.push(command); }
    size_t sent() const { return queue_.pushed(); }
    // Commands the renderer has taken in (clips of earlier commands may be let go).
    size_t applied() const { return queue_.popped(); }
    // Only while no device calls render(): silence, no voices, nothing queued.
    void reset(int sampleRate);

    // The device's thread (or the main thread for a device without a thread of its own): fills
    // `out` with `frames` stereo frames.
    void render(float* out, size_t frames);

    // Delay from mix to output, in frames (the limiter's look-ahead).
    size_t latencyFrames() const { return limiter_.latencyFrames(); }
    // Device thread only.
    size_t activeVoices() const;
    // Left and right gains for a pan (see above).
    static void panGains(float pan, bool stereo, float& left, float& right);
    AudioLimiter& limiter() { return limiter_; }

private:
    struct Voice {
        const AudioClip* clip = nullptr;  // null: free
        AudioStream* stream = nullptr;    // a streamed clip's frames
        uint64_t streamFrame = 0;         // the stream frame of clip frame `clipFrame`
        size_t clipFrame = 0;
        double position = 0;
        double step = 0;
        float gain = 0;                         // now
        float target = 0;                       // ramping to
        float left = 1, right = 1;              // pan gains now
        float leftTarget = 1, rightTarget = 1;  // ramping to
        bool loop = false;
        bool stopping = false;
        bool started = false;  // a stream's voice has had its first frames
    };
    void apply(const AudioCommand& c);
    template <bool Stereo, class Frames>
    void mix(Voice& v, float* out, size_t frames, Frames& from);
    template <class Frames>
    void mixAs(Voice& v, float* out, size_t frames, Frames& from);
    static void drop(Voice& v);

    AudioQueue<AudioCommand> queue_;
    std::array<Voice, kMaxVoices> voices_{};
    AudioLimiter limiter_;
    float volume_ = 1.0f;
    bool paused_ = false;
    float master_ = 1.0f;  // now, ramping to masterTarget_
    float masterTarget_ = 1.0f;
};

}  // namespace platform
