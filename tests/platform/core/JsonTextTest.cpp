/*
 * Formats numbers for JSON while the C locale writes a decimal comma, and skips where no such
 * locale can be built.
 */
#include "platform/core/JsonText.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/CommaLocale.h"

TEST(JsonText, NumbersKeepTheirPointUnderADecimalCommaLocale) {
    test_support::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "cannot build a decimal-comma locale here (localedef and locales needed)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale is really in force
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"}, {-1234.25, "-1234.25"}, {1e-7, "1e-07"}, {0.1f, "0.100000001"}, {3, "3"}};
    // The float 0.1f widens to 0.10000000149, which nine significant digits show as 0.100000001.
    for (const auto& c : cases) {
        std::string out;
        platform::appendJsonNumber(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}
