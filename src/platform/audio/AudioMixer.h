#pragma once
// The engine's sound system: mixes every playing AudioSource into interleaved stereo float at
// the device rate, with each source's pitch and its clip's own rate applied by linear
// resampling, then the master volume, clamped to [-1, 1].
//
// Threads: all mixing state (sources, clips, positions) belongs to the main thread. At the end
// of every frame the mixer renders as many frames as its device asks for, in fixed blocks, into
// the AudioRing that the device reads (see AudioDevice.h). Nothing is allocated per mix.
// Without a device of its own it runs a 48 kHz null device driven by the engine clock
// (unscaled frame time, so a slowed or stopped game clock does not stretch the sound).
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioRing.h"
#include "platform/scene/Engine.h"

namespace platform {

class AudioSource;

class AudioMixer : public EngineSystem {
public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr size_t kBlockFrames = 512;

    explicit AudioMixer(Engine& engine);
    ~AudioMixer() override;

    // Takes the device (null: back to a null device). A device that fails to open is replaced
    // by a null device at the same rate, with an error in the log.
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    AudioRing& ring() { return ring_; }
    int sampleRate() const { return device_->sampleRate(); }

    // The listener: a gain over everything, and a pause that holds every source in place.
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float volume);
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // Renders `frames` stereo frames into `out` (2 × frames floats) and moves every playing
    // source on by as much. Used by endOfFrame; public for tools and tests.
    void render(float* out, size_t frames);

    void endOfFrame(float dt) override;
    // After everything else of the frame has had its say about the sources.
    int order() const override { return 1000; }

    size_t sourceCount() const { return sources_.size(); }

private:
    friend class AudioSource;
    void add(AudioSource* source);
    void remove(AudioSource* source);
    void updateActivity();

    Engine& engine_;
    std::unique_ptr<AudioDevice> device_;
    AudioRing ring_;
    std::vector<float> block_;
    std::vector<AudioSource*> sources_;
    float masterVolume_ = 1.0f;
    bool paused_ = false;
};

}  // namespace platform
