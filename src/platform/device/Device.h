#pragma once
// What the game asks of the device: its system language and a stable identifier.
//
// Desktop: the language comes from the locale variables in POSIX order of precedence (LC_ALL,
// then LC_MESSAGES, then LANG; the first one set and non-empty decides), "zh_CN.UTF-8" style.
// The identifier is 32 lower-case hexadecimal digits drawn at random once and kept in the file
// "device_id" under the persistent data path; a missing or damaged file gets a new one.
#include <string>
#include <string_view>

namespace platform {

// Names as the engine reports them; Chinese covers a bare "zh" locale.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

const char* systemLanguageName(SystemLanguage language);

class Device {
public:
    static SystemLanguage systemLanguage();
    // A locale text ("zh_TW.UTF-8", "en-US", "pt_BR@euro", "C") as a language. Chinese regions
    // TW, HK and MO and the script Hant are Traditional; CN, SG and Hans are Simplified.
    static SystemLanguage parseLocale(std::string_view locale);

    // Stable across runs for one data directory.
    static std::string uniqueIdentifier();
};

}  // namespace platform
