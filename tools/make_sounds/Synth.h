#pragma once
// The synthesiser's small parts: clips as float samples, envelopes, a seeded noise source,
// band-limited single-cycle tables, and the writers (16-bit WAV for effects, Ogg Vorbis for
// the stereo music).
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace sounds {

constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 44100;
constexpr float kTau = 2 * platform::kPi;

using Samples = std::vector<float>;

// Mono 16-bit PCM.
bool writeWav(const std::filesystem::path& file, const Samples& mono, int rate);
// Interleaved stereo as Ogg Vorbis at a VBR quality in [-0.1, 1]; the stream's serial number is
// fixed, so the same samples give the same bytes.
bool writeOgg(const std::filesystem::path& file, const std::vector<float>& stereo, int rate, float quality);

// `seconds` of f(t) at the effects' rate.
Samples make(float seconds, const std::function<float(float t)>& f);

// Linear attack to 1, then an exponential decay with time constant `decay`.
inline float env(float t, float attack, float decay) {
    if (t < 0) return 0;
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Scales to the given peak.
void normalize(Samples& s, float peak);

inline float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// One cycle of a waveform with a limited number of harmonics, read with linear interpolation.
class Table {
public:
    static constexpr size_t kSize = 2048;
    // amplitude of harmonic k (1-based).
    explicit Table(const std::function<float(int k)>& harmonic, int harmonics);
    float at(double phase) const {  // phase in cycles
        const double p = (phase - std::floor(phase)) * kSize;
        const size_t i = static_cast<size_t>(p);
        const float f = static_cast<float>(p - static_cast<double>(i));
        return v_[i] + (v_[i + 1] - v_[i]) * f;
    }

private:
    std::array<float, kSize + 1> v_{};
};

const Table& sawTable();     // 12 harmonics, 1/k
const Table& squareTable();  // odd harmonics to 11, 1/k
const Table& softTable();    // a rounded tone: 1, 1/4, 1/9

// White noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint64_t seed) : r_(seed) {}
    float next() { return r_.value() * 2 - 1; }

private:
    platform::Random r_;
};

}  // namespace sounds
