/*
 * Checks how a language is parsed, applied and detected. Text goes through ParseLanguage to an
 * enum value, SetLanguage and Init turn that value into a path prefix and a notification, and
 * SystemLang picks a value from files or the device locale without applying it. The current
 * language and its listeners are process-wide, so the tests that touch them rely on guards and on
 * a fresh set of files for each row.
 */
#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "plugin/Localization/LocalizationTestUtil.h"
#include "plugin/Update/UpdateTestUtil.h"

namespace {

using namespace VelmoPlugin::Localization;
using assets_test::writeFile;
using localization_test::ScopedLocale;
using localization_test::ScopedLocalization;

TEST(LanguageEnum, ParsesMemberNamesAndValuesExactly) {
    // Surrounding white space and a leading byte order mark are dropped before matching. That row
    // splits its literal because the "e" of "en" is a hex digit and would otherwise be read as
    // part of the \xBF escape.
    const struct {
        const char* text;
        std::optional<LanguageEnum> expected;
    } cases[] = {
        {"zht", LanguageEnum::zht},
        {"  zht\r\n", LanguageEnum::zht},
        {"\xEF\xBB\xBF"
         "en\n",
         LanguageEnum::en},
        {"unkonwn", LanguageEnum::unkonwn},
        {"1000", LanguageEnum::zh},
        {"4000", LanguageEnum::vi},
        {"ZH", std::nullopt},  // letter case must match
        {"zh-CN", std::nullopt},
        {"1002", std::nullopt},  // a number that is no member
        {"", std::nullopt},
        {"zh en", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected)
            EXPECT_EQ(ParseLanguage(c.text), *c.expected);
        else
            EXPECT_THROW(ParseLanguage(c.text), LanguageParseException);
    }
    EXPECT_EQ(LanguageName(LanguageEnum::zht), "zht");
    // A value with no member name is printed as its number instead of raising.
    EXPECT_EQ(LanguageName(static_cast<LanguageEnum>(7)), "7");
}

TEST(Localization, LanguageSetsPathsAndNotifiesEveryAssignment) {
    ScopedLocalization scoped;
    platform::CaptureLogSink log;
    // The guard has just set the language to unkonwn, whose folder is empty, so asset paths pass
    // through unchanged until Init.
    EXPECT_EQ(Localization::CurrentPath(), "");
    EXPECT_EQ(Localization::ConvertAssetPath("ui/title"), "ui/title");
    const auto& paths = Localization::LanguagePath();
    EXPECT_EQ(paths.size(), 6u);
    EXPECT_EQ(paths.at(LanguageEnum::zht), "zht/");
    EXPECT_EQ(paths.at(LanguageEnum::unkonwn), "");

    std::vector<std::pair<LanguageEnum, LanguageEnum>> changes;
    // The callback holds a reference to the local list. It is removed below, and the guard's reset
    // clears listeners before it sets a language, so it can't run after the list is gone.
    const int token =
        Localization::OnLanguageChanged.Add([&](LanguageEnum o, LanguageEnum n) { changes.emplace_back(o, n); });
    Localization::Init(LanguageEnum::en);
    EXPECT_EQ(Localization::ConvertAssetPath("ui/title"), "en/ui/title");
    Localization::SetLanguage(LanguageEnum::en);  // unchanged, still notified
    Localization::OnLanguageChanged.Remove(token);
    // Set after the listener was removed: the change is logged but must not show up in the
    // recorded pairs, which therefore stop at two.
    Localization::SetLanguage(LanguageEnum::fr);
    EXPECT_EQ(changes, (std::vector<std::pair<LanguageEnum, LanguageEnum>>{{LanguageEnum::unkonwn, LanguageEnum::en},
                                                                           {LanguageEnum::en, LanguageEnum::en}}));
    EXPECT_EQ(Localization::Language(), LanguageEnum::fr);
    EXPECT_TRUE(log.containsExactly(platform::LogLevel::Info, "设置语言:en"));
    EXPECT_TRUE(log.containsExactly(platform::LogLevel::Info, "设置语言:fr"));
}

TEST(Localization, SystemLangPrefersLanguageTxtThenTheDevice) {
    const struct {
        const char* packaged;    // language.txt among the raw files, or none
        const char* downloaded;  // a downloaded "language" file, or none
        const char* locale;
        std::optional<LanguageEnum> expected;  // none: raises
        const char* logged;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", LanguageEnum::en,
         "没有找到StreamingAsset中的语言,使用系统语言:English => en"},
        {nullptr, nullptr, "fr_FR.UTF-8", LanguageEnum::unkonwn,
         "没有找到StreamingAsset中的语言,使用系统语言:French => unkonwn"},
        {nullptr, nullptr, "zh_CN.UTF-8", LanguageEnum::zh,
         "没有找到StreamingAsset中的语言,使用系统语言:ChineseSimplified => zh"},
        {nullptr, nullptr, "zh_TW.UTF-8", LanguageEnum::zht,
         "没有找到StreamingAsset中的语言,使用系统语言:ChineseTraditional => zht"},
        {"zht", nullptr, "en_US.UTF-8", LanguageEnum::zht, "使用StreamingAsset中的语言:zht => zht"},
        {"vi\n", nullptr, "zh_CN", LanguageEnum::vi, "使用StreamingAsset中的语言:vi\n => vi"},
        {"en", "fr", "zh_CN", LanguageEnum::fr, "使用StreamingAsset中的语言:fr => fr"},
        {"ZH", nullptr, "en_US", std::nullopt, nullptr},
    };
    // Each row builds its files and locale before calling SystemLang. With "en" packaged and "fr"
    // downloaded, the downloaded file wins and the zh_CN locale is not consulted.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.packaged ? c.packaged : "-") + "/" + (c.downloaded ? c.downloaded : "-") + "/" +
                     c.locale);
        update_test::LoaderRoot root("runaway_systemlang");
        if (c.packaged) writeFile(root.streaming() / "language.txt", c.packaged);
        if (c.downloaded) writeFile(root.update() / "language", c.downloaded);
        ScopedLocale locale(c.locale);
        platform::CaptureLogSink log;
        platform::Engine engine;
        // The "ZH" row has a usable en_US locale, yet must raise: a language file with bad text is
        // an error and does not fall back to the device.
        if (!c.expected) {
            EXPECT_THROW(Localization::SystemLang(), LanguageParseException);
            continue;
        }
        EXPECT_EQ(Localization::SystemLang(), *c.expected);
        EXPECT_TRUE(log.containsExactly(platform::LogLevel::Info, c.logged));
        // The detected value is only returned; a caller has to pass it to Init or SetLanguage for
        // it to take effect.
        EXPECT_EQ(Localization::Language(), LanguageEnum::unkonwn);  // only reports
    }
}

}  // namespace
