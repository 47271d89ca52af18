#pragma once
// The engine's seedable random generator (xoshiro128**), identical on every platform, so a run
// with the same seed and input replays exactly.
#include <array>
#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    // The whole generator, so a run recorded mid-session restarts from where its draws began.
    using State = std::array<uint32_t, 4>;
    State state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    // An all-zero state would stay zero: it becomes the state of seed 0's first word.
    void setState(const State& state);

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
