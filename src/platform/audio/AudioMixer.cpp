#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace platform {

namespace {

// Adds `frames` frames of `s` into `out` at `gain`, moving its position on by `step` clip frames
// per output frame. Linear interpolation between neighbouring clip frames; past the end of a
// one-shot clip the next frame counts as silence.
void mixSource(const AudioClip& clip, float* out, size_t frames, double step, float gain, bool loop, double& position,
               bool& playing) {
    const size_t n = clip.frames();
    // Positions are summed step by step; a clip that ends exactly on a frame boundary must not
    // linger one more frame for a rounding error.
    const double end = static_cast<double>(n) - 1e-6;
    const float* data = clip.samples().data();
    const bool stereo = clip.channels() == 2;

    if (gain <= 0.0f) {
        // Muted or silent: only the position moves, as it would while heard.
        position += step * static_cast<double>(frames);
        if (position >= end) {
            if (loop)
                position = std::fmod(position, static_cast<double>(n));
            else {
                position = 0;
                playing = false;
            }
        }
        return;
    }

    for (size_t i = 0; i < frames; ++i) {
        if (position >= end) {
            if (loop) {
                position = std::fmod(position, static_cast<double>(n));
            } else {
                position = 0;
                playing = false;
                return;
            }
        }
        const size_t i0 = static_cast<size_t>(position);
        const float f = static_cast<float>(position - static_cast<double>(i0));
        const size_t i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : n);
        float l, r;
        if (stereo) {
            float l0 = data[2 * i0], r0 = data[2 * i0 + 1];
            float l1 = i1 < n ? data[2 * i1] : 0.0f, r1 = i1 < n ? data[2 * i1 + 1] : 0.0f;
            l = l0 + (l1 - l0) * f;
            r = r0 + (r1 - r0) * f;
        } else {
            float a = data[i0], b = i1 < n ? data[i1] : 0.0f;
            l = r = a + (b - a) * f;
        }
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
        position += step;
    }
    if (position >= end) {
        if (loop)
            position = std::fmod(position, static_cast<double>(n));
        else {
            position = 0;
            playing = false;
        }
    }
}

}  // namespace

AudioMixer::AudioMixer(Engine& engine)
    : engine_(engine), device_(std::make_unique<NullAudioDevice>(kDefaultSampleRate)), ring_(8192) {
    block_.assign(kBlockFrames * AudioRing::kChannels, 0.0f);
    device_->open(ring_);
}

AudioMixer::~AudioMixer() {
    if (device_) device_->close();
    // Sources outliving the mixer (they should not: nodes go before systems) must not call back.
    for (AudioSource* s : sources_) s->mixer_ = nullptr;
}

void AudioMixer::setDevice(std::unique_ptr<AudioDevice> device) {
    int rate = device ? device->sampleRate() : kDefaultSampleRate;
    device_->close();
    ring_.skip(ring_.available());
    if (device && !device->open(ring_)) {
        Log::error("AudioMixer: audio device failed to open; sound goes to a null device");
        device.reset();
    }
    if (!device) {
        device = std::make_unique<NullAudioDevice>(rate);
        device->open(ring_);
    }
    device_ = std::move(device);
}

void AudioMixer::setMasterVolume(float volume) { masterVolume_ = std::isfinite(volume) ? clamp01(volume) : 0.0f; }

void AudioMixer::add(AudioSource* source) { sources_.push_back(source); }

void AudioMixer::remove(AudioSource* source) {
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it != sources_.end()) {
        *it = sources_.back();
        sources_.pop_back();
    }
}

void AudioMixer::updateActivity() {
    for (AudioSource* s : sources_) {
        const bool active = s->isActiveAndEnabled();
        if (!active) {
            if (s->playing_) {
                s->playing_ = false;
                s->position_ = 0;
            }
            s->wasActive_ = false;
            s->controlled_ = false;
            continue;
        }
        if (!s->wasActive_) {
            s->wasActive_ = true;
            if (s->playOnAwake_ && !s->controlled_ && !s->playing_) {
                s->play();
                s->controlled_ = false;
            }
        }
    }
}

void AudioMixer::render(float* out, size_t frames) {
    std::fill(out, out + frames * AudioRing::kChannels, 0.0f);
    if (paused_) return;
    const double rate = static_cast<double>(device_->sampleRate());
    for (AudioSource* s : sources_) {
        if (!s->playing_) continue;
        const AudioClip* clip = s->clip_.get();
        if (!clip || clip->empty()) {
            s->playing_ = false;
            continue;
        }
        const double step = static_cast<double>(s->pitch_) * clip->sampleRate() / rate;
        const float gain = s->mute_ ? 0.0f : s->volume_;
        mixSource(*clip, out, frames, step, gain, s->loop_, s->position_, s->playing_);
    }
    const float master = masterVolume_;
    for (size_t i = 0, n = frames * AudioRing::kChannels; i < n; ++i) out[i] = clamp(out[i] * master, -1.0f, 1.0f);
}

void AudioMixer::endOfFrame(float /*dt*/) {
    updateActivity();
    size_t remaining = device_->framesToRender(engine_.time().unscaledDeltaTime, ring_);
    while (remaining > 0) {
        size_t n = std::min({remaining, kBlockFrames, ring_.freeSpace()});
        if (n == 0) break;  // the device is not draining; it asked for more than it can hold
        render(block_.data(), n);
        ring_.write(block_.data(), n);
        device_->blockWritten(ring_);
        remaining -= n;
    }
}

}  // namespace platform
