/*
 * Steps a generator of four 32-bit state words and shapes its output into floats and integers. The
 * other draws go through nextU32, so equal states followed by equal calls give equal results.
 */
#include "platform/core/Random.h"

namespace platform {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
    // splitmix advances seed through its reference, so the second call gives a different word.
    uint64_t a = splitmix(seed), b = splitmix(seed);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

void Random::setState(const State& state) {
    for (int i = 0; i < 4; ++i) s_[i] = state[static_cast<std::size_t>(i)];
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::nextU32() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::value() {
    // 24 random bits over 2^24 - 1, so both ends are reachable.
    return static_cast<float>(nextU32() >> 8) / 16777215.0f;
}

int Random::range(int a, int b) {
    // An empty range uses up no draw, which shifts later results compared with a non-empty one.
    if (b <= a) return a;
    // Widened before subtracting, since b - a can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Scales the draw into the span: for range(3, 7) the span is 4, and a draw of 0x80000000 gives
    // (2^31 * 4) >> 32 = 2, so the result is 5.
    return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(nextU32()) * span) >> 32));
}

}  // namespace platform
