#pragma once
// A bool kept in memory as one of two fixed, distinct, non-zero marker words. Only the true marker
// reads true: any other word, a never-assigned 0 included, reads false. The markers are part of
// the in-memory form and never change.
#include <cstdint>
#include <functional>
#include <string>

namespace VelmoPlugin::Security::AnitiCheatValue {

struct cbool {
    static constexpr std::int32_t kTrueMarker = 0x6B1D2E47;
    static constexpr std::int32_t kFalseMarker = 0x1C5A3F92;

    std::int32_t value = 0;

    constexpr cbool() = default;
    constexpr cbool(bool plain) : value(plain ? kTrueMarker : kFalseMarker) {}  // NOLINT: implicit by design

    static constexpr cbool Encode(bool plain) { return cbool(plain); }
    constexpr bool Decode() const { return value == kTrueMarker; }
    constexpr bool Value() const { return Decode(); }
    constexpr operator bool() const { return Decode(); }  // NOLINT: implicit by design

    friend constexpr bool operator==(const cbool& a, const cbool& b) { return a.Decode() == b.Decode(); }
    friend constexpr bool operator==(const cbool& a, bool b) { return a.Decode() == b; }

    bool Equals(bool other) const { return Decode() == other; }
    bool Equals(const cbool& other) const { return Decode() == other.Decode(); }
    template <typename Other>
    bool Equals(const Other&) const {
        return false;  // a value of another type is never equal
    }

    std::string ToString() const { return Decode() ? "True" : "False"; }
    std::int32_t GetHashCode() const { return Decode() ? 1 : 0; }
};

}  // namespace VelmoPlugin::Security::AnitiCheatValue

template <>
struct std::hash<VelmoPlugin::Security::AnitiCheatValue::cbool> {
    std::size_t operator()(const VelmoPlugin::Security::AnitiCheatValue::cbool& v) const noexcept {
        return static_cast<std::size_t>(v.GetHashCode());
    }
};
