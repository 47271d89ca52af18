#pragma once
// Where the mixed sound goes. A device pulls stereo float from the mixer's AudioRenderer as it
// needs it: a real device (SDL) calls AudioRenderer::render from its own thread, whenever its
// buffer wants refilling, whatever the main thread is doing.
//
// The null device stands in when nothing listens (headless runs, tests, no sound hardware): it
// is not audible, so the mixer hands it nothing and nothing is mixed; the sources still move on
// in engine time as they would on a real device.
//
// A device without a thread of its own (a recorder in a tool or a test) renders in frameEnd on
// the main thread, frame time × rate frames per frame.
#include <cstddef>

namespace platform {

class AudioRenderer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Output rate in frames per second (stereo, float).
    virtual int sampleRate() const = 0;
    // Main thread, when the mixer takes the device: from now until close() the device may call
    // `renderer.render` (from one thread at a time). False: the device cannot play; the mixer
    // falls back to a null device.
    virtual bool open(AudioRenderer& /*renderer*/) { return true; }
    // Main thread, before the mixer lets go of the device: once it returns, render() is not
    // called again.
    virtual void close() {}
    // Main thread, once per frame, before the mixer hands over the frame's changes. False: no
    // one hears the output (a device that was lost must have stopped rendering by then).
    virtual bool audible() { return true; }
    // Main thread, at the end of each frame of `seconds`, after the frame's changes are handed
    // over.
    virtual void frameEnd(double /*seconds*/) {}
};

class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int sampleRate = 48000) : rate_(sampleRate > 0 ? sampleRate : 48000) {}
    int sampleRate() const override { return rate_; }
    bool audible() override { return false; }

private:
    int rate_;
};

// Counts the whole output frames owed for frames of given lengths, carrying the fraction, so
// 60 frames of 1/60 s at 44.1 kHz give exactly 44100.
class FrameClock {
public:
    explicit FrameClock(int sampleRate = 48000) : rate_(sampleRate) {}
    size_t advance(double seconds);

private:
    int rate_;
    double carry_ = 0;
};

}  // namespace platform
