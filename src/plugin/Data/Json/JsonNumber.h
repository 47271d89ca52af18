#pragma once

// Number text (internal): the general decimal form used for JFloat/JDouble text, and the lenient
// reading of numbers held in strings. Both use "." as the decimal point whatever the locale.

#include <cstdint>
#include <string_view>

namespace VelmoPlugin::inline Data::inline Json::detail {

// Room for any text written by FormatGeneral.
inline constexpr int kNumberBufferSize = 40;

// General decimal form with up to `precision` significant digits (7 for float, 15 for double):
// fixed notation while the decimal exponent lies in [-4, precision), else "d.dddE+XX" with at least
// two exponent digits (1E-05, 1.5E+20). Trailing zeros are dropped. Non-finite values give
// "Infinity", "-Infinity" and "NaN". With pointZero, ".0" is appended when the text has neither "."
// nor "E" (the JSON form). Returns the length written into buf.
int FormatFloat(float value, char* buf, bool pointZero = false) noexcept;
int FormatDouble(double value, char* buf, bool pointZero = false) noexcept;

// The exact-rounding formatter the fast path is checked against (also used when the shortest
// digits cannot be trusted).
int FormatGeneralExact(double value, int precision, char* buf, bool pointZero = false) noexcept;

// Whole text as an integer: surrounding blanks and one leading sign allowed.
bool ParseIntegerText(std::string_view text, int64_t min, int64_t max, int64_t& out) noexcept;
// Whole text as a real number: surrounding blanks, one leading sign, fraction and exponent.
bool ParseDoubleText(std::string_view text, double& out) noexcept;
bool ParseFloatText(std::string_view text, float& out) noexcept;

// 10^exponent, correctly rounded, for -60 <= exponent <= 60.
double Pow10(int exponent) noexcept;

}  // namespace VelmoPlugin::inline Data::inline Json::detail
