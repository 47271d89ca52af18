/*
 * Holds the state of one sound for the main thread: play(), stop() and setTime() only move the
 * position and set flags, and the setters force their values into range. The source registers
 * itself with the engine's mixer while it is attached; as a friend, the mixer can read and change
 * the same private fields.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Math.h"
#include "platform/scene/Engine.h"

namespace platform {

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    stop();
    // stop() has just set this; clearing it afterwards keeps a clip change from counting as a
    // play() or stop() call.
    controlled_ = false;
    clip_ = std::move(clip);
}

void AudioSource::play() {
    controlled_ = true;
    if (!clip_ || clip_->empty()) {
        playing_ = false;
        return;
    }
    position_ = 0;
    playing_ = true;
    restarted_ = true;
    ended_ = false;
}

void AudioSource::stop() {
    controlled_ = true;
    playing_ = false;
    ended_ = false;
    position_ = 0;
}

void AudioSource::setPitch(float pitch) { pitch_ = std::isfinite(pitch) ? clamp(pitch, 0.0f, kMaxPitch) : 0.0f; }

void AudioSource::setVolume(float volume) { volume_ = std::isfinite(volume) ? clamp01(volume) : 0.0f; }

void AudioSource::setPan(float pan) { pan_ = std::isfinite(pan) ? clamp(pan, -1.0f, 1.0f) : 0.0f; }

void AudioSource::setSpatialSpread(float spread) { spread_ = std::isfinite(spread) && spread > 0 ? spread : 0.0f; }

float AudioSource::time() const {
    if (!clip_ || clip_->sampleRate() <= 0) return 0.0f;
    return static_cast<float>(position_ / clip_->sampleRate());
}

void AudioSource::setTime(float seconds) {
    if (!clip_ || clip_->empty() || !std::isfinite(seconds)) return;
    double frames = static_cast<double>(clip_->frames());
    position_ = std::clamp(static_cast<double>(seconds) * clip_->sampleRate(), 0.0, frames);
    // At the end a looping source goes to the start: 5 s into a 2 s clip at 48 kHz clamps to
    // 96000, then becomes 0.
    if (position_ >= frames) position_ = loop_ ? 0.0 : frames;
    restarted_ = true;
}

void AudioSource::onAttach() {
    mixer_ = &node()->engine()->system<AudioMixer>();
    mixer_->add(this);
}

void AudioSource::onDetach() {
    if (mixer_) mixer_->remove(this);
    mixer_ = nullptr;
}

}  // namespace platform
