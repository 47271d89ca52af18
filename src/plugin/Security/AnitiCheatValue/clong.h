#pragma once
// A 64-bit integer kept in memory as its bitwise complement (see cint). Overflow wraps.
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace VelmoPlugin::Security::AnitiCheatValue {

struct clong {
    std::int64_t value = 0;
    bool inited = false;

    constexpr clong() = default;
    constexpr clong(std::int64_t plain) : value(~plain), inited(true) {}  // NOLINT: implicit by design

    static constexpr clong Encode(std::int64_t plain) { return clong(plain); }
    constexpr std::int64_t Decode() const { return inited ? ~value : 0; }
    constexpr std::int64_t Value() const { return Decode(); }
    constexpr operator std::int64_t() const { return Decode(); }  // NOLINT: implicit by design

    clong& operator++() { return *this = clong(step(Decode(), 1u)); }
    clong& operator--() { return *this = clong(step(Decode(), ~std::uint64_t{0})); }
    clong operator++(int) {
        const clong old = *this;
        ++*this;
        return old;
    }
    clong operator--(int) {
        const clong old = *this;
        --*this;
        return old;
    }

    friend constexpr bool operator==(const clong& a, const clong& b) { return a.Decode() == b.Decode(); }
    // Any integer compares by value, so `v == 1` needs no cast.
    template <std::integral Plain>
    friend constexpr bool operator==(const clong& a, Plain b) {
        return std::cmp_equal(a.Decode(), b);
    }

    bool Equals(std::int64_t other) const { return Decode() == other; }
    bool Equals(const clong& other) const { return Decode() == other.Decode(); }
    template <typename Other>
    bool Equals(const Other&) const {
        return false;  // a value of another type is never equal
    }

    std::string ToString() const { return std::to_string(Decode()); }
    // Low 32 bits exclusive-or high 32 bits.
    std::int32_t GetHashCode() const {
        const auto bits = static_cast<std::uint64_t>(Decode());
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
    }

private:
    static constexpr std::int64_t step(std::int64_t plain, std::uint64_t delta) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(plain) + delta);
    }
};

}  // namespace VelmoPlugin::Security::AnitiCheatValue

template <>
struct std::hash<VelmoPlugin::Security::AnitiCheatValue::clong> {
    std::size_t operator()(const VelmoPlugin::Security::AnitiCheatValue::clong& v) const noexcept {
        return std::hash<std::int32_t>{}(v.GetHashCode());
    }
};
