/*
 * Fills the placeholders of a format text with arguments. CompositeFormat scans the text once from
 * left to right, copying literal characters and parsing each placeholder in place; render then
 * chooses the conversion by the type the argument holds, and the result is padded to the requested
 * width. Numbers go to formatInteger or formatReal, which read the digit count through
 * precisionOf. Rejected input raises FormatException from wherever it is noticed, so the caller
 * gets the whole text or none.
 */
#include "plugin/Localization/CompositeFormat.h"

#include <fmt/format.h>

#include <cmath>

#include "plugin/Data/Json/JsonNumber.h"

namespace VelmoPlugin::Localization {
namespace {

[[noreturn]] void invalid() { throw FormatException("Input string was not in a correct format."); }

std::string groupThousands(std::string digits) {
    // digits: optional '-', integer part, optional fraction
    std::size_t start = digits[0] == '-' ? 1 : 0;
    std::size_t end = digits.find('.');
    if (end == std::string::npos) end = digits.size();
    // Works from the right, so an insertion does not shift the positions still to come. For
    // -1234567.50, start is 1 and end is 8; commas go in at 5 and then 2, giving -1,234,567.50.
    // Stopping at start + 3 keeps a comma from landing before the first digit.
    for (std::size_t i = end; i > start + 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

// Digit count after the specifier letter; -1 when absent.
int precisionOf(std::string_view specifier) {
    // The specifier must not be empty here; both callers handle that case first.
    if (specifier.size() == 1) return -1;
    int n = 0;
    for (char c : specifier.substr(1)) {
        // The limit is tested before the next digit is added, so counts up to 999 pass and n can
        // not overflow, however long the text is.
        if (c < '0' || c > '9' || n > 99) throw FormatException("Format specifier was invalid.");
        n = n * 10 + (c - '0');
    }
    return n;
}

template <class Int>
std::string formatInteger(Int v, std::string_view specifier) {
    if (specifier.empty()) return fmt::format("{}", v);
    const int p = precisionOf(specifier);
    switch (specifier[0]) {
        case 'D':
        case 'd': {
            // Subtracting from zero in unsigned arithmetic gives the magnitude even of the
            // smallest int64_t, whose negation would not fit the signed type. The sign is added
            // after the padding and does not count towards it: -7 with D3 gives -007.
            std::string digits =
                fmt::format("{}", v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
            if (p > 0 && static_cast<int>(digits.size()) < p)
                digits.insert(0, static_cast<std::size_t>(p) - digits.size(), '0');
            return (v < 0 ? "-" : "") + digits;
        }
        case 'X':
        case 'x': {
            // Negative values show their two's complement, as 64-bit hexadecimal.
            const auto bits = static_cast<std::uint64_t>(v);
            std::string digits = specifier[0] == 'X' ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
            // The count is a minimum and cuts nothing off: 255 with X4 gives 00FF, while -1 with
            // X2 keeps all sixteen digits.
            if (p > 0 && static_cast<int>(digits.size()) < p)
                digits.insert(0, static_cast<std::size_t>(p) - digits.size(), '0');
            return digits;
        }
        case 'F':
        // Two decimals unless a count is given: 5 becomes 5.00 with F and 5 with F0.
        case 'f': return fmt::format("{:.{}f}", static_cast<double>(v), p < 0 ? 2 : p);
        case 'N':
        case 'n': return groupThousands(fmt::format("{:.{}f}", static_cast<double>(v), p < 0 ? 2 : p));
        default: throw FormatException("Format specifier was invalid.");
    }
}

std::string formatReal(double v, std::string_view specifier) {
    // Infinities and NaN take this path whatever the specifier is, so even an unknown one raises
    // nothing for them.
    if (specifier.empty() || !std::isfinite(v)) {
        char buf[Data::Json::detail::kNumberBufferSize];
        const int n = Data::Json::detail::FormatDouble(v, buf);
        return std::string(buf, static_cast<std::size_t>(n));
    }
    const int p = precisionOf(specifier);
    switch (specifier[0]) {
        case 'F':
        case 'f': return fmt::format("{:.{}f}", v, p < 0 ? 2 : p);
        case 'N':
        case 'n': return groupThousands(fmt::format("{:.{}f}", v, p < 0 ? 2 : p));
        default: throw FormatException("Format specifier was invalid.");
    }
}

std::string render(const LocalizedArg& arg, std::string_view specifier) {
    // The last branch is left with the two 64-bit integer types, so formatInteger is instantiated
    // for just those.
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_same_v<T, double>)
                return formatReal(v, specifier);
            else
                return formatInteger(v, specifier);
        },
        arg.value());
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// UTF-8 code points, so alignment pads by characters rather than bytes.
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such
    // as é counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::string CompositeFormat(std::string_view format, const LocalizedArgs& args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        const char c = format[i];
        // The brace that closes a placeholder is consumed further down, so one met here is literal
        // text and must be doubled.
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            invalid();
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // {index[,alignment][:format]}
        ++i;
        if (i >= n || !isDigit(format[i])) invalid();
        std::size_t index = 0;
        while (i < n && isDigit(format[i])) {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            // Checked after each digit, which keeps the multiplication far from overflow on a long
            // run of digits.
            if (index > 1000000) invalid();
            ++i;
        }
        while (i < n && format[i] == ' ') ++i;
        long width = 0;
        bool left = false;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= n || !isDigit(format[i])) invalid();
            while (i < n && isDigit(format[i])) {
                width = width * 10 + (format[i] - '0');
                if (width > 1000000) invalid();
                ++i;
            }
            while (i < n && format[i] == ' ') ++i;
        }
        std::string specifier;
        if (i < n && format[i] == ':') {
            ++i;
            // Runs to the first closing brace, so a specifier can not contain braces. Blanks in it
            // are kept, and "{0:}" counts as having no specifier.
            while (i < n && format[i] != '}') {
                if (format[i] == '{') invalid();
                specifier.push_back(format[i++]);
            }
        }
        if (i >= n || format[i] != '}') invalid();
        ++i;
        // Tested only after the placeholder has parsed completely, so a syntax error is reported
        // ahead of a missing argument.
        if (index >= args.size())
            throw FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        std::string text = render(args[index], specifier);
        const std::size_t len = characters(text);
        // Compared before subtracting, because the unsigned difference would wrap for a text
        // longer than the width; such a text is kept whole. "ab" in "{0,-5}" is followed by three
        // blanks, in "{0,5}" preceded by them.
        const std::size_t pad = static_cast<std::size_t>(width) > len ? static_cast<std::size_t>(width) - len : 0;
        if (!left) out.append(pad, ' ');
        out += text;
        if (left) out.append(pad, ' ');
    }
    return out;
}

}  // namespace VelmoPlugin::Localization
