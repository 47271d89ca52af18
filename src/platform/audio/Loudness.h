#pragma once
// Loudness as broadcasters and app stores measure it (ITU-R BS.1770 / EBU R 128): the signal is
// K-weighted (a high shelf near 1.7 kHz and a high-pass near 38 Hz), its mean square taken over
// 400-ms blocks every 100 ms, summed over the channels (left and right weigh 1), and:
// - integrated loudness: the blocks above -70 LUFS, then only those within 10 LU of their mean;
// - momentary (400 ms) and short-term (3 s) maxima;
// - loudness range: the 10th to 95th percentile of the short-term values above -70 LUFS and
//   within 20 LU of their mean;
// - true peak: the largest sample magnitude after 4× oversampling, so peaks between samples
//   (which a phone's converter produces) count; and the plain sample peak.
// Levels in LUFS and dBTP/dBFS; a silent signal gives -inf (-HUGE_VAL). Offline: for tools and
// tests, not the audio thread.
#include <array>
#include <cstddef>
#include <vector>

namespace platform {

struct LoudnessReport {
    double integrated = 0;    // LUFS
    double momentaryMax = 0;  // LUFS
    double shortTermMax = 0;  // LUFS
    double range = 0;         // LU
    double truePeak = 0;      // dBTP
    double samplePeak = 0;    // dBFS
    double seconds = 0;
};

class LoudnessMeter {
public:
    // Mono or stereo (more channels count as further weight-1 channels).
    LoudnessMeter(int sampleRate, int channels);

    // Interleaved samples, frames × channels of them.
    void add(const float* samples, size_t frames);
    LoudnessReport report() const;

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double run(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    struct Channel {
        Biquad shelf, highPass;
        std::vector<float> history;  // the oversampler's last taps
        size_t head = 0;
    };

    int rate_;
    int channels_;
    size_t quarter_;  // frames in 100 ms
    std::vector<Channel> ch_;
    std::vector<double> taps_;  // the 4 phases of the oversampling filter, phase-major
    size_t tapsPerPhase_ = 0;
    // Summed weighted mean squares of each finished 100-ms quarter.
    std::vector<double> quarters_;
    double running_ = 0;
    size_t inQuarter_ = 0;
    size_t frames_ = 0;
    double truePeak_ = 0, samplePeak_ = 0;
};

}  // namespace platform
