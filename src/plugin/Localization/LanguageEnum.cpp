/*
 * Converts languages to text and back by matching positions in two parallel arrays, kNames here
 * and AllLanguages in the header. Without a match, LanguageName writes the number, while
 * ParseLanguage tries to read one and raises LanguageParseException if that fails too.
 */
#include "plugin/Localization/LanguageEnum.h"

#include <charconv>

namespace VelmoPlugin::Localization {
namespace {

// Entry i names AllLanguages[i], so both lists must keep the same order and length.
constexpr std::array<std::string_view, 6> kNames = {"unkonwn", "zh", "zht", "en", "fr", "vi"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string LanguageName(LanguageEnum language) {
    for (std::size_t i = 0; i < AllLanguages.size(); ++i)
        if (AllLanguages[i] == language) return std::string(kNames[i]);
    return std::to_string(static_cast<std::int32_t>(language));
}

LanguageEnum ParseLanguage(std::string_view text) {
    std::string_view t = text;
    if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
    while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
    if (t.empty()) throw LanguageParseException("Must specify valid information for parsing in the string.");
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == t) return AllLanguages[i];
    std::string_view digits = t;
    // from_chars accepts a minus sign but no plus, so one is dropped here: "+2000" gives en.
    if (digits.front() == '+') digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill the whole text; "2000x" is refused.
    if (ec == std::errc() && end == digits.data() + digits.size()) {
        for (LanguageEnum l : AllLanguages)
            if (static_cast<std::int32_t>(l) == value) return l;
    }
    throw LanguageParseException("Requested value '" + std::string(t) + "' was not found.");
}

}  // namespace VelmoPlugin::Localization
