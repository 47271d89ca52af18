#pragma once
// Composite formatting of localized texts: "{0}", "{1,8}", "{0,-5}", "{0:D3}", with "{{" and "}}"
// for literal braces. Arguments are texts, integers, reals or booleans ("True", "False").
// Format strings: D, X/x, F, N (with an optional digit count) for integers, F and N for reals;
// texts and booleans ignore them. A malformed text, an index without an argument or another
// format string raises FormatException.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace VelmoPlugin::Localization {

class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LocalizedArg {
public:
    using Value = std::variant<std::string, std::int64_t, std::uint64_t, double, bool>;

    LocalizedArg(const char* text) : value_(std::string(text ? text : "")) {}
    LocalizedArg(std::string text) : value_(std::move(text)) {}
    LocalizedArg(std::string_view text) : value_(std::string(text)) {}
    LocalizedArg(bool b) : value_(b) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) LocalizedArg(T v) {
        if constexpr (std::is_signed_v<T>)
            value_ = static_cast<std::int64_t>(v);
        else
            value_ = static_cast<std::uint64_t>(v);
    }
    template <class T>
    requires std::is_floating_point_v<T> LocalizedArg(T v) : value_(static_cast<double>(v)) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};

using LocalizedArgs = std::vector<LocalizedArg>;

std::string CompositeFormat(std::string_view format, const LocalizedArgs& args);

}  // namespace VelmoPlugin::Localization
