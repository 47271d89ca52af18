#include "plugin/Data/Json/JValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "plugin/Data/Json/JsonNumber.h"
#include "plugin/Data/Json/JsonWriter.h"

namespace VelmoPlugin::inline Data::inline Json {
namespace {

// Truncation toward zero; out-of-range values saturate and NaN gives 0 (a plain cast would be
// undefined behaviour).
template <class Int>
Int Truncate(double value) noexcept {
    if (std::isnan(value)) return 0;
    // For int64_t the maximum already rounds up to 2^63 as a double, and adding 1.0 leaves it
    // there; for int32_t the sum is exactly 2147483648. The limit itself does not fit the type,
    // hence >= below, while 2147483647.9 passes and is cut to 2147483647.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;  // 2^31 or 2^63
    if (value >= kLimit) return std::numeric_limits<Int>::max();
    if (value <= -kLimit) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

template <class Real>
bool SameReal(Real a, Real b) noexcept {
    // NaN compares unequal to itself, so without the second test two tokens holding NaN could
    // never match.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Xors the two halves, so both affect the result: 2^32 + 5 gives 5 ^ 1 = 4.
int32_t HashBits(uint64_t bits) noexcept { return static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32))); }

int32_t HashReal(double value) noexcept {
    if (value == 0) return 0;  // 0 and -0 are equal
    // NaNs can differ in their bits yet SameReal treats them as equal, so they must share one
    // hash.
    if (std::isnan(value)) return 0x7FF80000;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return HashBits(bits);
}

// The range from tab to carriage return covers codes 9 to 13, whatever the locale.
bool IsBlank(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The second argument must already be in lower case; only ASCII letters of the first are folded.
bool EqualsIgnoreCase(std::string_view text, std::string_view lower) noexcept {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

template <class Int>
std::string IntegerText(Int value) {
    // The longest result, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room. It writes no terminator; result.ptr marks the end.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    return std::string(digits, result.ptr);
}

}  // namespace

bool JBool::Equals(const JToken& other) const {
    // The cast gives nullptr for any other class, which makes the tokens unequal. Comparing Type()
    // would not do for the numbers, as several classes share JType::Number.
    const auto* same = dynamic_cast<const JBool*>(&other);
    return same && same->value_ == value_;
}
void JBool::Write(JsonWriter& writer) const { writer.WriteBool(value_); }

bool JInt::Equals(const JToken& other) const {
    const auto* same = dynamic_cast<const JInt*>(&other);
    return same && same->value_ == value_;
}
std::string JInt::ToString() const { return IntegerText(value_); }
void JInt::Write(JsonWriter& writer) const { writer.WriteInteger(value_); }

bool JLong::Equals(const JToken& other) const {
    const auto* same = dynamic_cast<const JLong*>(&other);
    return same && same->value_ == value_;
}
int32_t JLong::GetHashCode() const { return HashBits(static_cast<uint64_t>(value_)); }
std::string JLong::ToString() const { return IntegerText(value_); }
void JLong::Write(JsonWriter& writer) const { writer.WriteInteger(value_); }

bool JFloat::Equals(const JToken& other) const {
    const auto* same = dynamic_cast<const JFloat*>(&other);
    return same && SameReal(same->value_, value_);
}
// Widening float to double is exact, so equal floats still hash alike.
int32_t JFloat::GetHashCode() const { return HashReal(value_); }
std::string JFloat::ToString() const {
    char text[detail::kNumberBufferSize];
    return std::string(text, static_cast<std::size_t>(detail::FormatFloat(value_, text)));
}
void JFloat::Write(JsonWriter& writer) const { writer.WriteFloat(value_); }
// Gives 3 for 3.9, -3 for -3.9 and 2147483647 for 1e10.
int32_t JFloat::ToInt() const noexcept { return Truncate<int32_t>(value_); }
int64_t JFloat::ToLong() const noexcept { return Truncate<int64_t>(value_); }

bool JDouble::Equals(const JToken& other) const {
    const auto* same = dynamic_cast<const JDouble*>(&other);
    return same && SameReal(same->value_, value_);
}
int32_t JDouble::GetHashCode() const { return HashReal(value_); }
std::string JDouble::ToString() const {
    char text[detail::kNumberBufferSize];
    return std::string(text, static_cast<std::size_t>(detail::FormatDouble(value_, text)));
}
void JDouble::Write(JsonWriter& writer) const { writer.WriteDouble(value_); }
int32_t JDouble::ToInt() const noexcept { return Truncate<int32_t>(value_); }
int64_t JDouble::ToLong() const noexcept { return Truncate<int64_t>(value_); }

bool JString::Equals(const JToken& other) const {
    const auto* same = dynamic_cast<const JString*>(&other);
    return same && same->Data() == Data();
}
int32_t JString::GetHashCode() const { return HashBits(std::hash<std::string_view>{}(Data())); }
void JString::Write(JsonWriter& writer) const { writer.WriteString(Data()); }

bool JString::OptBool(bool def) const {
    std::string_view text = Data();
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    return def;
}

int32_t JString::OptInt(int32_t def) const {
    int64_t value;
    return detail::ParseIntegerText(Data(), INT32_MIN, INT32_MAX, value) ? static_cast<int32_t>(value) : def;
}

int64_t JString::OptLong(int64_t def) const {
    int64_t value;
    return detail::ParseIntegerText(Data(), INT64_MIN, INT64_MAX, value) ? value : def;
}

float JString::OptFloat(float def) const {
    float value;
    return detail::ParseFloatText(Data(), value) ? value : def;
}

double JString::OptDouble(double def) const {
    double value;
    return detail::ParseDoubleText(Data(), value) ? value : def;
}

}  // namespace VelmoPlugin::inline Data::inline Json
