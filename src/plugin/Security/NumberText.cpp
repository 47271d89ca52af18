/*
 * Converts numbers and booleans to text and back without using the process locale. Formatting
 * handles NaN and the infinities first, then goes through to_chars and adjusts the result to the
 * wanted style. Parsing trims blanks, deals with the sign itself and gives nullopt unless
 * from_chars uses up the rest of the text.
 */
#include "plugin/Security/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace VelmoPlugin::Security::detail {
namespace {

std::string_view trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    // Text that is empty or all blanks ends here, so last below is a valid position.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::optional<std::string> special(double value) {
    if (std::isnan(value)) return std::string("NaN");
    if (std::isinf(value)) return std::string(value > 0 ? "Infinity" : "-Infinity");
    return std::nullopt;
}

// printf's %.*g / %.*f / %.*e in the "C" locale, whatever locale the process runs in: these
// texts are stored and read back.
std::string printfFormat(double value, char conversion, int precision) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so 'G' and 'g' choose the
    // same format.
    const char lower = static_cast<char>(conversion | 0x20);
    const std::chars_format format = lower == 'f'   ? std::chars_format::fixed
                                     : lower == 'e' ? std::chars_format::scientific
                                                    : std::chars_format::general;
    // The callers keep the precision at 99 or below, and a float times 100 has at most 41 digits
    // before the point, so fixed output fits easily.
    char buffer[512];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (r.ec != std::errc()) return std::string();
    std::string s(buffer, r.ptr);
    if (conversion == 'E' || conversion == 'G') {
        for (char& c : s)
            if (c == 'e') c = 'E';
    }
    return s;
}

// The exponent form starts once the number needs more integer digits than asked for: with 7 digits
// 1000000 stays as it is, while 10000000 becomes "1E+07".
std::string general(double value, int digits) {
    if (auto s = special(value)) return *s;
    return printfFormat(value, 'G', digits);
}

// "E" style: d.ddd then the exponent with a sign and at least three digits.
std::string exponential(double value, int decimals, bool upper) {
    std::string s = printfFormat(value, upper ? 'E' : 'e', decimals);
    const std::size_t e = s.find(upper ? 'E' : 'e');
    if (e == std::string::npos || e + 2 > s.size()) return s;
    // For 1234.5 with 2 decimals s is "1.23E+03"; the part after letter and sign, "03", is padded
    // to "003", which gives "1.23E+003".
    std::string digits = s.substr(e + 2);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    return s.substr(0, e + 2) + digits;
}

std::string grouped(double value, int decimals) {
    std::string s = printfFormat(value, 'f', decimals);
    const std::size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
    std::size_t intEnd = s.find('.');
    if (intEnd == std::string::npos) intEnd = s.size();
    // Commas go in from right to left, so the positions still to be visited do not shift.
    // "-1234567.50" becomes "-1234,567.50" and then "-1,234,567.50"; start keeps a comma from
    // landing right after the minus sign.
    for (std::size_t pos = intEnd; pos > start + 3;) {
        pos -= 3;
        s.insert(pos, 1, ',');
    }
    return s;
}

std::string shortest(float value) {
    if (auto s = special(value)) return *s;
    char buffer[64];
    // Without a precision to_chars writes the fewest digits that read back as the same float.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string s(buffer, r.ptr);
    for (char& c : s) {
        if (c == 'e') c = 'E';
    }
    return s;
}

template <typename Int>
std::optional<Int> parseInteger(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus, so the plus is removed above; "+-5" must be
        // refused here or it would read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    Int value{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses overflow as well as leftovers: "12x" stops before the end, and "3000000000" is out
    // of range for 32 bits.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[k]) != lower(b[k])) return false;
    }
    return true;
}

template <typename Real>
std::optional<Real> parseReal(std::string_view text) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    if (equalsNoCase(text, "NaN")) return std::numeric_limits<Real>::quiet_NaN();
    if (equalsNoCase(text, "Infinity")) {
        return negative ? -std::numeric_limits<Real>::infinity() : std::numeric_limits<Real>::infinity();
    }
    // The sign has already been taken off, so a second one, as in "--5", is refused before
    // from_chars can accept it.
    if (text.front() == '+' || text.front() == '-') return std::nullopt;
    std::string s(text);
    if (s.find('.') == std::string::npos) {
        const std::size_t comma = s.find(',');
        // Only a single comma is replaced: "1,5" reads as 1.5 and "1,234" as 1.234, while
        // "1,234,567" keeps its commas and fails below.
        if (comma != std::string::npos && s.find(',', comma + 1) == std::string::npos) s[comma] = '.';
    }
    Real value{};
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::string formatFloat(float value) { return general(value, 7); }

std::string formatDouble(double value) { return general(value, 15); }

std::string formatFloat(float value, std::string_view format) {
    if (format.empty()) return formatFloat(value);
    const char kind = format.front();
    // -1 means that no precision was given, so each style can pick its own default while "F0"
    // still asks for no decimals.
    int precision = -1;
    if (format.size() > 1) {
        const std::string_view digits = format.substr(1);
        int p = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), p);
        // from_chars accepts a minus sign, hence the test for negative values; "F100" or "F2x"
        // falls back to the default text.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || p < 0 || p > 99) {
            return formatFloat(value);
        }
        precision = p;
    }
    if (auto s = special(value)) return *s;
    const double v = value;
    switch (kind) {
        case 'G':
        // A precision of 0 counts as not given here, so "G0" gives 7 digits.
        case 'g': return general(v, precision > 0 ? precision : 7);
        case 'F':
        case 'f': return printfFormat(v, 'f', precision >= 0 ? precision : 2);
        case 'N':
        case 'n': return grouped(v, precision >= 0 ? precision : 2);
        case 'E':
        case 'e': return exponential(v, precision >= 0 ? precision : 6, kind == 'E');
        case 'P':
        // The value is scaled before rounding, so 0.1234 gives "12.34 %".
        case 'p': return grouped(v * 100.0, precision >= 0 ? precision : 2) + " %";
        case 'R':
        // Takes the float itself, not the widened v, whose shortest text for 0.1 would be
        // "0.10000000149011612".
        case 'r': return shortest(value);
        default: return formatFloat(value);
    }
}

std::optional<std::int32_t> parseInt(std::string_view text) { return parseInteger<std::int32_t>(text); }
std::optional<std::int64_t> parseLong(std::string_view text) { return parseInteger<std::int64_t>(text); }
std::optional<float> parseFloat(std::string_view text) { return parseReal<float>(text); }
std::optional<double> parseDouble(std::string_view text) { return parseReal<double>(text); }

std::optional<bool> parseBool(std::string_view text) {
    text = trim(text);
    if (equalsNoCase(text, "True")) return true;
    if (equalsNoCase(text, "False")) return false;
    return std::nullopt;
}

}  // namespace VelmoPlugin::Security::detail
