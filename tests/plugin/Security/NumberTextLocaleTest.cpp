/*
 * Formats and parses numbers under a decimal-comma locale, because a stored text must read the
 * same on every machine.
 */
#include <gtest/gtest.h>

#include "common/CommaLocale.h"
#include "plugin/Security/NumberText.h"

namespace {

using namespace VelmoPlugin::Security;

TEST(NumberText, StoredTextsDoNotFollowTheProcessLocale) {
    test_support::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "cannot build a decimal-comma locale here (localedef and locales needed)";
    // Traced by hand, 123456 under G2 keeps two digits and becomes 1.2E+05, while N2 groups 1234.5
    // as 1,234.50.
    const struct {
        float value;
        const char* format;
        const char* text;
    } cases[] = {
        {1.5f, "", "1.5"},           {1e-5f, "", "1E-05"}, {2.3f, "F1", "2.3"}, {1234.5f, "N2", "1,234.50"},
        {0.125f, "E2", "1.25E-001"}, {0.5f, "P0", "50 %"}, {0.1f, "G3", "0.1"}, {123456.f, "G2", "1.2E+05"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::formatFloat(c.value, c.format), c.text) << c.format;
    EXPECT_EQ(detail::formatDouble(0.1), "0.1");
    // 3.75 is exact in binary, so plain equality is a fair check.
    EXPECT_EQ(detail::parseFloat(detail::formatFloat(3.75f)), 3.75f);
}

}  // namespace
