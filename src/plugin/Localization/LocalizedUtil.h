#pragma once
// Lookups and the line-break and script helpers of the localization.
#include <string>
#include <string_view>

#include "plugin/Localization/CompositeFormat.h"

namespace VelmoPlugin::Localization {

class LocalizedUtil {
public:
    static constexpr std::string_view NEWLINE_PLACEHOLDER = "$$$";
    // The basic block of CJK unified ideographs; compiled once, on first use.
    static constexpr std::wstring_view RegexChineseStr = L"[\u4e00-\u9fa5]";

    // LocalizedDict::Ins().Localized of str, with p or with no arguments.
    static std::string t(std::string_view str) { return ToLocalized(str); }
    static std::string t(std::string_view str, const LocalizedArgs& p) { return ToLocalized(str, p); }
    static std::string ToLocalized(std::string_view str);
    static std::string ToLocalized(std::string_view str, const LocalizedArgs& p);

    // "\r\n", then a lone "\r", then "\n" become "$$$".
    static std::string ReplaceNewLine(std::string_view text);
    // "$$$" becomes "\r\n".
    static std::string RecoverNewLine(std::string_view text);
    // Whether the UTF-8 text holds a character from U+4E00 to U+9FA5.
    static bool ContainChinese(std::string_view text);
};

}  // namespace VelmoPlugin::Localization
