#pragma once
// The in-house localization's current language, its change notification and per-language paths.
// All state is process-wide and used on the main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/Localization/LanguageEnum.h"

namespace VelmoPlugin::Localization {

using LanguageChange = std::function<void(LanguageEnum old, LanguageEnum newer)>;

// Subscribers of a language change, called in subscription order.
class LanguageChangedEvent {
public:
    // Returns a token for Remove.
    int Add(LanguageChange handler);
    void Remove(int token);
    void Clear() { handlers_.clear(); }
    bool HasSubscribers() const { return !handlers_.empty(); }
    // A handler may subscribe or unsubscribe while it runs; the change applies to the next call.
    void Invoke(LanguageEnum old, LanguageEnum newer) const;

private:
    std::vector<std::pair<int, LanguageChange>> handlers_;
    int next_ = 1;
};

class Localization {
public:
    static LanguageEnum Language() { return _language; }
    // Logs "设置语言:" and the member's name, stores it, then notifies (also when unchanged).
    static void SetLanguage(LanguageEnum language);
    // The folder prefix of the current language: "en/", or "" while none is chosen.
    static const std::string& CurrentPath();
    // The language "language.txt" among the raw files names or, without one, the device's. Only
    // reports: pass it to Init. Raises LanguageParseException when the file names no member.
    static LanguageEnum SystemLang();
    static void Init(LanguageEnum lang) { SetLanguage(lang); }
    // CurrentPath() + path: "ui/title" becomes "en/ui/title" in English.
    static std::string ConvertAssetPath(std::string_view path);
    // Each member's folder prefix: its name and "/", "" for unkonwn.
    static const std::map<LanguageEnum, std::string>& LanguagePath();

    static LanguageChangedEvent OnLanguageChanged;

private:
    static LanguageEnum _language;
};

}  // namespace VelmoPlugin::Localization
