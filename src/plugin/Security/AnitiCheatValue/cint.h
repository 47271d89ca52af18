#pragma once
// An int kept in memory as its bitwise complement, so a scan for the plain value misses it.
// Converts to and from int implicitly; a never-assigned value (all zero) reads 0. Overflow wraps.
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace VelmoPlugin::Security::AnitiCheatValue {

struct cint {
    std::int32_t value = 0;
    bool inited = false;

    constexpr cint() = default;
    constexpr cint(std::int32_t plain) : value(~plain), inited(true) {}  // NOLINT: implicit by design

    static constexpr cint Encode(std::int32_t plain) { return cint(plain); }
    constexpr std::int32_t Decode() const { return inited ? ~value : 0; }
    constexpr std::int32_t Value() const { return Decode(); }
    constexpr operator std::int32_t() const { return Decode(); }  // NOLINT: implicit by design

    cint& operator++() { return *this = cint(step(Decode(), 1u)); }
    cint& operator--() { return *this = cint(step(Decode(), ~0u)); }
    cint operator++(int) {
        const cint old = *this;
        ++*this;
        return old;
    }
    cint operator--(int) {
        const cint old = *this;
        --*this;
        return old;
    }

    friend constexpr bool operator==(const cint& a, const cint& b) { return a.Decode() == b.Decode(); }
    // Any integer compares by value, so `v == 1` needs no cast.
    template <std::integral Plain>
    friend constexpr bool operator==(const cint& a, Plain b) {
        return std::cmp_equal(a.Decode(), b);
    }

    bool Equals(std::int32_t other) const { return Decode() == other; }
    bool Equals(const cint& other) const { return Decode() == other.Decode(); }
    template <typename Other>
    bool Equals(const Other&) const {
        return false;  // a value of another type is never equal
    }

    std::string ToString() const { return std::to_string(Decode()); }
    std::int32_t GetHashCode() const { return Decode(); }

private:
    static constexpr std::int32_t step(std::int32_t plain, std::uint32_t delta) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(plain) + delta);
    }
};

}  // namespace VelmoPlugin::Security::AnitiCheatValue

template <>
struct std::hash<VelmoPlugin::Security::AnitiCheatValue::cint> {
    std::size_t operator()(const VelmoPlugin::Security::AnitiCheatValue::cint& v) const noexcept {
        return std::hash<std::int32_t>{}(v.GetHashCode());
    }
};
