#pragma once
// The engine's seedable random generator (xoshiro128**), identical on every platform, so a run
// with the same seed and input replays exactly.
#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);

    uint32_t nextU32();
    // Uniform in [0, 1].
    float value();
    // Uniform integer in [a, b); a when b <= a.
    int range(int a, int b);
    // Uniform float in [a, b].
    float range(float a, float b) { return a + (b - a) * value(); }

    // The generator game code uses; the engine reseeds it from --seed.
    static Random& global();

private:
    uint32_t s_[4];
};

}  // namespace platform
