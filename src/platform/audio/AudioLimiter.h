#pragma once
// The master bus's peak limiter: stereo-linked, with a short look-ahead, so that sounds that add
// up past full scale are turned down smoothly just before their peak instead of being clipped.
// Below the ceiling it passes the signal unchanged (only delayed by latencyFrames()); no output
// sample ever exceeds the ceiling. Runs on the device's thread; nothing is allocated after
// reset().
#include <cstddef>
#include <vector>

namespace platform {

class AudioLimiter {
public:
    // −1.5 dBFS: what a phone's converter makes between samples stays under −1 dBTP.
    static constexpr float kCeiling = 0.841f;
    static constexpr double kLookaheadSeconds = 0.0015;
    static constexpr double kReleaseSeconds = 0.080;

    explicit AudioLimiter(int sampleRate = 48000) { reset(sampleRate); }

    // Forgets the signal and sizes the delay for the rate.
    void reset(int sampleRate);
    // In place, interleaved stereo.
    void process(float* interleaved, size_t frames);

    size_t latencyFrames() const { return lookahead_; }
    // Gain applied to the last frame out (1: not limiting).
    float gain() const { return gain_; }
    // Lowest gain since the last call (how hard it worked), then back to 1.
    float takeLowestGain();

private:
    size_t lookahead_ = 0;
    size_t mask_ = 1;
    // The delay line and the gain each of its frames needs.
    std::vector<float> delay_;
    std::vector<float> need_;
    // Running minimum of the needs over the look-ahead window: a monotonic queue of
    // (frame number, gain), counted without wrapping and indexed through the mask.
    std::vector<unsigned long long> minFrame_;
    std::vector<float> minGain_;
    size_t minHead_ = 0, minTail_ = 0;
    unsigned long long frame_ = 0;
    float gain_ = 1.0f;
    float lowest_ = 1.0f;
    float attack_ = 1.0f;
    float release_ = 1.0f;
};

}  // namespace platform
