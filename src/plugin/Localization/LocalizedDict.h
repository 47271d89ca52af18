#pragma once
// The string table of the current language: key → text, line breaks kept as "$$$". Tables merge:
// loading a second one adds to the first, the later one winning on shared keys, so a language
// switch is UnLoad followed by Load.
#include <string>
#include <string_view>
#include <unordered_map>

#include "plugin/Localization/CompositeFormat.h"

namespace VelmoPlugin::Localization {

class LocalizedDict {
public:
    // The shared instance, empty until a table is loaded.
    static LocalizedDict& Ins();

    // Loads the text asset CurrentPath() + dictionaryPath through LResources and merges its
    // members. A missing table logs "没有找到当前语言对应的资源" with the path; a table that is not
    // a JSON object logs an error; either way the table in memory stays as it was.
    void Load(std::string_view dictionaryPath);
    void UnLoad() { Dict.clear(); }

    // The text for key, formatted with args when there are any, its "$$$" restored to "\r\n". A
    // missing key or an empty text logs "没有找到相应的本地化字符串:" with the key and gives the key.
    // Format arguments that do not fit the placeholders raise FormatException.
    std::string Localized(std::string_view key) const;
    std::string Localized(std::string_view key, const LocalizedArgs& args) const;

    std::unordered_map<std::string, std::string> Dict;

private:
    std::string Lookup(std::string_view key, const LocalizedArgs* args) const;
};

}  // namespace VelmoPlugin::Localization
