#pragma once
// A sound player on a scene node: one clip, played from the start by play(), heard through the
// engine's AudioMixer. Main thread only; what it says (isPlaying, time) follows the engine clock
// whether or not a device plays it.
//
// - pitch scales the playback speed (and so the length: a one-shot clip of L seconds ends after
//   L ÷ pitch); it is kept in [0, 3], 0 holding the sound in place;
// - volume is in [0, 1]; mute silences the source without stopping it, so it keeps playing and
//   keeps its position, and is heard again from there when unmuted;
// - a looping source wraps to the start; a one-shot source stops at its end (isPlaying false);
// - play-on-awake (off by default) starts the clip when the source first mixes on an active
//   node, unless play() or stop() was called before; again each time the node becomes active;
// - a source whose node becomes inactive, or which is disabled, stops;
// - pan places it between the speakers (-1 left, 1 right); a spatial source takes its pan from
//   where its node is seen from the listener (see AudioMixer::setListener);
// - the music bus is turned down while something asks the mixer to duck it.
#include <cstdint>
#include <memory>

#include "platform/scene/Component.h"

namespace platform {

class AudioClip;
class AudioMixer;

enum class AudioBus : uint8_t { Effects, Music };

class AudioSource : public Component {
public:
    static constexpr float kMaxPitch = 3.0f;

    AudioSource() = default;
    explicit AudioSource(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Stops the source when the clip changes.
    void setClip(std::shared_ptr<const AudioClip> clip);

    // Restarts from the beginning, also when already playing. Without a clip, does nothing.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }

    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool on) { playOnAwake_ = on; }

    // -1 full left, 0 centre, 1 full right; a mono clip pans at constant power (both sides at
    // full level in the centre), a stereo clip keeps its image and turns the far side down.
    float pan() const { return pan_; }
    void setPan(float pan);
    // Spatial with a spread above 0: the pan is the node's offset along the listener's right,
    // divided by the spread (so a source `spread` units to the right is full right). 0: setPan's.
    float spatialSpread() const { return spread_; }
    void setSpatialSpread(float spread);
    AudioBus bus() const { return bus_; }
    void setBus(AudioBus bus) { bus_ = bus; }

    // Playback position in seconds of the clip (at pitch 1); 0 when stopped.
    float time() const;
    void setTime(float seconds);

protected:
    void onAttach() override;
    void onDetach() override;

private:
    friend class AudioMixer;
    std::shared_ptr<const AudioClip> clip_;
    AudioMixer* mixer_ = nullptr;
    double position_ = 0;  // in clip frames
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
    float pan_ = 0.0f;
    float spread_ = 0.0f;
    AudioBus bus_ = AudioBus::Effects;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnAwake_ = false;
    bool playing_ = false;
    bool wasActive_ = false;   // active at the last frame's end
    bool controlled_ = false;  // play() or stop() since the node became active
    // The mixer's side: the renderer voice this source plays on (-1: none) and what it was told.
    int voice_ = -1;
    bool restarted_ = false;  // play() or setTime() since the voice was told
    bool ended_ = false;      // a one-shot that reached its end (not stopped)
    bool sentLoop_ = false;
    float sentGain_ = 0;
    float sentPan_ = 0;
    double sentStep_ = 0;
};

}  // namespace platform
