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
    const char* e = end - 1;
    while (*e != 'e') --e;
    out.d[0] = s[0];
    out.n = 1;
    if (s[1] == '.') {
        const int count = static_cast<int>(e - (s + 2));
        std::memcpy(out.d + 1, s + 2, static_cast<size_t>(count));
        out.n += count;
    }
    int exponent = 0;
    for (const char* p = e + 2; p < end; ++p) exponent = exponent * 10 + (*p - '0');
    out.exp10 = e[1] == '-' ? -exponent : exponent;
    while (out.n > 1 && out.d[out.n - 1] == '0') --out.n;
}

int Compose(const Digits& g, int precision, char* buf, bool pointZero) noexcept {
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
        } else if (pointZero) {
            *p++ = '.';
            *p++ = '0';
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

// Distance to the next larger magnitude (the wider side of the rounding interval), for finite values.
double UlpOf(double magnitude) noexcept {
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof(bits));
    ++bits;
    double next;
    std::memcpy(&next, &bits, sizeof(next));
    return next - magnitude;
}

double UlpOf(float magnitude) noexcept {
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof(bits));
    ++bits;
    float next;
    std::memcpy(&next, &bits, sizeof(next));
    return static_cast<double>(next) - magnitude;
}

// The correctly rounded 7 significant digits (ties to even, as std::to_chars rounds) of a float
// written in fixed notation (1E-04 <= |value| < 1E+07), by exact integer arithmetic: the float is
// m * 2^e with a 24-bit m, and m * 10^k fits 64 bits for the k that this range needs. This is the
// common case for game data and much cheaper than a general conversion.
bool FloatDigitsInFixedRange(float value, Digits& g) noexcept {
    const float magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4f && magnitude < 1e7f)) return false;
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof(bits));
    const int biased = static_cast<int>(bits >> 23);
    const uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int shift = 150 - biased;  // magnitude = mantissa / 2^shift, shift in [0, 37] here
    if (shift < 0 || shift > 40) return false;

    int exponent10 = ((biased - 127) * 1233) >> 12;  // floor(log10(2^x)) estimate, then corrected
    const double exact = magnitude;
    while (exponent10 > -5 && exact < Pow10(exponent10)) --exponent10;
    while (exponent10 < 7 && exact >= Pow10(exponent10 + 1)) ++exponent10;
    if (exponent10 < -4 || exponent10 > 6) return false;

    static constexpr uint64_t kScale[] = {1,       10,       100,       1000,       10000,      100000,
                                          1000000, 10000000, 100000000, 1000000000, 10000000000};
    const uint64_t scaled = mantissa * kScale[6 - exponent10];  // < 2^24 * 10^10 < 2^58
    uint64_t digits = scaled >> shift;
    if (shift > 0) {
        const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (digits & 1))) ++digits;
    }
    if (digits >= 10000000) {  // rounded up into the next decade
        digits /= 10;
        ++exponent10;
    }
    g.negative = std::signbit(value);
    g.exp10 = exponent10;
    g.n = 7;
    for (int i = 6; i >= 0; --i) {
        g.d[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    while (g.n > 1 && g.d[g.n - 1] == '0') --g.n;
    return true;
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

int FormatGeneralExact(double value, int precision, char* buf, bool pointZero) noexcept {
    if (!std::isfinite(value)) return NonFinite(value, buf);
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, precision - 1);
    Digits g;
    SplitScientific(text, result.ptr, g);
    return Compose(g, precision, buf, pointZero);
}

int FormatDouble(double value, char* buf, bool pointZero) noexcept {
    if (!std::isfinite(value)) return NonFinite(value, buf);
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    Digits g;
    SplitScientific(text, result.ptr, g);
    if (!ShortestIsRounding(UlpOf(std::fabs(value)), g, 15)) return FormatGeneralExact(value, 15, buf, pointZero);
    return Compose(g, 15, buf, pointZero);
}

int FormatFloat(float value, char* buf, bool pointZero) noexcept {
    if (!std::isfinite(value)) return NonFinite(value, buf);
    Digits exact;
    if (FloatDigitsInFixedRange(value, exact)) return Compose(exact, 7, buf, pointZero);
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    Digits g;
    SplitScientific(text, result.ptr, g);
    if (!ShortestIsRounding(UlpOf(std::fabs(value)), g, 7)) return FormatGeneralExact(value, 7, buf, pointZero);
    return Compose(g, 7, buf, pointZero);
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
