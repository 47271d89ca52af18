/*
 * Scope guards for tests that touch the current language, its listeners, the string table or the
 * locale environment. Cleanup sits in the destructors, so a test that leaves early through a
 * failed ASSERT still restores the state.
 */
#pragma once
// Resets the localization's process-wide state around a test.
#include <cstdlib>
#include <optional>
#include <string>

#include "plugin/Localization/Localization.h"
#include "plugin/Localization/LocalizedDict.h"

namespace localization_test {

class ScopedLocalization {
public:
    ScopedLocalization() { reset(); }
    ~ScopedLocalization() { reset(); }

private:
    static void reset() {
        using namespace VelmoPlugin::Localization;
        // Listeners go first: SetLanguage notifies on every assignment and would otherwise call a
        // callback left over from a test.
        Localization::OnLanguageChanged.Clear();
        Localization::SetLanguage(LanguageEnum::unkonwn);
        LocalizedDict::Ins().UnLoad();
    }
};

// Sets the locale variables so that `locale` decides, and restores them afterwards.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale) {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
        ::unsetenv("LC_MESSAGES");
        ::unsetenv("LANG");
        if (locale)
            ::setenv("LC_ALL", locale, 1);
        else
            ::unsetenv("LC_ALL");
    }
    ~ScopedLocale() {
        for (int i = 0; i < 3; ++i) {
            // A variable that was unset before is unset again, not set to an empty text.
            if (saved_[i])
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

}  // namespace localization_test
