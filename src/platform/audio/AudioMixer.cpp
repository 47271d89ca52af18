/*
 * Keeps every registered source's position on the main thread and, while the device is audible,
 * tells the renderer what changed since the last accepted command. endOfFrame() drives it: sources
 * becoming active or inactive are settled first, then the music duck moves, then publish()
 * compares each source with the values last sent, and only then do the positions advance. Voice
 * numbers come from a ring of free ones. A command refused by a full queue leaves the recorded
 * state alone in publish(), so the next frame tries again.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

AudioMixer::AudioMixer(Engine& engine)
    : engine_(engine),
      renderer_(std::make_unique<AudioRenderer>(kDefaultSampleRate)),
      device_(std::make_unique<NullAudioDevice>(kDefaultSampleRate)),
      clock_(kDefaultSampleRate) {
    // Each clip waiting here belongs to a command still in the queue, so the queue's capacity
    // bounds them.
    retired_.reserve(AudioRenderer::kQueueCapacity);
    // Fills the ring of free voices, which is empty until now; takeVoice() would otherwise find
    // none.
    dropVoices();
    device_->open(*renderer_);
}

AudioMixer::~AudioMixer() {
    if (device_) device_->close();
    streamer_.reset();  // after the device: no voice reads a stream any more
    // Sources outliving the mixer (they should not: nodes go before systems) must not call back.
    for (AudioSource* s : sources_) s->mixer_ = nullptr;
}

// The old device is closed before the voices, clips and renderer state go, since reset() may run
// only while nobody renders. Sources keep playing_ and position_, so the first audible frame
// starts them again where they are.
void AudioMixer::setDevice(std::unique_ptr<AudioDevice> device) {
    const int rate = device ? device->sampleRate() : kDefaultSampleRate;
    device_->close();
    dropVoices();
    renderer_->reset(rate);
    if (device && !device->open(*renderer_)) {
        Log::error("AudioMixer: audio device failed to open; sound goes to a null device");
        device.reset();
    }
    // Reached both for a null argument and after a failed open; either way the renderer is already
    // reset to the same rate.
    if (!device) {
        device = std::make_unique<NullAudioDevice>(rate);
        device->open(*renderer_);
    }
    device_ = std::move(device);
    clock_ = FrameClock(device_->sampleRate());
    audible_ = false;  // asked at the next frame
}

void AudioMixer::setMasterVolume(float volume) {
    // NaN or infinity becomes silence, so no such gain reaches the renderer.
    masterVolume_ = std::isfinite(volume) ? clamp01(volume) : 0.0f;
    masterSent_ = false;
}

void AudioMixer::setPaused(bool paused) {
    paused_ = paused;
    masterSent_ = false;
}

void AudioMixer::applicationPause(bool paused) {
    suspended_ = paused;
    masterSent_ = false;
}

// One bit per reason: with Menu and Ad both on duckers_ is 3, and ending Ad leaves 1, so the music
// stays ducked.
void AudioMixer::setDucked(DuckReason why, bool on) {
    const auto bit = static_cast<uint8_t>(why);
    duckers_ = on ? static_cast<uint8_t>(duckers_ | bit) : static_cast<uint8_t>(duckers_ & ~bit);
}

float AudioMixer::panOf(const AudioSource& s) const {
    Node* ear = listener_.get();
    if (s.spread_ <= 0 || !ear || !s.node()) return s.pan_;
    const Vector3 offset = s.node()->position() - ear->position();
    // Distance along the listener's right axis as a share of spread_: 5 units to the right with a
    // spread of 10 gives 0.5, and 10 or more gives full right.
    const float pan = Vector3::dot(offset, ear->right()) / s.spread_;
    return std::isfinite(pan) ? clamp(pan, -1.0f, 1.0f) : 0.0f;
}

float AudioMixer::gainOf(const AudioSource& s) const {
    // Mute is only a gain of zero; the source keeps its voice and its position moves on.
    if (s.mute_) return 0.0f;
    return s.bus_ == AudioBus::Music ? s.volume_ * musicGain_ : s.volume_;
}

void AudioMixer::add(AudioSource* source) { sources_.push_back(source); }

void AudioMixer::remove(AudioSource* source) {
    if (source->voice_ >= 0) {
        AudioCommand stop;
        stop.kind = AudioCommand::Kind::Stop;
        stop.voice = static_cast<uint16_t>(source->voice_);
        if (audible_) renderer_->send(stop);
        letGoOfStream(source->voice_);
        giveBack(source->voice_);
        source->voice_ = -1;
    }
    // The last source fills the gap, so the order of sources_ is not kept.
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
                // With ended_ cleared, publish() sends a Stop for the voice instead of letting it
                // play out.
                s->ended_ = false;
                s->position_ = 0;
            }
            s->wasActive_ = false;
            s->controlled_ = false;
            continue;
        }
        // True once per activation, so playOnAwake_ does not start a source again on later frames.
        if (!s->wasActive_) {
            s->wasActive_ = true;
            if (s->playOnAwake_ && !s->controlled_ && !s->playing_) {
                s->play();
                s->controlled_ = false;
            }
        }
    }
}

// --- voices ---

void AudioMixer::dropVoices() {
    for (AudioSource* s : sources_) s->voice_ = -1;
    for (auto& clip : voiceClips_) clip.reset();
    voiceStreams_.fill(nullptr);
    if (streamer_) streamer_->releaseAll();
    retired_.clear();
    for (size_t i = 0; i < freeVoices_.size(); ++i) freeVoices_[i] = static_cast<uint16_t>(i);
    freeHead_ = 0;
    freeCount_ = freeVoices_.size();
    masterSent_ = false;
}

// Takes the voice that has been free longest. After three takes from a full ring of 128 the head
// is 3 and the count 125, so giveBack() writes at (3 + 125) % 128 = 0, behind all the others.
int AudioMixer::takeVoice() {
    if (freeCount_ == 0) return -1;
    const int v = freeVoices_[freeHead_];
    freeHead_ = (freeHead_ + 1) % freeVoices_.size();
    --freeCount_;
    return v;
}

void AudioMixer::giveBack(int voice) {
    freeVoices_[(freeHead_ + freeCount_) % freeVoices_.size()] = static_cast<uint16_t>(voice);
    ++freeCount_;
}

void AudioMixer::letGoOfStream(int voice) {
    AudioStream*& held = voiceStreams_[static_cast<size_t>(voice)];
    if (held) streamer_->release(held);
    held = nullptr;
}

void AudioMixer::releaseRetired() {
    const size_t applied = renderer_->applied();
    retired_.erase(
        std::remove_if(retired_.begin(), retired_.end(), [&](const Retired& r) { return r.after <= applied; }),
        retired_.end());
}

double AudioMixer::stepOf(const AudioSource& s) const {
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz device steps 0.91875.
    // publish() and advance() share this, which keeps the voice and the source's clock at one
    // speed. The source must have a clip.
    return static_cast<double>(s.pitch_) * s.clip_->sampleRate() / static_cast<double>(device_->sampleRate());
}

// Starts the source on a new voice, or restarts it on the one it holds. On false the source's
// voice and sent values are unchanged, and restarted_ stays set, so publish() asks again next
// frame.
bool AudioMixer::start(AudioSource& s, double step, float gain, float pan) {
    const bool fresh = s.voice_ < 0;
    const int voice = fresh ? takeVoice() : s.voice_;
    if (voice < 0) {
        if (!warnedVoices_) {
            Log::warning("AudioMixer: more than " + std::to_string(AudioRenderer::kMaxVoices) +
                         " sounds at once; the newest are not heard");
            warnedVoices_ = true;
        }
        return false;
    }
    AudioStream* stream = nullptr;
    if (s.clip_->streamed()) {
        if (!streamer_) streamer_ = std::make_unique<AudioStreamer>();
        stream = streamer_->open(s.clip_, static_cast<uint64_t>(s.position_));
        if (!stream) {
            if (!warnedStreams_) {
                Log::warning("AudioMixer: more than " + std::to_string(AudioStreamer::kMaxStreams) +
                             " streamed clips at once; the newest are not heard");
                warnedStreams_ = true;
            }
            if (fresh) {
                // Undoes takeVoice() by stepping the head back one, from 0 to 127 for instance.
                // The slot still holds the number because nothing has been given back in between.
                freeHead_ = (freeHead_ + freeVoices_.size() - 1) % freeVoices_.size();
                ++freeCount_;
            }
            return false;
        }
    }
    AudioCommand c;
    c.kind = AudioCommand::Kind::Start;
    c.voice = static_cast<uint16_t>(voice);
    c.clip = s.clip_.get();
    c.stream = stream;
    c.position = s.position_;
    c.step = step;
    c.gain = gain;
    c.pan = pan;
    c.loop = s.loop_;
    if (!renderer_->send(c)) {
        if (stream) streamer_->release(stream, 2);
        if (fresh) {
            // Back at the head, so the voice order does not change.
            freeHead_ = (freeHead_ + freeVoices_.size() - 1) % freeVoices_.size();
            ++freeCount_;
        }
        return false;
    }
    auto& held = voiceClips_[static_cast<size_t>(voice)];
    // The same clip keeps its reference. A different one is retired under a count that includes
    // the Start just sent: if that was command 41, the old clip goes once 41 are applied.
    if (held != s.clip_) {
        // Never dropped here: the renderer may still be reading it.
        if (held) retired_.push_back({renderer_->sent(), std::move(held)});
        held = s.clip_;
    }
    letGoOfStream(voice);
    voiceStreams_[static_cast<size_t>(voice)] = stream;
    s.voice_ = voice;
    s.sentStep_ = step;
    s.sentGain_ = gain;
    s.sentPan_ = pan;
    s.sentLoop_ = s.loop_;
    return true;
}

void AudioMixer::publish() {
    if (!masterSent_) {
        AudioCommand m;
        m.kind = AudioCommand::Kind::Master;
        m.gain = masterVolume_;
        m.loop = paused_ || suspended_;
        masterSent_ = renderer_->send(m);
    }
    for (AudioSource* s : sources_) {
        if (s->playing_ && s->clip_ && !s->clip_->empty()) {
            const double step = stepOf(*s);
            const float gain = gainOf(*s);
            const float pan = panOf(*s);
            if (s->voice_ < 0 || s->restarted_) {
                if (start(*s, step, gain, pan)) s->restarted_ = false;
            } else if (step != s->sentStep_ || gain != s->sentGain_ || pan != s->sentPan_ || s->loop_ != s->sentLoop_) {
                AudioCommand u;
                u.kind = AudioCommand::Kind::Update;
                u.voice = static_cast<uint16_t>(s->voice_);
                u.step = step;
                u.gain = gain;
                u.pan = pan;
                u.loop = s->loop_;
                // Sent values change only when the queue accepts the command; otherwise the
                // difference remains and is sent next frame.
                if (renderer_->send(u)) {
                    s->sentStep_ = step;
                    s->sentGain_ = gain;
                    s->sentPan_ = pan;
                    s->sentLoop_ = s->loop_;
                }
            }
        } else if (s->voice_ >= 0) {
            bool freed = s->ended_;  // a one-shot that ended plays out on its own
            if (!freed) {
                AudioCommand stop;
                stop.kind = AudioCommand::Kind::Stop;
                stop.voice = static_cast<uint16_t>(s->voice_);
                // If the Stop is refused the source keeps its voice, so no other source can take
                // it while it still sounds.
                freed = renderer_->send(stop);
            }
            if (freed) {
                // The clip stays in voiceClips_, because the voice may still be fading or playing
                // out; start() retires it when another clip takes the voice.
                letGoOfStream(s->voice_);
                giveBack(s->voice_);
                s->voice_ = -1;
            }
        }
    }
}

// --- the sources' clocks ---

void AudioMixer::advance(size_t frames) {
    if (frames == 0) return;
    for (AudioSource* s : sources_) {
        if (!s->playing_) continue;
        const AudioClip* clip = s->clip_.get();
        if (!clip || clip->empty()) {
            s->playing_ = false;
            continue;
        }
        const double n = static_cast<double>(clip->frames());
        s->position_ += stepOf(*s) * static_cast<double>(frames);
        // A clip that ends exactly on a frame boundary must not linger one more frame for a
        // rounding error.
        if (s->position_ >= n - 1e-6) {
            if (s->loop_) {
                // Handles several rounds in one step: position 2300 in a clip of 1000 frames
                // becomes 300.
                s->position_ = std::fmod(s->position_, n);
            } else {
                s->position_ = 0;
                s->playing_ = false;
                s->ended_ = true;
            }
        }
    }
}

void AudioMixer::endOfFrame(float /*dt*/) {
    updateActivity();
    const double seconds = engine_.time().unscaledDeltaTime;
    // The duck fades in and out; it does not move while everything is held.
    const float duckTarget = duckers_ ? kDuckGain : 1.0f;
    if (musicGain_ != duckTarget && !suspended_) {
        // Exponential approach, independent of frame rate: a 1/60 s frame gives k of about 0.13,
        // so a duck from 1 first falls to about 0.91.
        const float k = 1.0f - std::exp(-static_cast<float>(seconds) / kDuckSeconds);
        musicGain_ += (duckTarget - musicGain_) * k;
        // The curve alone only creeps toward its target; snapping ends the stream of Update
        // commands for music sources.
        if (std::fabs(musicGain_ - duckTarget) < 0.002f) musicGain_ = duckTarget;
    }
    const bool audible = device_->audible();
    if (audible_ && !audible) dropVoices();
    audible_ = audible;
    if (audible_) {
        releaseRetired();
        publish();
    }
    if (streamer_) streamer_->report();
    // Runs while paused too, with the frames discarded, so held time is not added to the positions
    // on resuming.
    const size_t frames = clock_.advance(seconds);
    if (!paused_ && !suspended_) advance(frames);
    device_->frameEnd(seconds);
}

}  // namespace platform
