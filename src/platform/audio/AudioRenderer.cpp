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

// A decoded clip's frames.
struct ClipFrames {
    const float* data;
    size_t n;
    size_t channels;
    // Frame i0, and i1 (null past the end of a one-shot, i1 == n). Always there.
    bool get(size_t i0, size_t i1, const float*& a, const float*& b) const {
        a = data + i0 * channels;
        b = i1 < n ? data + i1 * channels : nullptr;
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
    bool get(size_t i0, size_t i1, const float*& a, const float*& b) {
        skipTo(i0);
        const uint64_t need = streamFrame + (i1 < n ? 1 : 0);
        if (need >= decoded) {
            decoded = stream.decoded();
            if (need >= decoded) return false;
        }
        a = stream.frame(streamFrame);
        b = i1 < n ? stream.frame(streamFrame + 1) : nullptr;
        return true;
    }
    void done() { stream.consumed(streamFrame); }
};

}  // namespace

// Adds the voice into `out`, moving it on by `step` clip frames per output frame, with linear
// interpolation between neighbouring clip frames; past the end of a one-shot clip the next frame
// counts as silence. A stream that has not decoded the frames yet holds the voice where it is
// (silent for the rest of this call); one that cannot decode them any more ends it.
template <class Frames>
void AudioRenderer::mix(Voice& v, float* out, size_t frames, Frames& from) {
    const AudioClip& clip = *v.clip;
    const size_t n = clip.frames();
    // Positions are summed step by step; a clip that ends exactly on a frame boundary must not
    // linger one more frame for a rounding error.
    const double end = static_cast<double>(n) - 1e-6;
    const bool stereo = clip.channels() == 2;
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
        const float *a, *b;
        if (!from.get(i0, i1, a, b)) {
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
        if (stereo) {
            const float l0 = a[0], r0 = a[1];
            const float l1 = b ? b[0] : 0.0f, r1 = b ? b[1] : 0.0f;
            l = l0 + (l1 - l0) * f;
            r = r0 + (r1 - r0) * f;
        } else {
            const float x0 = a[0], x1 = b ? b[0] : 0.0f;
            l = r = x0 + (x1 - x0) * f;
        }
        out[2 * i] += l * gain * left;
        out[2 * i + 1] += r * gain * right;
        position += step;
    }
    keep();
    from.done();
    if (v.position >= end) finished();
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
            mix(v, out, frames, from);
        } else {
            ClipFrames from{v.clip->samples().data(), v.clip->frames(), static_cast<size_t>(v.clip->channels())};
            mix(v, out, frames, from);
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
