/*
 * Pins down the text the JSON writer gives for strings, numbers and whole trees, in its compact
 * and its indented form. Single values go through Compact, because a value token asked directly
 * gives plain text rather than JSON. Some cases also feed written text back to the parser to show
 * that the content survives. A randomized case compares the quick number formatters with the exact
 * one, and the last case covers cycles and the nesting limit.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "plugin/Data/Json/Json.h"
#include "plugin/Data/Json/JsonNumber.h"

namespace VelmoPlugin {
namespace {

// Wraps the item in a one-element array, since only inside a container is a value written as JSON,
// then cuts off the two brackets: a true JBool gives "[true]", of which the middle four characters
// remain.
std::string Compact(const JTokenPtr& item) {
    const std::string text = JArray(std::vector<JTokenPtr>{item}).ToString();
    return text.substr(1, text.size() - 2);
}

TEST(JsonWriter, EscapesStringsIntoPureAscii) {
    // The input is a std::string rather than a char pointer so that the case holding a NUL byte
    // keeps its length of one.
    struct Case {
        std::string text;
        const char* json;
    };
    // Characters above U+FFFF become a surrogate pair: F0 9F 98 80 is U+1F600 and is written as
    // D83D DE00. A cut-off sequence yields one replacement character however many bytes it has,
    // while C0 and AF can't begin a sequence and yield one each.
    const Case cases[] = {
        {"plain text / slash ~", R"("plain text / slash ~")"},
        {"\"\\", R"("\"\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\x01\x1F\x7F", R"("\u0001\u001F\u007F")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"line\n\xC3\xA9", R"("line\n\u00E9")"},
        {"\xE4\xB8\xAD\xE6\x96\x87", R"("\u4E2D\u6587")"},
        {"\xEF\xBF\xBF", R"("\uFFFF")"},
        {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},
        {"\xF4\x8F\xBF\xBF", R"("\uDBFF\uDFFF")"},
        // Not UTF-8: one U+FFFD per ill-formed sequence, the rest kept.
        {"a\xFF"
         "b",
         R"("a\uFFFDb")"},
        {"\xE4\xB8", R"("\uFFFD")"},
        {"\xC0\xAF!", R"("\uFFFD\uFFFD!")"},
        {"\xF0\x9F\x98", R"("\uFFFD")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Compact(MakeToken<JString>(c.text)), c.json);
    }
}

TEST(JsonWriter, WrittenStringsReadBackUnchanged) {
    // The NUL is appended separately because building a string from a literal stops at the first
    // NUL.
    const std::string text = "\"\\/\b\f\n\r\t\x01\x7F \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80" + std::string(1, '\0');
    JArray array;
    array.Add(text);
    const JArrayPtr back = JArray::Parse(array.ToString());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetItem(0)->AsString(), text);
}

// The two texts differ in two ways: JSON adds ".0" when the plain text has neither a point nor an
// exponent, so that 5 stays a real number, and it writes null for infinities and NaN, which JSON
// can't express.
struct RealCase {
    double value;
    const char* text;  // ToString
    const char* json;  // compact JSON
};

// Scientific form starts once the decimal exponent reaches 7 or drops below -4: 1234567 stays
// plain, 12345678 becomes 1.234568E+07, and 0.00001 becomes 1E-05.
TEST(JsonWriter, FloatsUseTheGeneralFormWithSevenDigits) {
    const RealCase cases[] = {
        {5, "5", "5.0"},
        {-2.5, "-2.5", "-2.5"},
        {0.1, "0.1", "0.1"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1E-05", "1E-05"},
        {0.000123456, "0.000123456", "0.000123456"},
        {1234567, "1234567", "1234567.0"},
        {12345678, "1.234568E+07", "1.234568E+07"},
        {3.14159265, "3.141593", "3.141593"},
        {1.5e20, "1.5E+20", "1.5E+20"},
        {1e15, "1E+15", "1E+15"},
        {FLT_MAX, "3.402823E+38", "3.402823E+38"},
        {FLT_MIN, "1.175494E-38", "1.175494E-38"},
        {8.5904e9, "8.590399E+09", "8.590399E+09"},
        {9999999.5, "1E+07", "1E+07"},        // rounds up into the next decade
        {1000000.5, "1000000", "1000000.0"},  // exact ties round to even
        {1000001.5, "1000002", "1000002.0"},
        {0.0001, "0.0001", "0.0001"},
        {9.999999e-5, "9.999999E-05", "9.999999E-05"},
        {0, "0", "0.0"},
        {-0.0, "-0", "-0.0"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Narrowing comes before formatting and can change the digits. Floats near 8.5904e9 lie
        // 1024 apart, so that value becomes 8590399488 and prints as 8.590399E+09.
        const auto token = MakeToken<JFloat>(static_cast<float>(c.value));
        EXPECT_EQ(token->ToString(), c.text);
        EXPECT_EQ(Compact(token), c.json);
    }
}

// With fifteen digits the plain form lasts up to exponent 14. The text need not read back to the
// same double: 0.30000000000000004 is written as 0.3.
TEST(JsonWriter, DoublesUseTheGeneralFormWithFifteenDigits) {
    const RealCase cases[] = {
        {5, "5", "5.0"},
        {0.1, "0.1", "0.1"},
        {1.0 / 3, "0.333333333333333", "0.333333333333333"},
        {2.0 / 3, "0.666666666666667", "0.666666666666667"},
        {123456789012345, "123456789012345", "123456789012345.0"},
        {1234567890123456, "1.23456789012346E+15", "1.23456789012346E+15"},
        {1e15, "1E+15", "1E+15"},
        {1e-5, "1E-05", "1E-05"},
        {-1.5e-7, "-1.5E-07", "-1.5E-07"},
        {0.0001, "0.0001", "0.0001"},
        {0.30000000000000004, "0.3", "0.3"},
        {1e100, "1E+100", "1E+100"},
        {DBL_MAX, "1.79769313486232E+308", "1.79769313486232E+308"},
        {5e-324, "4.94065645841247E-324", "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "Infinity", "null"},
        {-std::numeric_limits<double>::infinity(), "-Infinity", "null"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN", "null"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto token = MakeToken<JDouble>(c.value);
        EXPECT_EQ(token->ToString(), c.text);
        EXPECT_EQ(Compact(token), c.json);
    }
}

// The writer takes the shortest digits when they are provably the correctly rounded ones; this
// checks that shortcut against plain rounding on many values of every magnitude.
TEST(JsonWriter, FastNumberTextMatchesExactRounding) {
    // The fixed seed makes every run test the same values, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    char fast[detail::kNumberBufferSize];
    char exact[detail::kNumberBufferSize];
    auto check = [&](double value, bool single) {
        const int fastLength =
            single ? detail::FormatFloat(static_cast<float>(value), fast) : detail::FormatDouble(value, fast);
        const int exactLength = detail::FormatGeneralExact(value, single ? 7 : 15, exact);
        // The strings are built from the returned lengths, so the buffers need no terminator. A
        // failed ASSERT inside the lambda leaves only the lambda, and the loop goes on.
        ASSERT_EQ(std::string(fast, fastLength), std::string(exact, exactLength))
            << (single ? "float " : "double ") << value;
    };
    for (int i = 0; i < 200000; ++i) {
        // Random bits taken as a double, and their low half as a float, spread the values over all
        // exponents. NaN and infinity can come up too and are skipped.
        const uint64_t bits = random();
        double asDouble;
        std::memcpy(&asDouble, &bits, sizeof(asDouble));
        if (std::isfinite(asDouble)) check(asDouble, false);
        const auto bits32 = static_cast<uint32_t>(bits);
        float asFloat;
        std::memcpy(&asFloat, &bits32, sizeof(asFloat));
        if (std::isfinite(asFloat)) check(asFloat, true);
        // Short decimals, as game data holds them, in every decade.
        const double decimal =
            static_cast<double>(bits % 100000) * detail::Pow10(static_cast<int>(bits >> 40) % 60 - 30);
        check(decimal, false);
        // The mantissa is 0 to 99999 and the exponent -30 to 29, so the value fits a float without
        // a finiteness check. It is narrowed here so that the exact formatter sees the same number
        // as the float one.
        check(static_cast<float>(decimal), true);
    }
}

TEST(JsonWriter, CompactTextHasNoBlanks) {
    JObject object;
    object.Add("name", "runner");
    object.Add("alive", true);
    object.Add("score", int64_t{12345678901});
    object.Add("speed", 12.5f);
    object.Add("nothing", nullptr);
    auto list = MakeToken<JArray>();
    list->Add(1);
    list->Add(MakeToken<JObject>());
    list->Add(MakeToken<JArray>());
    object.Add("list", list);
    EXPECT_EQ(object.ToString(),
              R"({"name":"runner","alive":true,"score":12345678901,"speed":12.5,"nothing":null,"list":[1,{},[]]})");
}

// A name is padded to the longest name written so far in its own object, not to one that comes
// later. After "bbb", "d" gets two extra blanks, while "a" gets none although "eeee" follows; the
// nested "yy" has no effect on the outer names.
TEST(JsonWriter, IndentedTextUsesTabsAndAlignsNamesWithinEachObject) {
    const JObjectPtr object = JObject::Parse(R"({"a":1,"bbb":{"x":[true,null],"yy":"z"},"cc":[],"d":{},"eeee":2})");
    ASSERT_TRUE(object);
    const std::string expected =
        "{\n"
        "\t\"a\" : 1,\n"
        "\t\"bbb\" : {\n"
        "\t\t\"x\" : [\n"
        "\t\t\ttrue,\n"
        "\t\t\tnull\n"
        "\t\t],\n"
        "\t\t\"yy\" : \"z\"\n"
        "\t},\n"
        "\t\"cc\"  : [],\n"
        "\t\"d\"   : {},\n"
        "\t\"eeee\" : 2\n"
        "}";
    EXPECT_EQ(object->ToFormatString(), expected);
    EXPECT_EQ(JObject::Parse(expected)->ToString(), object->ToString());
}

// A value's own text is meant for display: booleans are capitalized and strings are neither quoted
// nor escaped. ToFormatString does quote a string.
TEST(JsonWriter, ValueTokensGiveTheirOwnText) {
    EXPECT_EQ(JBool(true).ToString(), "True");
    EXPECT_EQ(JBool(false).ToString(), "False");
    EXPECT_EQ(Compact(MakeToken<JBool>(true)), "true");
    EXPECT_EQ(JString("say \"hi\"\n").ToString(), "say \"hi\"\n");
    EXPECT_EQ(JString("say").ToFormatString(), "\"say\"");
    EXPECT_EQ(JInt(-5).ToString(), "-5");
    EXPECT_EQ(JLong(INT64_MIN).ToString(), "-9223372036854775808");
    EXPECT_EQ(JNull().ToString(), "null");
    EXPECT_EQ(JNone("x").ToString(), "null");
    EXPECT_EQ(Compact(MakeToken<JNone>("x")), "null");
}

TEST(JsonWriter, TreeThatHoldsItselfRaisesInsteadOfOverflowingTheStack) {
    auto object = MakeToken<JObject>();
    object->Add("self", object);
    EXPECT_THROW(object->ToString(), JsonException);
    EXPECT_THROW(object->ToFormatString(), JsonException);
    object->Remove("self");  // break the cycle so that the object is released

    // Starting at 1 counts the outer array, so the loop ends with exactly MaxDepth nested arrays,
    // each adding two brackets to the text. That depth is still allowed.
    auto array = MakeToken<JArray>();
    JArrayPtr inner = array;
    for (int i = 1; i < JToken::MaxDepth; ++i) {
        auto next = MakeToken<JArray>();
        inner->Add(next);
        inner = next;
    }
    EXPECT_EQ(array->ToString().size(), 2u * JToken::MaxDepth);
    // Adding one level too many succeeds; the depth is checked when the tree is written.
    inner->Add(MakeToken<JArray>());
    EXPECT_THROW(array->ToString(), JsonException);
}

}  // namespace
}  // namespace VelmoPlugin
