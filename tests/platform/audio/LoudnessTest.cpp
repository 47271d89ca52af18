// The loudness meter against signals whose figures are known (the broadcasters' test signals).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/Loudness.h"

using platform::LoudnessMeter;
using platform::LoudnessReport;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Part {
    double seconds;
    double dbfs;  // sine amplitude
    double hz;
    bool rightToo;  // else the left channel only
};

LoudnessReport measure(const std::vector<Part>& parts, int rate = 48000, double phase = 0) {
    LoudnessMeter meter(rate, 2);
    std::vector<float> buf;
    size_t t = 0;
    for (const Part& p : parts) {
        const auto frames = static_cast<size_t>(p.seconds * rate);
        const double a = std::pow(10.0, p.dbfs / 20.0);
        buf.resize(frames * 2);
        for (size_t i = 0; i < frames; ++i, ++t) {
            const float v = static_cast<float>(a * std::sin(2 * kPi * p.hz * static_cast<double>(t) / rate + phase));
            buf[2 * i] = v;
            buf[2 * i + 1] = p.rightToo ? v : 0.0f;
        }
        meter.add(buf.data(), frames);
    }
    return meter.report();
}

}  // namespace

TEST(Loudness, SteadyTonesReadTheirLevelAtEitherRate) {
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        LoudnessReport stereo = measure({{20, -23, 1000, true}}, rate);
        EXPECT_NEAR(stereo.integrated, -23.0, 0.1);
        EXPECT_NEAR(stereo.momentaryMax, -23.0, 0.1);
        EXPECT_NEAR(stereo.shortTermMax, -23.0, 0.1);
        EXPECT_NEAR(stereo.range, 0.0, 0.1);
        // One channel of a full-scale 997 Hz tone: half the power.
        LoudnessReport left = measure({{10, 0, 997, false}}, rate);
        EXPECT_NEAR(left.integrated, -3.01, 0.1);
        EXPECT_NEAR(left.samplePeak, 0.0, 0.01);
        // The K-weighting, as the published 48-kHz filter answers: 100 Hz counts 1.8 dB less
        // than 1 kHz, 10 kHz 3.3 dB more.
        EXPECT_NEAR(measure({{5, -20, 100, true}}, rate).integrated, -21.83, 0.15);
        EXPECT_NEAR(measure({{5, -20, 10000, true}}, rate).integrated, -16.65, 0.15);
    }
}

TEST(Loudness, GatesLeaveOutSilenceAndQuietParts) {
    // Quiet lead-in and tail 13 dB down: below the relative gate, so not counted.
    EXPECT_NEAR(measure({{10, -36, 1000, true}, {60, -23, 1000, true}, {10, -36, 1000, true}}).integrated, -23.0, 0.1);
    // Silence is below the absolute gate (the few blocks that straddle an edge still count).
    LoudnessReport gaps = measure({{5, -200, 1000, true}, {10, -23, 1000, true}, {5, -200, 1000, true}});
    EXPECT_NEAR(gaps.integrated, -23.0, 0.2);
    // Two levels 10 dB apart, half the time each: the range sees most of the spread.
    EXPECT_NEAR(measure({{20, -20, 1000, true}, {20, -30, 1000, true}}).range, 10.0, 0.6);
    EXPECT_TRUE(std::isinf(measure({{2, -200, 1000, true}}).integrated));
}

TEST(Loudness, TruePeakFindsWhatLiesBetweenSamples) {
    // A quarter-rate tone sampled 45° off its crests: every sample at 1/sqrt(2) of the crest, so
    // samples peak at 0 dBFS while the wave itself peaks at +3 dB.
    LoudnessReport r = measure({{1, 3.0103, 12000, true}}, 48000, kPi / 4);
    EXPECT_NEAR(r.samplePeak, 0.0, 0.01);
    EXPECT_NEAR(r.truePeak, 3.0, 0.2);
    // Low tones' true peak is their sample peak.
    EXPECT_NEAR(measure({{1, -6, 500, true}}).truePeak, -6.0, 0.05);
}
