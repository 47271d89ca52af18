#pragma once
// The mixer's output through an SDL2 audio device: interleaved stereo float, mixed by the
// AudioRenderer on SDL's callback thread each time the device's buffer wants refilling, so a
// slow or stalled main thread is not heard (voices go on as they were last told).
//
// No device (no sound server, a bad device name) means a warning in the log and silence: the
// device is then not audible, like the null device, and the sources keep their timing. A device
// lost during play (unplugged, server gone) is noticed on the main thread at the next frame and
// goes the same way; nothing stalls or crashes.
#include <cstdint>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform {

class SdlAudioDevice : public AudioDevice {
public:
    // Empty name: the system's default output. Buffer frames 0: the platform's choice
    // (bufferFramesFor).
    explicit SdlAudioDevice(std::string deviceName = {}, int sampleRate = 48000, int bufferFrames = 0);
    ~SdlAudioDevice() override;

    // Frames per device buffer (one callback's worth) on this platform: about 20 ms on desktops,
    // whose sound servers wake clients in periods of that order, and about 10 ms on Android,
    // where the system mixer adds its own buffering; a power of two.
    static int bufferFramesFor(int sampleRate);

    int sampleRate() const override { return rate_; }
    bool open(AudioRenderer& renderer) override;
    void close() override;
    bool audible() override;

    // A device is open and playing (not lost).
    bool playing() const { return device_ != 0 && !lost_; }
    bool lost() const { return lost_; }
    // Frames per callback, as the device granted them.
    int bufferFrames() const { return buffer_; }

    // Tests: behave as if the device had gone away.
    void simulateLoss() { forceLost_ = true; }

private:
    void checkDevice();

    std::string name_;
    int rate_;
    int buffer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    bool lost_ = false;
    bool forceLost_ = false;
};

}  // namespace platform
