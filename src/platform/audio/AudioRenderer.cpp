#include "platform/audio/AudioRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"

namespace platform {

namespace {

constexpr float kRampStep = 1.0f / static_cast<float>(AudioRenderer::kRampFrames);

float approach(float now, float target) {
    return now < target ? std::min(now + kRampStep, target) : std::max(now - kRampStep, target);
}

}  // namespace

AudioRenderer::AudioRenderer(int sampleRate) : queue_(kQueueCapacity), limiter_(sampleRate) {}

void AudioRenderer::reset(int sampleRate) {
    queue_.clear();
    voices_.fill(Voice{});
    limiter_.reset(sampleRate);
    master_ = masterTarget_ = 1.0f;
    paused_ = false;
}

void AudioRenderer::panGains(float pan, bool stereo, float& left, float& right) {
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    if (stereo) {
        constexpr float kHalfPi = 1.5707963f;
        left = p > 0 ? std::cos(p * kHalfPi) : 1.0f;
        right = p < 0 ? std::cos(-p * kHalfPi) : 1.0f;
        return;
    }
    constexpr float kQuarterPi = 0.78539816f, kSqrt2 = 1.4142136f;
    const float a = (p + 1.0f) * kQuarterPi;
    left = kSqrt2 * std::cos(a);
    right = kSqrt2 * std::sin(a);
}

size_t AudioRenderer::activeVoices() const {
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

void AudioRenderer::drop(Voice& v) {
    if (v.stream) v.stream->release();
    v.stream = nullptr;
    v.clip = nullptr;
}

void AudioRenderer::apply(const AudioCommand& c) {
    if (c.kind == AudioCommand::Kind::Master) {
        volume_ = c.gain;
        paused_ = c.loop;
        masterTarget_ = paused_ ? 0.0f : volume_;
        return;
    }
    if (c.voice >= kMaxVoices) {
        if (c.stream) c.stream->release();
        return;
    }
    Voice& v = voices_[c.voice];
    switch (c.kind) {
        case AudioCommand::Kind::Start:
            drop(v);
            v.stream = c.stream;
            // A streamed clip plays only from its stream.
            if (c.clip && !c.clip->empty() && (!c.clip->streamed() || c.stream)) v.clip = c.clip;
            if (!v.clip) drop(v);
            v.position = c.position;
            v.clipFrame = static_cast<size_t>(c.position);
            v.streamFrame = 0;
            v.step = c.step;
            v.gain = v.target = c.gain;
            if (v.clip) panGains(c.pan, v.clip->channels() == 2, v.leftTarget, v.rightTarget);
            v.left = v.leftTarget;
            v.right = v.rightTarget;
            v.loop = c.loop;
            v.stopping = false;
            v.started = false;
            break;
        case AudioCommand::Kind::Update:
            if (!v.clip || v.stopping) break;
            v.step = c.step;
            v.target = c.gain;
            panGains(c.pan, v.clip->channels() == 2, v.leftTarget, v.rightTarget);
            v.loop = c.loop;
            break;
        case AudioCommand::Kind::Stop:
            v.target = 0;
            v.stopping = true;
            break;
        case AudioCommand::Kind::Master: break;
    }
}

namespace {

// Where a voice's frames come from. get<Stereo>(i0, i1, a, b) reads frame i0 into `a` and i1
// into `b` (one value per channel; b untouched past the end of a one-shot, i1 == n).

// A decoded clip's frames.
struct ClipFrames {
    const float* data;
    size_t n;
    template <bool Stereo>
    bool get(size_t i0, size_t i1, float* a, float* b) const {
        constexpr size_t ch = Stereo ? 2 : 1;
        a[0] = data[i0 * ch];
        if constexpr (Stereo) a[1] = data[i0 * ch + 1];
        if (i1 < n) {
            b[0] = data[i1 * ch];
            if constexpr (Stereo) b[1] = data[i1 * ch + 1];
        }
        return true;
    }
    void skipTo(size_t) {}
    void done() {}
};

// A 16-bit clip's frames, each sample made a float as decoding it would have.
struct Pcm16Frames {
    const int16_t* data;
    size_t n;
    template <bool Stereo>
    bool get(size_t i0, size_t i1, float* a, float* b) const {
        constexpr size_t ch = Stereo ? 2 : 1;
        a[0] = AudioClip::fromPcm16(data[i0 * ch]);
        if constexpr (Stereo) a[1] = AudioClip::fromPcm16(data[i0 * ch + 1]);
        if (i1 < n) {
            b[0] = AudioClip::fromPcm16(data[i1 * ch]);
            if constexpr (Stereo) b[1] = AudioClip::fromPcm16(data[i1 * ch + 1]);
        }
        return true;
    }
    void skipTo(size_t) {}
    void done() {}
};

// A streamed clip's frames, from its ring: the stream frame follows the clip frame, on across
// the clip's end (the stream goes round as a looping voice does).
struct StreamFrames {
    AudioStream& stream;
    size_t n;
    uint64_t& streamFrame;  // the voice's, of clip frame `clipFrame`
    size_t& clipFrame;
    uint64_t decoded = stream.decoded();

    void skipTo(size_t i0) {
        if (i0 == clipFrame) return;
        streamFrame += i0 > clipFrame ? i0 - clipFrame : i0 + n - clipFrame;
        clipFrame = i0;
    }
    // False while the frames are not decoded yet.
    template <bool Stereo>
    bool get(size_t i0, size_t i1, float* a, float* b) {
        skipTo(i0);
        const uint64_t need = streamFrame + (i1 < n ? 1 : 0);
        if (need >= decoded) {
            decoded = stream.decoded();
            if (need >= decoded) return false;
        }
        const float* f = stream.frame(streamFrame);
        a[0] = f[0];
        if constexpr (Stereo) a[1] = f[1];
        if (i1 < n) {
            f = stream.frame(streamFrame + 1);
            b[0] = f[0];
            if constexpr (Stereo) b[1] = f[1];
        }
        return true;
    }
    void done() { stream.consumed(streamFrame); }
};

}  // namespace

// Adds the voice into `out`, moving it on by `step` clip frames per output frame, with linear
// interpolation between neighbouring clip frames; past the end of a one-shot clip the next frame
// counts as silence. A stream that has not decoded the frames yet holds the voice where it is
// (silent for the rest of this call); one that cannot decode them any more ends it.
template <bool Stereo, class Frames>
void AudioRenderer::mix(Voice& v, float* out, size_t frames, Frames& from) {
    const AudioClip& clip = *v.clip;
    const size_t n = clip.frames();
    // Positions are summed step by step; a clip that ends exactly on a frame boundary must not
    // linger one more frame for a rounding error.
    const double end = static_cast<double>(n) - 1e-6;
    auto finished = [&] {
        if (v.loop) {
            v.position = std::fmod(v.position, static_cast<double>(n));
            return false;
        }
        drop(v);
        return true;
    };

    if (v.gain == 0.0f && v.target == 0.0f) {
        v.left = v.leftTarget;
        v.right = v.rightTarget;
        if (v.stopping) {
            drop(v);
            return;
        }
        // Muted: only the position moves, as it would while heard.
        v.position += v.step * static_cast<double>(frames);
        if (v.position >= end && finished()) return;
        from.skipTo(static_cast<size_t>(v.position));
        from.done();
        return;
    }

    // Locals, so that writing `out` cannot be taken to change the voice.
    double position = v.position;
    const double step = v.step;
    float gain = v.gain;
    const float target = v.target;
    float left = v.left, right = v.right;
    const float leftTarget = v.leftTarget, rightTarget = v.rightTarget;
    auto keep = [&] {
        v.position = position;
        v.gain = gain;
        v.left = left;
        v.right = right;
    };
    for (size_t i = 0; i < frames; ++i) {
        if (position >= end) {
            v.position = position;
            v.gain = gain;
            if (finished()) return;
            position = v.position;
        }
        const size_t i0 = static_cast<size_t>(position);
        const size_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : n);
        float a[2], b[2] = {0.0f, 0.0f};
        if (!from.template get<Stereo>(i0, i1, a, b)) {
            keep();
            from.done();
            if (v.stream && v.stream->failed()) drop(v);
            return;
        }
        if (left != leftTarget) left = approach(left, leftTarget);
        if (right != rightTarget) right = approach(right, rightTarget);
        if (gain != target) {
            gain = approach(gain, target);
            if (gain == 0.0f && v.stopping) {
                drop(v);
                return;
            }
        }
        const float f = static_cast<float>(position - static_cast<double>(i0));
        float l, r;
        if constexpr (Stereo) {
            l = a[0] + (b[0] - a[0]) * f;
            r = a[1] + (b[1] - a[1]) * f;
        } else {
            l = r = a[0] + (b[0] - a[0]) * f;
        }
        out[2 * i] += l * gain * left;
        out[2 * i + 1] += r * gain * right;
        position += step;
    }
    keep();
    from.done();
    if (v.position >= end) finished();
}

template <class Frames>
void AudioRenderer::mixAs(Voice& v, float* out, size_t frames, Frames& from) {
    if (v.clip->channels() == 2)
        mix<true>(v, out, frames, from);
    else
        mix<false>(v, out, frames, from);
}

void AudioRenderer::render(float* out, size_t frames) {
    AudioCommand c;
    while (queue_.pop(c)) apply(c);
    std::fill(out, out + frames * 2, 0.0f);
    // Paused and faded out: everything holds where it is.
    if (paused_ && master_ == 0.0f) return;
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        if (v.stream) {
            if (!v.started) {
                // Held, untouched, until the worker is well ahead.
                if (v.stream->decoded() < AudioStream::kStartFrames && !v.stream->failed()) continue;
                v.started = true;
            }
            StreamFrames from{*v.stream, v.clip->frames(), v.streamFrame, v.clipFrame};
            mixAs(v, out, frames, from);
        } else if (!v.clip->pcm16().empty()) {
            Pcm16Frames from{v.clip->pcm16().data(), v.clip->frames()};
            mixAs(v, out, frames, from);
        } else {
            ClipFrames from{v.clip->samples().data(), v.clip->frames()};
            mixAs(v, out, frames, from);
        }
    }
    for (size_t i = 0; i < frames; ++i) {
        if (master_ != masterTarget_) master_ = approach(master_, masterTarget_);
        out[2 * i] *= master_;
        out[2 * i + 1] *= master_;
    }
    limiter_.process(out, frames);
}

}  // namespace platform
