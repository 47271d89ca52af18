/*
 * Keeps the current language in one static field and turns asset paths into per-language ones by
 * putting that language's folder in front. SetLanguage replaces the field and then tells the
 * subscribers; SystemLang only works out a language, from a bundled text or else from the device,
 * and leaves setting it to the caller.
 */
#include "plugin/Localization/Localization.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/WebRequest.h"
#include "plugin/Update/UResources.h"

namespace VelmoPlugin::Localization {

LanguageEnum Localization::_language = LanguageEnum::unkonwn;
LanguageChangedEvent Localization::OnLanguageChanged;

int LanguageChangedEvent::Add(LanguageChange handler) {
    // Tokens count upward and are not handed out again after Remove.
    const int token = next_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void LanguageChangedEvent::Remove(int token) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == token; }),
                    handlers_.end());
}

void LanguageChangedEvent::Invoke(LanguageEnum old, LanguageEnum newer) const {
    // Iterating over a copy lets a handler add or remove subscriptions during the call; one
    // removed meanwhile is still called this time.
    const auto snapshot = handlers_;
    for (const auto& [token, handler] : snapshot)
        if (handler) handler(old, newer);
}

const std::map<LanguageEnum, std::string>& Localization::LanguagePath() {
    static const std::map<LanguageEnum, std::string> paths = [] {
        std::map<LanguageEnum, std::string> m;
        for (LanguageEnum l : AllLanguages) m[l] = LanguageName(l) + "/";
        // Replaces the "unkonwn/" made by the loop, so that paths stay unchanged while no language
        // is set.
        m[LanguageEnum::unkonwn] = "";
        return m;
    }();
    return paths;
}

void Localization::SetLanguage(LanguageEnum language) {
    platform::Log::info("设置语言:" + LanguageName(language));
    const LanguageEnum old = _language;
    // Stored before the handlers run, so paths they convert already use the new folder. Setting
    // the same language again notifies them too.
    _language = language;
    if (OnLanguageChanged.HasSubscribers()) OnLanguageChanged.Invoke(old, language);
}

const std::string& Localization::CurrentPath() {
    // Returned by reference for a value without an entry, so it has to outlive the call.
    static const std::string none;
    const auto& paths = LanguagePath();
    auto it = paths.find(_language);
    return it == paths.end() ? none : it->second;
}

std::string Localization::ConvertAssetPath(std::string_view path) { return CurrentPath() + std::string(path); }

namespace {

LanguageEnum fromDevice(platform::SystemLanguage language) {
    switch (language) {
        case platform::SystemLanguage::Chinese:
        case platform::SystemLanguage::ChineseSimplified: return LanguageEnum::zh;
        case platform::SystemLanguage::ChineseTraditional: return LanguageEnum::zht;
        case platform::SystemLanguage::English: return LanguageEnum::en;
        default:
            // French and Vietnamese devices too: those tables are reached through "language.txt".
            return LanguageEnum::unkonwn;
    }
}

}  // namespace

LanguageEnum Localization::SystemLang() {
    // Asks UResources directly, so the path gets no language folder in front.
    Update::RequestPtr request = Update::UResources::LoadStreamingAsset("language.txt");
    if (request && request->succeeded()) {
        const std::string text = request->text();
        // Text that names no language raises LanguageParseException from here; the device is asked
        // only when the file could not be loaded.
        const LanguageEnum language = ParseLanguage(text);
        platform::Log::info("使用StreamingAsset中的语言:" + text + " => " + LanguageName(language));
        return language;
    }
    const platform::SystemLanguage device = platform::Device::systemLanguage();
    const LanguageEnum language = fromDevice(device);
    platform::Log::info(std::string("没有找到StreamingAsset中的语言,使用系统语言:") +
                        platform::systemLanguageName(device) + " => " + LanguageName(language));
    return language;
}

}  // namespace VelmoPlugin::Localization
