/*
 * Measures the loudness, peaks and loudness range of interleaved audio. The constructor derives
 * the filters for the sample rate; add() runs each sample through its channel's filters, tracks
 * the peaks and gathers weighted energy into 100-ms quarters; report() slides windows over the
 * finished quarters and gates them. Filter state carries over between add() calls, so a signal may
 * come in pieces of any length. An unfinished quarter counts towards the peaks and the duration,
 * but not towards loudness.
 */
#include "platform/audio/Loudness.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kOversample = 4;
constexpr size_t kTapsPerPhase = 24;
constexpr double kAbsoluteGate = -70.0;

// The offset cancels the K-weighting's gain near 1 kHz. A mean square of 0.01 gives -20.691; zero
// gives minus infinity, which fails the absolute gate.
double lufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -HUGE_VAL; }
double decibels(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -HUGE_VAL; }

// Mean of the windows' mean squares that pass the absolute gate and a relative one `relative` LU
// below their own mean.
double gatedMean(const std::vector<double>& windows, double relative) {
    double sum = 0;
    size_t n = 0;
    for (double w : windows)
        if (lufs(w) > kAbsoluteGate) sum += w, ++n;
    if (n == 0) return 0;
    // The gate comes from the mean energy, not from averaged decibels. For windows of 0.1, 0.1 and
    // 0.001 the mean is 0.067, about -12.4 LUFS; with 10 LU the gate is about -22.4, the third
    // window (-30.7) drops out and the result is 0.1.
    const double gate = lufs(sum / static_cast<double>(n)) - relative;
    sum = 0;
    n = 0;
    for (double w : windows)
        if (lufs(w) > kAbsoluteGate && lufs(w) > gate) sum += w, ++n;
    return n ? sum / static_cast<double>(n) : 0;
}

}  // namespace

LoudnessMeter::LoudnessMeter(int sampleRate, int channels)
    : rate_(sampleRate > 0 ? sampleRate : 48000), channels_(channels > 0 ? channels : 1) {
    quarter_ = static_cast<size_t>(std::lround(rate_ * 0.1));
    // The K-weighting's two stages, from their analogue prototypes at this rate.
    Biquad shelf, highPass;
    {
        const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
        // tan() pre-warps the corner frequency, so the bilinear transform keeps it in place at any
        // sample rate.
        const double k = std::tan(kPi * f0 / rate_);
        const double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
        // The coefficients are divided by a0 because Biquad::run() assumes a leading feedback
        // coefficient of 1.
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate_);
        const double a0 = 1.0 + k / q + k * k;
        // These three sum to zero, so a constant offset in the signal adds no loudness once the
        // filter has settled.
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
    // The oversampler: a Blackman-windowed sinc low-pass at the original Nyquist, split into
    // its four phases (phase p gives the sample p/4 of the way to the next one).
    tapsPerPhase_ = kTapsPerPhase;
    const size_t total = kTapsPerPhase * kOversample;
    const double centre = (static_cast<double>(total) - 1.0) / 2.0;
    std::vector<double> proto(total);
    for (size_t i = 0; i < total; ++i) {
        const double x = (static_cast<double>(i) - centre) / kOversample;
        const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double w = 0.42 - 0.5 * std::cos(2 * kPi * (static_cast<double>(i) + 0.5) / total) +
                         0.08 * std::cos(4 * kPi * (static_cast<double>(i) + 0.5) / total);
        proto[i] = sinc * w;
    }
    taps_.assign(total, 0.0);
    for (int p = 0; p < kOversample; ++p) {
        double sum = 0;
        // Phase p owns every fourth tap of the prototype: phase 1 has taps 1, 5, 9 and so on up to
        // 93.
        for (size_t j = 0; j < kTapsPerPhase; ++j) sum += proto[j * kOversample + static_cast<size_t>(p)];
        // Each phase passes a constant unchanged.
        for (size_t j = 0; j < kTapsPerPhase; ++j)
            taps_[static_cast<size_t>(p) * kTapsPerPhase + j] = proto[j * kOversample + static_cast<size_t>(p)] / sum;
    }
    ch_.resize(static_cast<size_t>(channels_));
    for (Channel& c : ch_) {
        c.shelf = shelf;
        c.highPass = highPass;
        c.history.assign(2 * kTapsPerPhase, 0.0f);
    }
}

void LoudnessMeter::add(const float* samples, size_t frames) {
    const size_t n = static_cast<size_t>(channels_);
    for (size_t f = 0; f < frames; ++f) {
        double square = 0;
        for (size_t c = 0; c < n; ++c) {
            const float x = samples[f * n + c];
            Channel& ch = ch_[c];
            const double k = ch.highPass.run(ch.shelf.run(x));
            square += k * k;
            samplePeak_ = std::max(samplePeak_, static_cast<double>(std::fabs(x)));
            // Newest at `head`, going back in time; the ring is stored twice over so the taps
            // read it in one straight run.
            ch.head = (ch.head + tapsPerPhase_ - 1) % tapsPerPhase_;
            ch.history[ch.head] = ch.history[ch.head + tapsPerPhase_] = x;
            const float* h = &ch.history[ch.head];
            for (int p = 0; p < kOversample; ++p) {
                const double* t = &taps_[static_cast<size_t>(p) * tapsPerPhase_];
                double y = 0;
                for (size_t j = 0; j < tapsPerPhase_; ++j) y += t[j] * h[j];
                truePeak_ = std::max(truePeak_, std::fabs(y));
            }
        }
        running_ += square;
        // Dividing by the frame count here makes each quarter a mean square, so report() can
        // average quarters with equal weight.
        if (++inQuarter_ == quarter_) {
            quarters_.push_back(running_ / static_cast<double>(quarter_));
            running_ = 0;
            inQuarter_ = 0;
        }
    }
    frames_ += frames;
}

LoudnessReport LoudnessMeter::report() const {
    LoudnessReport r;
    r.seconds = static_cast<double>(frames_) / rate_;
    // The filter's centre lies between taps, so no phase lands exactly on an input sample; taking
    // the larger value keeps the true peak from falling below the sample peak.
    r.truePeak = decibels(std::max(truePeak_, samplePeak_));
    r.samplePeak = decibels(samplePeak_);
    auto windows = [&](size_t quarters) {
        std::vector<double> out;
        // Windows overlap and move on by one quarter: 10 quarters give 7 windows of 4. A signal
        // shorter than one window gives none, and its loudness comes out as minus infinity.
        for (size_t end = quarters; end <= quarters_.size(); ++end) {
            double sum = 0;
            for (size_t i = end - quarters; i < end; ++i) sum += quarters_[i];
            out.push_back(sum / static_cast<double>(quarters));
        }
        return out;
    };
    const std::vector<double> blocks = windows(4), shortTerm = windows(30);
    auto maxOf = [](const std::vector<double>& w) {
        return w.empty() ? -HUGE_VAL : lufs(*std::max_element(w.begin(), w.end()));
    };
    r.integrated = lufs(gatedMean(blocks, 10.0));
    r.momentaryMax = maxOf(blocks);
    r.shortTermMax = maxOf(shortTerm);
    // Range: percentiles of the gated short-term values.
    const double mean = gatedMean(shortTerm, 1e9);  // the absolute gate only
    std::vector<double> kept;
    for (double w : shortTerm)
        if (lufs(w) > kAbsoluteGate && lufs(w) > lufs(mean) - 20.0) kept.push_back(lufs(w));
    // With fewer than two values there is no spread to measure, and the range stays 0.
    if (kept.size() > 1) {
        std::sort(kept.begin(), kept.end());
        auto at = [&](double q) {
            // Takes the nearest rank without interpolating: of 21 sorted values, 0.95 picks index
            // 19 and 0.10 picks index 2.
            return kept[static_cast<size_t>(std::lround(q * static_cast<double>(kept.size() - 1)))];
        };
        r.range = at(0.95) - at(0.10);
    }
    return r;
}

}  // namespace platform
