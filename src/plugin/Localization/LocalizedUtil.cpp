/*
 * Forwards lookups to the shared LocalizedDict and does plain text work on UTF-8 strings. Both
 * line-break directions run through replaceAll, and LocalizedDict in turn calls RecoverNewLine on
 * a text it has found.
 */
#include "plugin/Localization/LocalizedUtil.h"

#include <regex>

#include "platform/core/Utf8.h"
#include "plugin/Localization/LocalizedDict.h"

namespace VelmoPlugin::Localization {
namespace {

// The search resumes after each match, so inserted text is never matched again; when recovering,
// "$$$$" gives one line break and a remaining "$". from must not be empty, or pos would never
// advance.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

// UTF-8 to code points (wchar_t holds one on this platform); an ill-formed sequence becomes U+FFFD.
std::wstring codePoints(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    platform::forEachCodePoint(text, [&out](char32_t cp) { out.push_back(static_cast<wchar_t>(cp)); });
    return out;
}

}  // namespace

std::string LocalizedUtil::ToLocalized(std::string_view str) { return LocalizedDict::Ins().Localized(str, {}); }

std::string LocalizedUtil::ToLocalized(std::string_view str, const LocalizedArgs& p) {
    return LocalizedDict::Ins().Localized(str, p);
}

std::string LocalizedUtil::ReplaceNewLine(std::string_view text) {
    // The pair goes first; otherwise "a\r\nb" would get two placeholders instead of one.
    std::string s = replaceAll(text, "\r\n", NEWLINE_PLACEHOLDER);
    s = replaceAll(s, "\r", NEWLINE_PLACEHOLDER);
    return replaceAll(s, "\n", NEWLINE_PLACEHOLDER);
}

std::string LocalizedUtil::RecoverNewLine(std::string_view text) {
    return replaceAll(text, NEWLINE_PLACEHOLDER, "\r\n");
}

bool LocalizedUtil::ContainChinese(std::string_view text) {
    static const std::wregex chinese{std::wstring(RegexChineseStr)};
    // The regex range compares whole characters, so the UTF-8 bytes are decoded first.
    const std::wstring wide = codePoints(text);
    return std::regex_search(wide, chinese);
}

}  // namespace VelmoPlugin::Localization
