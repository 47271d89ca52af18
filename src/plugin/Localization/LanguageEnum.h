#pragma once
// The languages of the in-house localization. The member names are also the per-language folder
// names ("zh/", "en/"), so they are kept exactly as they are, "unkonwn" included.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace VelmoPlugin::Localization {

enum class LanguageEnum : std::int32_t {
    unkonwn = 0,
    zh = 1000,   // Simplified Chinese
    zht = 1001,  // Traditional Chinese
    en = 2000,
    fr = 3000,
    vi = 4000,
};

// Every member, in ascending value order.
inline constexpr std::array<LanguageEnum, 6> AllLanguages = {LanguageEnum::unkonwn, LanguageEnum::zh, LanguageEnum::zht,
                                                             LanguageEnum::en,      LanguageEnum::fr, LanguageEnum::vi};

// Raised when a text names no member.
class LanguageParseException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The member's name; a value that is no member gives its decimal text.
std::string LanguageName(LanguageEnum language);
// A member by its name (letter case must match) or its decimal value, with surrounding white
// space (and a UTF-8 byte-order mark) ignored. Raises LanguageParseException otherwise.
LanguageEnum ParseLanguage(std::string_view text);

}  // namespace VelmoPlugin::Localization
