#include "plugin/Data/Json/JsonNumber.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace VelmoPlugin::inline Data::inline Json::detail {
namespace {

constexpr int kPow10Min = -350;
constexpr int kPow10Max = 350;

// Significant digits of a number in scientific form: d[0].d[1]d[2]... x 10^exp10.
struct Digits {
    char d[32];
    int n = 0;
    int exp10 = 0;
    bool negative = false;
};

// Splits the output of std::to_chars(..., chars_format::scientific): "-d.ddde+XX".
void SplitScientific(const char* s, const char* end, Digits& out) noexcept {
    out.negative = *s == '-';
    if (out.negative) ++s;
    out.n = 0;
    while (s < end && *s != 'e') {
        if (*s != '.' && out.n < static_cast<int>(sizeof(out.d))) out.d[out.n++] = *s;
        ++s;
    }
    int exponent = 0;
    bool exponentNegative = false;
    if (s < end) {
        ++s;
        if (s < end && (*s == '+' || *s == '-')) exponentNegative = *s++ == '-';
        while (s < end) exponent = exponent * 10 + (*s++ - '0');
    }
    out.exp10 = exponentNegative ? -exponent : exponent;
    while (out.n > 1 && out.d[out.n - 1] == '0') --out.n;
}

int Compose(const Digits& g, int precision, char* buf) noexcept {
    char* p = buf;
    if (g.negative) *p++ = '-';
    const int e = g.exp10;
    if (e < -4 || e >= precision) {
        *p++ = g.d[0];
        if (g.n > 1) {
            *p++ = '.';
            std::memcpy(p, g.d + 1, static_cast<size_t>(g.n - 1));
            p += g.n - 1;
        }
        *p++ = 'E';
        *p++ = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10) *p++ = '0';
        p = std::to_chars(p, buf + kNumberBufferSize, magnitude).ptr;
    } else if (e >= 0) {
        for (int i = 0; i <= e; ++i) *p++ = i < g.n ? g.d[i] : '0';
        if (g.n > e + 1) {
            *p++ = '.';
            std::memcpy(p, g.d + e + 1, static_cast<size_t>(g.n - e - 1));
            p += g.n - e - 1;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -e - 1; ++i) *p++ = '0';
        std::memcpy(p, g.d, static_cast<size_t>(g.n));
        p += g.n;
    }
    return static_cast<int>(p - buf);
}

int NonFinite(double value, char* buf) noexcept {
    const char* text = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    const size_t length = std::strlen(text);
    std::memcpy(buf, text, length);
    return static_cast<int>(length);
}

// The shortest digits that read back as the value are also its correct rounding to `precision`
// digits when there are at most that many of them and the value's binary spacing (ulp) is finer
// than the decimal spacing at that precision: a different rounding would lie at least half a
// decimal step away, outside the value's rounding interval.
bool ShortestIsRounding(double ulp, const Digits& g, int precision) noexcept {
    if (g.n > precision) return false;
    int step = g.exp10 - precision + 1;
    if (g.n == 1 && g.d[0] == '1') --step;  // the value may lie just below this power of ten
    if (step < kPow10Min || step > kPow10Max) return false;
    return ulp * (1 + 1e-12) < Pow10(step);
}

bool IsBlank(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Strips blanks and one sign; false when nothing number-like is left.
bool SplitSign(std::string_view& text, bool& negative) noexcept {
    text = Trim(text);
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return !text.empty() && text.front() != '+' && text.front() != '-';
}

template <class T>
bool ParseRealText(std::string_view text, T& out) noexcept {
    bool negative;
    if (!SplitSign(text, negative)) return false;
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace

double Pow10(int exponent) noexcept {
    static const std::array<double, kPow10Max - kPow10Min + 1> table = [] {
        std::array<double, kPow10Max - kPow10Min + 1> values{};
        for (int e = kPow10Min; e <= kPow10Max; ++e) {
            char text[8] = "1e";
            const char* end = std::to_chars(text + 2, text + sizeof(text), e).ptr;
            double value = 0;
            std::from_chars(text, end, value);  // underflow leaves 0
            values[static_cast<size_t>(e - kPow10Min)] = value;
        }
        return values;
    }();
    if (exponent < kPow10Min) return 0;
    if (exponent > kPow10Max) return HUGE_VAL;
    return table[static_cast<size_t>(exponent - kPow10Min)];
}

int FormatGeneralExact(double value, int precision, char* buf) noexcept {
    if (!std::isfinite(value)) return NonFinite(value, buf);
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, precision - 1);
    Digits g;
    SplitScientific(text, result.ptr, g);
    return Compose(g, precision, buf);
}

int FormatDouble(double value, char* buf) noexcept {
    if (!std::isfinite(value)) return NonFinite(value, buf);
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    Digits g;
    SplitScientific(text, result.ptr, g);
    const double magnitude = std::fabs(value);
    if (!ShortestIsRounding(std::nextafter(magnitude, HUGE_VAL) - magnitude, g, 15))
        return FormatGeneralExact(value, 15, buf);
    return Compose(g, 15, buf);
}

int FormatFloat(float value, char* buf) noexcept {
    if (!std::isfinite(value)) return NonFinite(value, buf);
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    Digits g;
    SplitScientific(text, result.ptr, g);
    const float magnitude = std::fabs(value);
    const double ulp = static_cast<double>(std::nextafter(magnitude, HUGE_VALF)) - magnitude;
    if (!ShortestIsRounding(ulp, g, 7)) return FormatGeneralExact(value, 7, buf);
    return Compose(g, 7, buf);
}

bool ParseIntegerText(std::string_view text, int64_t min, int64_t max, int64_t& out) noexcept {
    bool negative;
    if (!SplitSign(text, negative)) return false;
    const uint64_t limit = negative ? uint64_t(0) - static_cast<uint64_t>(min) : static_cast<uint64_t>(max);
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = negative ? static_cast<int64_t>(uint64_t(0) - value) : static_cast<int64_t>(value);
    return true;
}

bool ParseDoubleText(std::string_view text, double& out) noexcept { return ParseRealText(text, out); }
bool ParseFloatText(std::string_view text, float& out) noexcept { return ParseRealText(text, out); }

}  // namespace VelmoPlugin::inline Data::inline Json::detail
