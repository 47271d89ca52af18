/*
 * Runs CompositeFormat over two tables of format texts. The first gives the exact output for each
 * text, or null where FormatException must be thrown; the second holds malformed texts and a
 * missing argument, which must throw too.
 */
#include <gtest/gtest.h>

#include "plugin/Localization/CompositeFormat.h"

namespace {

using VelmoPlugin::Localization::CompositeFormat;
using VelmoPlugin::Localization::FormatException;
using VelmoPlugin::Localization::LocalizedArgs;

TEST(CompositeFormat, PlaceholdersAlignmentsAndSpecifiers) {
    // Two rows are easy to misread. 2.25 is exact in binary, so F1 meets a true tie and "2.2"
    // fixes rounding to the even digit. In "-0042" the sign is not counted among the four digits.
    const struct {
        const char* format;
        LocalizedArgs args;
        const char* expected;
    } cases[] = {
        {"{0} and {1}", {"a", 2}, "a and 2"},
        {"{1}{0}{1}", {"x", "y"}, "yxy"},
        {"{{0}} is {0}", {7}, "{0} is 7"},
        {"}}{{", {}, "}{"},
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,3}]", {"中文"}, "[ 中文]"},  // pads by characters
        {"{0:D4}", {-42}, "-0042"},
        {"{0:X}", {255}, "FF"},
        {"{0:x4}", {255u}, "00ff"},
        {"{0:F1}", {2.25}, "2.2"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:N2}", {-1234.5}, "-1,234.50"},
        {"{0}", {1.5}, "1.5"},
        {"{0}", {1e20}, "1E+20"},
        {"{0} {1}", {true, false}, "True False"},
        {"{0:D3}", {"text"}, "text"},  // texts ignore format strings
        {"{ 0 }", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        if (c.expected)
            EXPECT_EQ(CompositeFormat(c.format, c.args), c.expected);
        else
            EXPECT_THROW(CompositeFormat(c.format, c.args), FormatException);
    }
}

TEST(CompositeFormat, MalformedTextsAndMissingArgumentsRaise) {
    const char* bad[] = {"{0", "{", "}", "a } b", "{x}", "{1}", "{0,}", "{0:Q}", "{0:D{1}}", "{-1}"};
    // The single argument makes index 0 valid, so "{1}" fails just for running past the end.
    for (const char* format : bad) EXPECT_THROW(CompositeFormat(format, {5}), FormatException) << format;
}

}  // namespace
