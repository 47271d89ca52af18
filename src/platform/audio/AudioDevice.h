#pragma once
// Where the mixed sound goes. The mixer renders on the main thread, once per frame, into an
// AudioRing; a device decides how much it wants and takes the frames out of the ring.
//
// A real device (SDL) opens its stream in open(), reads the ring from its own callback thread
// (AudioRing::read, silence on underrun) and, in framesToRender, asks for enough to keep the ring
// filled to its latency target: max(0, target − ring.available()). It must never call back into
// the mixer or touch sources from the callback; the ring is the whole interface.
//
// The null device stands in when there is no sound hardware (headless runs, tests): it wants
// exactly frame time × rate frames per frame (keeping the fraction for the next frame) and
// throws them away, so sources play out in engine time as they would on a real device.
#include <cstddef>

namespace platform {

class AudioRing;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Output rate in frames per second (stereo, float).
    virtual int sampleRate() const = 0;
    // Main thread, when the mixer takes the device. False: the device cannot play; the mixer
    // falls back to a null device.
    virtual bool open(AudioRing& /*ring*/) { return true; }
    // Main thread, before the mixer lets go of the device (and of the ring).
    virtual void close() {}
    // Main thread, once per frame: how many frames to render now, for a frame of `seconds`.
    virtual size_t framesToRender(double seconds, const AudioRing& ring) = 0;
    // Main thread, after each block the mixer wrote into the ring.
    virtual void blockWritten(AudioRing& /*ring*/) {}
};

class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int sampleRate = 48000) : rate_(sampleRate > 0 ? sampleRate : 48000) {}
    int sampleRate() const override { return rate_; }
    size_t framesToRender(double seconds, const AudioRing& ring) override;
    void blockWritten(AudioRing& ring) override;

private:
    int rate_;
    double carry_ = 0;  // fraction of a frame owed from earlier frames
};

}  // namespace platform
