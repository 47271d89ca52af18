#include "platform/audio/AudioLimiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

void AudioLimiter::reset(int sampleRate) {
    const int rate = sampleRate > 0 ? sampleRate : 48000;
    lookahead_ = std::max<size_t>(1, static_cast<size_t>(std::lround(kLookaheadSeconds * rate)));
    // Rings of a power of two at least one frame longer than the look-ahead.
    size_t size = 2;
    while (size < lookahead_ + 1) size <<= 1;
    mask_ = size - 1;
    delay_.assign(size * 2, 0.0f);
    need_.assign(size, 1.0f);
    minFrame_.assign(size, 0);
    minGain_.assign(size, 1.0f);
    minHead_ = minTail_ = 0;
    frame_ = 0;
    gain_ = 1.0f;
    lowest_ = 1.0f;
    // The gain falls to within 1 % of a coming peak's need over the look-ahead, and recovers
    // with the release time constant.
    attack_ = static_cast<float>(1.0 - std::exp(-4.6 / static_cast<double>(lookahead_)));
    release_ = static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate)));
}

float AudioLimiter::takeLowestGain() {
    float g = lowest_;
    lowest_ = 1.0f;
    return g;
}

void AudioLimiter::process(float* io, size_t frames) {
    const unsigned long long window = lookahead_ + 1;
    float gain = gain_, lowest = lowest_;
    for (size_t i = 0; i < frames; ++i, ++frame_) {
        const float l = io[2 * i], r = io[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;

        // In at `frame_`, out the frame that went in `lookahead_` frames ago.
        const size_t in = frame_ & mask_, out = (frame_ - lookahead_) & mask_;
        const float outL = delay_[2 * out], outR = delay_[2 * out + 1];
        const float outNeed = frame_ >= lookahead_ ? need_[out] : 1.0f;
        delay_[2 * in] = l;
        delay_[2 * in + 1] = r;
        need_[in] = need;

        // Lowest need over the window, from the leaving frame to the newest.
        while (minTail_ != minHead_ && minGain_[(minTail_ - 1) & mask_] >= need) --minTail_;
        minFrame_[minTail_ & mask_] = frame_;
        minGain_[minTail_ & mask_] = need;
        ++minTail_;
        while (minFrame_[minHead_ & mask_] + window <= frame_) ++minHead_;
        const float target = minGain_[minHead_ & mask_];

        gain += (target - gain) * (target < gain ? attack_ : release_);
        const float g = std::min(gain, outNeed);
        lowest = std::min(lowest, g);
        io[2 * i] = std::clamp(outL * g, -kCeiling, kCeiling);
        io[2 * i + 1] = std::clamp(outR * g, -kCeiling, kCeiling);
    }
    gain_ = gain;
    lowest_ = lowest;
}

}  // namespace platform
