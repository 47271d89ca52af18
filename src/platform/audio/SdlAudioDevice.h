#pragma once
// The mixer's output through an SDL2 audio device: interleaved stereo float, pulled by SDL's
// callback thread from the mixer's ring (silence when the ring runs dry).
//
// No device (no sound server, a bad device name) means a warning in the log and silence: the
// device then works like the null device (frames wanted by engine time and thrown away), so the
// sources keep their timing. A device lost during play (unplugged, server gone) is noticed on the
// main thread at the next frame and goes the same way; nothing stalls or crashes.
#include <cstdint>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform {

class SdlAudioDevice : public AudioDevice {
public:
    // Empty name: the system's default output.
    explicit SdlAudioDevice(std::string deviceName = {}, int sampleRate = 48000);
    ~SdlAudioDevice() override;

    int sampleRate() const override { return rate_; }
    bool open(AudioRing& ring) override;
    void close() override;
    size_t framesToRender(double seconds, const AudioRing& ring) override;
    void blockWritten(AudioRing& ring) override;

    // A device is open and playing (not lost).
    bool playing() const { return device_ != 0 && !lost_; }
    bool lost() const { return lost_; }
    // Frames kept queued ahead of the callback.
    size_t latencyTarget() const { return target_; }

    // Tests: behave as if the device had gone away.
    void simulateLoss() { forceLost_ = true; }

private:
    void checkDevice();

    std::string name_;
    int rate_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    bool lost_ = false;
    bool forceLost_ = false;
    size_t target_ = 2048;
    NullAudioDevice fallback_;
};

}  // namespace platform
