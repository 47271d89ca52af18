#pragma once
// Four bytes seen as a float (f), a 32-bit int (i) or its bytes in memory order (b1..b4). Only i
// is stored; the other views are read from it, which keeps them well-defined in C++.
#include <array>
#include <bit>
#include <cstdint>

namespace VelmoPlugin::Security::AnitiCheatValue {

struct FloatUnion {
    std::int32_t i = 0;

    float f() const { return std::bit_cast<float>(i); }
    std::uint8_t b1() const { return bytes()[0]; }
    std::uint8_t b2() const { return bytes()[1]; }
    std::uint8_t b3() const { return bytes()[2]; }
    std::uint8_t b4() const { return bytes()[3]; }

private:
    std::array<std::uint8_t, 4> bytes() const { return std::bit_cast<std::array<std::uint8_t, 4>>(i); }
};

static_assert(sizeof(FloatUnion) == 4);

}  // namespace VelmoPlugin::Security::AnitiCheatValue
