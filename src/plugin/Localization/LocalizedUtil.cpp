#include "plugin/Localization/LocalizedUtil.h"

#include <regex>

#include "plugin/Localization/LocalizedDict.h"

namespace VelmoPlugin::Localization {
namespace {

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

// UTF-8 to code points (wchar_t holds one on this platform); ill-formed bytes become U+FFFD.
std::wstring codePoints(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

std::string LocalizedUtil::ToLocalized(std::string_view str) { return LocalizedDict::Ins().Localized(str, {}); }

std::string LocalizedUtil::ToLocalized(std::string_view str, const LocalizedArgs& p) {
    return LocalizedDict::Ins().Localized(str, p);
}

std::string LocalizedUtil::ReplaceNewLine(std::string_view text) {
    std::string s = replaceAll(text, "\r\n", NEWLINE_PLACEHOLDER);
    s = replaceAll(s, "\r", NEWLINE_PLACEHOLDER);
    return replaceAll(s, "\n", NEWLINE_PLACEHOLDER);
}

std::string LocalizedUtil::RecoverNewLine(std::string_view text) {
    return replaceAll(text, NEWLINE_PLACEHOLDER, "\r\n");
}

bool LocalizedUtil::ContainChinese(std::string_view text) {
    static const std::wregex chinese{std::wstring(RegexChineseStr)};
    const std::wstring wide = codePoints(text);
    return std::regex_search(wide, chinese);
}

}  // namespace VelmoPlugin::Localization
