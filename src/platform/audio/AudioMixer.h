#pragma once
// The engine's sound system, main-thread half. It keeps every AudioSource's clock: positions
// move on by the unscaled frame time (so a slowed or stopped game clock does not stretch the
// sound), and isPlaying/time answer from them, the same with or without a device. A device
// that someone hears gets, at the end of each frame, what changed (a source started, restarted,
// stopped, changed its pitch or volume; the master volume and pause) as commands for its
// AudioRenderer, which mixes on the device's thread (see AudioRenderer.h). With the null device
// nothing is handed over and nothing is mixed.
//
// Voices: each playing source holds one of the renderer's voices. A one-shot that ends by
// itself gives its voice back without stopping it, so the device plays it to its very end even
// when the renderer runs a little behind the main thread's clock; freed voices are reused in
// the order they were freed. Clips handed to the renderer are kept alive here until it has
// applied the command that replaced them.
//
// Pan: a spatial source is panned by where its node is seen from the listener node (the camera,
// as a rule); the music bus ducks while anyone asks (a menu over the game, an ad) and comes back
// over a fraction of a second; everything holds in place while the application is in the
// background, and goes on from there when it returns.
//
// A streamed clip (long music) plays from an AudioStream opened for its voice at each start, which
// the mixer's AudioStreamer decodes ahead on a thread of its own (made with the first such
// start; with the null device there is none). The mixer writes what the streams report to the
// log at the end of each frame.
//
// Nothing is allocated per frame. Without a device of its own the mixer runs a 48 kHz null
// device.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioRenderer.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/NodeHandle.h"

namespace platform {

class AudioClip;
class AudioSource;
class AudioStream;
class AudioStreamer;
class Engine;
class Node;

// Who asks for the music to duck; it is ducked while any of them asks.
enum class DuckReason : uint8_t { Menu = 1, Ad = 2 };

class AudioMixer : public EngineSystem {
public:
    static constexpr int kDefaultSampleRate = 48000;

    explicit AudioMixer(Engine& engine);
    ~AudioMixer() override;

    // Takes the device (null: back to a null device). A device that fails to open is replaced
    // by a null device at the same rate, with an error in the log.
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    AudioRenderer& renderer() { return *renderer_; }
    int sampleRate() const { return device_->sampleRate(); }
    // The device was audible at the last frame.
    bool audible() const { return audible_; }

    // The listener: a gain over everything, and a pause that holds every source in place.
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float volume);
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    // Held because the application is in the background (the engine says so).
    bool suspended() const { return suspended_; }
    void applicationPause(bool paused) override;

    // The node spatial sources are heard from (null: none; they play centred). Kept weakly.
    void setListener(Node* node) { listener_ = NodeHandle(node); }
    Node* listener() const { return listener_.get(); }
    // The pan a source gets now: its own, or from its place relative to the listener.
    float panOf(const AudioSource& source) const;

    static constexpr float kDuckGain = 0.3f;      // about -10 dB
    static constexpr float kDuckSeconds = 0.12f;  // time constant of the fade both ways
    void setDucked(DuckReason why, bool on);
    bool ducked() const { return duckers_ != 0; }
    // The music bus's gain now (1, falling toward kDuckGain while ducked).
    float musicGain() const { return musicGain_; }

    void endOfFrame(float dt) override;
    // After everything else of the frame has had its say about the sources.
    int order() const override { return 1000; }

    // Null until a streamed clip first plays.
    AudioStreamer* streamer() { return streamer_.get(); }

    size_t sourceCount() const { return sources_.size(); }
    size_t voicesInUse() const { return AudioRenderer::kMaxVoices - freeCount_; }

private:
    friend class AudioSource;
    struct Retired {
        size_t after;  // free once the renderer has applied this many commands
        std::shared_ptr<const AudioClip> clip;
    };

    void add(AudioSource* source);
    void remove(AudioSource* source);
    void updateActivity();
    // The device stopped rendering (closed, lost): the renderer starts again from nothing.
    void dropVoices();
    void publish();
    bool start(AudioSource& s, double step, float gain, float pan);
    int takeVoice();
    void giveBack(int voice);
    // The voice's stream: the mixer will not name it again.
    void letGoOfStream(int voice);
    void releaseRetired();
    void advance(size_t frames);
    double stepOf(const AudioSource& s) const;

    Engine& engine_;
    std::unique_ptr<AudioRenderer> renderer_;
    std::unique_ptr<AudioDevice> device_;
    FrameClock clock_;
    std::vector<AudioSource*> sources_;
    std::array<std::shared_ptr<const AudioClip>, AudioRenderer::kMaxVoices> voiceClips_;
    std::array<AudioStream*, AudioRenderer::kMaxVoices> voiceStreams_{};
    std::unique_ptr<AudioStreamer> streamer_;
    std::vector<Retired> retired_;
    std::array<uint16_t, AudioRenderer::kMaxVoices> freeVoices_{};
    size_t freeHead_ = 0;
    size_t freeCount_ = 0;
    float gainOf(const AudioSource& s) const;

    NodeHandle listener_;
    float masterVolume_ = 1.0f;
    float musicGain_ = 1.0f;
    uint8_t duckers_ = 0;
    bool suspended_ = false;
    bool paused_ = false;
    bool masterSent_ = false;
    bool audible_ = false;
    bool warnedVoices_ = false;
    bool warnedStreams_ = false;
};

}  // namespace platform
