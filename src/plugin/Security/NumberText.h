#pragma once
// Number texts as the settings store them and the value types print them: decimal, "." as the
// decimal point, floats to 7 and doubles to 15 significant digits ("1.5", "1E-05", "1E+15"),
// "NaN", "Infinity", "-Infinity", booleans as "True"/"False".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VelmoPlugin::Security::detail {

std::string formatFloat(float value);
std::string formatDouble(double value);
// A .NET-style standard numeric format: G[n], F[n], N[n], E[n], P[n] (either case) or R.
// Anything else gives the default text.
std::string formatFloat(float value, std::string_view format);
inline std::string formatBool(bool value) { return value ? "True" : "False"; }

// Parsers accept blanks around the text and a leading sign; the number must fill the rest.
// A "," is read as the decimal point when the text has no "." (texts written under a locale
// with a decimal comma).
std::optional<std::int32_t> parseInt(std::string_view text);
std::optional<std::int64_t> parseLong(std::string_view text);
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseDouble(std::string_view text);
// "True" or "False" in any letter case.
std::optional<bool> parseBool(std::string_view text);

}  // namespace VelmoPlugin::Security::detail
