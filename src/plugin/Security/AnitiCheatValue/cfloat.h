#pragma once
// A float kept in memory with its 32-bit pattern complemented (see cint). A never-assigned value
// reads 0.0. == follows float comparison (NaN is unequal to itself); Equals, like the platform's
// float equality, also counts two NaNs as equal.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "plugin/Security/AnitiCheatValue/FloatUnion.h"

namespace VelmoPlugin::Security::AnitiCheatValue {

struct cfloat {
    FloatUnion value;
    bool inited = false;

    cfloat() = default;
    cfloat(float plain) : value{~std::bit_cast<std::int32_t>(plain)}, inited(true) {}  // NOLINT: implicit

    static cfloat Encode(float plain) { return cfloat(plain); }
    float Decode() const { return inited ? std::bit_cast<float>(~value.i) : 0.0f; }
    float Value() const { return Decode(); }
    operator float() const { return Decode(); }  // NOLINT: implicit by design

    cfloat& operator++() { return *this = cfloat(Decode() + 1.0f); }
    cfloat& operator--() { return *this = cfloat(Decode() - 1.0f); }
    cfloat operator++(int) {
        const cfloat old = *this;
        ++*this;
        return old;
    }
    cfloat operator--(int) {
        const cfloat old = *this;
        --*this;
        return old;
    }

    friend bool operator==(const cfloat& a, const cfloat& b) { return a.Decode() == b.Decode(); }
    // Any number compares by value, so `v == 1` needs no cast.
    template <typename Plain>
    requires std::is_arithmetic_v<Plain> &&(!std::is_same_v<Plain, bool>)friend bool operator==(const cfloat& a,
                                                                                                Plain b) {
        return a.Decode() == b;
    }

    bool Equals(float other) const {
        const float mine = Decode();
        return mine == other || (std::isnan(mine) && std::isnan(other));
    }
    bool Equals(const cfloat& other) const { return Equals(other.Decode()); }
    template <typename Other>
    bool Equals(const Other&) const {
        return false;  // a value of another type is never equal
    }

    // "1.5", "1E-05", "NaN" ...; the format form takes G[n], F[n], N[n], E[n], P[n] or R.
    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    // The plain float's 32-bit pattern, with -0.0 taken as 0.0 and every NaN as one NaN so that
    // values that compare equal hash equal.
    std::int32_t GetHashCode() const;
};

}  // namespace VelmoPlugin::Security::AnitiCheatValue

template <>
struct std::hash<VelmoPlugin::Security::AnitiCheatValue::cfloat> {
    std::size_t operator()(const VelmoPlugin::Security::AnitiCheatValue::cfloat& v) const noexcept {
        return std::hash<std::int32_t>{}(v.GetHashCode());
    }
};
