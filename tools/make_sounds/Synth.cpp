/*
 * Fills float clips from a formula of time, scales them to a chosen peak and stores them as 16-bit
 * mono WAV. It also builds single-cycle tables by summing sine harmonics. Each shared table is
 * made on the first call to its accessor and then returned by reference for the rest of the run.
 */
#include "Synth.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace sounds {

bool writeWav(const std::filesystem::path& file, const Samples& s, int rate) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float v : s) {
        // Without the clamp a value such as 1.2 would become 39320, which does not fit 16 bits.
        const float c = platform::clamp(v, -1.0f, 1.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return static_cast<bool>(out);
}

Samples make(float seconds, const std::function<float(float t)>& f) {
    Samples s(static_cast<size_t>(seconds * kEffectRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<float>(i) / kEffectRate);
    return s;
}

void normalize(Samples& s, float peak) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    // A silent or empty clip has no peak to divide by, so it stays as it is.
    if (p <= 0) return;
    for (float& v : s) v *= peak / p;
}

Table::Table(const std::function<float(int k)>& harmonic, int harmonics) {
    // The extra last entry repeats the start of the cycle, so Table::at can read v_[i + 1] without
    // wrapping.
    for (size_t i = 0; i <= kSize; ++i) {
        const double x = static_cast<double>(i) / kSize;
        double v = 0;
        for (int k = 1; k <= harmonics; ++k) v += harmonic(k) * std::sin(2 * 3.14159265358979 * k * x);
        v_[i] = static_cast<float>(v);
    }
    float peak = 0;
    for (float v : v_) peak = std::max(peak, std::fabs(v));
    for (float& v : v_) v /= peak;
}

const Table& sawTable() {
    static const Table t([](int k) { return 1.0f / static_cast<float>(k); }, 12);
    return t;
}
const Table& squareTable() {
    static const Table t([](int k) { return k % 2 ? 1.0f / static_cast<float>(k) : 0.0f; }, 11);
    return t;
}
const Table& softTable() {
    static const Table t([](int k) { return k <= 3 ? 1.0f / static_cast<float>(k * k) : 0.0f; }, 3);
    return t;
}

}  // namespace sounds
