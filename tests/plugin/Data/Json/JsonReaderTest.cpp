/*
 * Feeds JSON text to the parser and checks the tokens, the error messages or the missing result
 * that come back. Single literals are wrapped in an array, since the parser wants an object or
 * array at the top, and item 0 is then examined by class, value or rewritten text. Two tests
 * generate many decimals and use std::from_chars as the reference for rounding and for the choice
 * between float and double. The others cover comments, quoting, escapes, damaged bytes, repeated
 * names, nesting depth, and how the Parse and OptParse calls differ on failure.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "plugin/Data/Json/Json.h"
#include "plugin/Data/Json/JsonNumber.h"
#include "plugin/Data/Json/JsonTestUtil.h"

namespace VelmoPlugin {
namespace {

using testutil::ClassOf;
using testutil::ParseError;

TEST(JsonReader, NumberKindFollowsTextAndRange) {
    struct Case {
        const char* text;
        const char* kind;
        const char* written;
    };
    // Text without a point or exponent takes the narrowest fit of JInt, JLong and then JDouble, so
    // 2147483648, one above the int range, is a JLong. A point or exponent makes it a decimal: 1e3
    // is a JFloat and is written 1000.0. The sign of zero survives in -0.0 but not in the integer
    // -0.
    const Case cases[] = {
        {"7", "JInt", "7"},
        {"-0", "JInt", "0"},
        {"2147483647", "JInt", "2147483647"},
        {"-2147483648", "JInt", "-2147483648"},
        {"2147483648", "JLong", "2147483648"},
        {"-2147483649", "JLong", "-2147483649"},
        {"9223372036854775807", "JLong", "9223372036854775807"},
        {"-9223372036854775808", "JLong", "-9223372036854775808"},
        // Beyond 64 bits the magnitude is kept as a double.
        {"9223372036854775808", "JDouble", "9.22337203685478E+18"},
        {"12.5", "JFloat", "12.5"},
        {"0.1", "JFloat", "0.1"},
        {"1e3", "JFloat", "1000.0"},
        {"2.5E-3", "JFloat", "0.0025"},
        {"-0.0", "JFloat", "-0.0"},
        {"3.402823E+38", "JFloat", "3.402823E+38"},
        // A float would drop written digits: these stay double.
        {"3.14159265358979", "JDouble", "3.14159265358979"},
        {"1234.56789", "JDouble", "1234.56789"},
        {"8.5904e9", "JDouble", "8590400000.0"},  // the nearest float writes 8.590399E+09
        {"1e39", "JDouble", "1E+39"},             // beyond float range
        {"1e-40", "JDouble", "1E-40"},            // only a subnormal float
        {"0.30000000000000004", "JDouble", "0.3"},
        {"1e400", "JDouble", "null"},  // overflows double: infinity, written as null
        {"-1e-400", "JDouble", "-0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const JArrayPtr array = JArray::Parse(std::string("[") + c.text + "]");
        ASSERT_TRUE(array);
        EXPECT_EQ(ClassOf(array->GetItem(0)), c.kind);
        EXPECT_EQ(array->ToString(), std::string("[") + c.written + "]");
    }
}

TEST(JsonReader, MalformedTextRaisesParseErrorWithItsMessage) {
    // Expected when the text stops before its value is complete, an open comment included, and
    // when the top level is a bare value.
    const std::string notJson = "Input doesn't evaluate to proper JSON text";
    struct Case {
        std::string text;
        std::string message;
    };
    // The message depends on where reading fails. A character that cannot stand at its position is
    // named alone, so "[.5]" reports the point; a word or number that starts well and ends wrong
    // is quoted whole, so "[1.]" reports "1.". Control characters and stray bytes appear in
    // escaped form, while a valid multi-byte character is shown as it is.
    const Case cases[] = {
        {"{\"a\":1", notJson},
        {"[1,2", notJson},
        {"[\"abc", notJson},
        {"[/* open", notJson},
        {"[\"\\u12", notJson},
        {"7", notJson},  // the top level must be an object or array
        {"\"text\"", notJson},
        {"null", notJson},
        {"#", "Invalid character '#' in input string"},
        {"{\"a\" 1}", "Invalid character '1' in input string"},
        {"{1:2}", "Invalid character '1' in input string"},
        {"[1,]", "Invalid character ']' in input string"},
        {"[1 2]", "Invalid character '2' in input string"},
        {"{\"a\":1,}", "Invalid character '}' in input string"},
        {"[\"a\tb\"]", "Invalid character '\\u0009' in input string"},
        {"[\"\\x\"]", "Invalid character 'x' in input string"},
        {"[\"\\'\"]", "Invalid character ''' in input string"},
        {"[\"\\u12G4\"]", "Invalid character 'G' in input string"},
        {"[\xC3\xA9]", "Invalid character '\xC3\xA9' in input string"},
        {"[\xFF]", "Invalid character '\\xFF' in input string"},
        {"[/x]", "Invalid character '/' in input string"},
        {"[tru]", "Invalid token 'tru' in input string"},
        {"[True]", "Invalid token 'True' in input string"},
        {"[nulls]", "Invalid token 'nulls' in input string"},
        {"[01]", "Invalid token '01' in input string"},
        {"[1.]", "Invalid token '1.' in input string"},
        {"[.5]", "Invalid character '.' in input string"},
        {"[-]", "Invalid token '-' in input string"},
        {"[1e+]", "Invalid token '1e+' in input string"},
        {"[1.2.3]", "Invalid token '1.2.3' in input string"},
        {"[-Infinity]", "Invalid token '-Infinity' in input string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseError(c.text), c.message);
    }
}

TEST(JsonReader, TextWithoutValueGivesNoToken) {
    // Text holding nothing but white space, comments or a byte order mark is not an error. Parse
    // returns a null handle without raising, so a caller has to check for both outcomes.
    for (const char* text : {"", "  \r\n\t", "// note\n", "/* a */ /* b */", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JToken::Parse(text), nullptr);
    }
}

TEST(JsonReader, ReadsCommentsSingleQuotesAndIgnoresTextAfterTheValue) {
    const JTokenPtr token = JToken::Parse(
        "\xEF\xBB\xBF// settings\n"
        "{ /* first */ 'a' : 'it\\'s \"quoted\"', // line\n"
        "  \"b\": [1, /* inner */ 2] } trailing text, even {unbalanced");
    ASSERT_TRUE(token);
    // Inside single quotes \' is a valid escape and a double quote needs none; within double
    // quotes the malformed table shows \' refused. Writing always uses double quotes, so the inner
    // ones come out escaped.
    EXPECT_EQ(token->GetItem("a")->AsString(), "it's \"quoted\"");
    EXPECT_EQ(token->ToString(), R"({"a":"it's \"quoted\"","b":[1,2]})");
    // Parsing stops at the bracket that closes the value, so the extra one is not looked at.
    EXPECT_EQ(JToken::Parse("[1]]")->ToString(), "[1]");
}

TEST(JsonReader, NumbersReadToTheSameBitsAsACorrectlyRoundedConversion) {
    // Short decimals are read from their digits as an integer and a power of ten; every one must
    // equal the correctly rounded conversion of its text, as a float and as a double.
    std::mt19937_64 random(11);
    // The generator has a fixed seed, so a failing text turns up again on the next run.
    for (int i = 0; i < 20000; ++i) {
        // Every third number stays below ten million and so has at most 7 digits, which makes
        // JFloat results likely. The others have up to 16 digits and lean toward JDouble.
        const uint64_t digits = random() % (i % 3 == 0 ? 10000000ull : 10000000000000000ull);
        const int exponent = static_cast<int>(random() % 61) - 30;
        std::string text = std::to_string(digits);
        if (random() % 2) text.insert(0, "-");
        // Both forms carry an exponent, so the literal is read as a decimal and an integer token
        // counts as a failure in the last branch.
        text += random() % 2 ? "e" + std::to_string(exponent) : ".5e" + std::to_string(exponent);
        SCOPED_TRACE(text);
        const JArrayPtr array = JArray::Parse("[" + text + "]");
        ASSERT_TRUE(array);
        const JTokenPtr item = array->GetItem(0);
        double asDouble = 0;
        float asFloat = 0;
        // The float is converted from the text and not from the double, because rounding twice can
        // end on a neighbouring float.
        std::from_chars(text.data(), text.data() + text.size(), asDouble);
        std::from_chars(text.data(), text.data() + text.size(), asFloat);
        // Comparing bits also catches a lost sign on zero, which == would accept.
        if (ClassOf(item) == "JFloat")
            EXPECT_EQ(std::bit_cast<uint32_t>(static_pointer_cast<JFloat>(item)->Data()),
                      std::bit_cast<uint32_t>(asFloat));
        else if (ClassOf(item) == "JDouble")
            EXPECT_EQ(std::bit_cast<uint64_t>(static_pointer_cast<JDouble>(item)->Data()),
                      std::bit_cast<uint64_t>(asDouble));
        else
            ADD_FAILURE() << ClassOf(item);
    }
}

TEST(JsonReader, ADecimalIsAFloatExactlyWhenTheFloatKeepsItsDigits) {
    // The rule, checked the slow way: at most 7 significant digits, and the float's 7-digit text
    // reads back as the same number. Mantissas lean on 9s, where a float's spacing comes closest to
    // half a 7-digit step, and a written 0 ends each fraction.
    std::mt19937_64 random(17);
    for (int i = 0; i < 30000; ++i) {
        // Up to 8 digits, one more than a float is allowed to keep, so both sides of the limit
        // come up.
        const int count = 1 + static_cast<int>(random() % 8);
        std::string digits;
        for (int k = 0; k < count; ++k) {
            const auto nine = random() % (k == 0 ? 3 : 4) == 0;
            // The first digit is drawn from 1 to 9, so there are no leading zeros and the
            // significant digits can be counted from the start of the string.
            digits += static_cast<char>('0' + (nine ? 9 : (k == 0 ? 1 + random() % 9 : random() % 10)));
        }
        // The point goes behind at least one digit and possibly behind the last. Digits 995 with
        // point 2 become 99.50e…, and with point 3 they become 995.0e…; without the added 0 the
        // latter would have no fraction digit and be malformed.
        const auto point = static_cast<std::size_t>(1 + random() % count);
        // Exponents run from -45 to 44, past both ends of the float range.
        std::string text = digits.substr(0, point) + "." + digits.substr(point) + "0e" +
                           std::to_string(static_cast<int>(random() % 90) - 45);
        if (random() % 2) text.insert(0, "-");
        SCOPED_TRACE(text);

        double value = 0;
        float single = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        // The conversion to float has to succeed and the value has to lie between FLT_MIN and
        // FLT_MAX. The lower bound excludes subnormal floats, which carry fewer significant bits.
        const bool inRange = std::from_chars(text.data(), text.data() + text.size(), single).ec == std::errc() &&
                             std::fabs(value) >= FLT_MIN && std::fabs(value) <= FLT_MAX;
        bool keeps = false;
        // Trailing zeros do not count: 1200 has 2 significant digits. The first digit is not zero,
        // so the search finds a position each time.
        if (inRange && digits.find_last_not_of('0') + 1 <= 7) {
            char back[detail::kNumberBufferSize];
            // Writes the float with 7 digits and reads that text back as a double. If it differs
            // from the original value, the float lost a digit, as with 8.5904e9 in the table
            // above, whose nearest float writes 8.590399E+09.
            const int length = detail::FormatGeneralExact(single, 7, back);
            double backValue = 0;
            std::from_chars(back, back + length, backValue);
            keeps = backValue == value;
        }
        const JArrayPtr array = JArray::Parse("[" + text + "]");
        ASSERT_TRUE(array);
        EXPECT_EQ(ClassOf(array->GetItem(0)), keeps ? "JFloat" : "JDouble");
    }
}

TEST(JsonReader, RepeatedNameKeepsFirstPlaceWithLastValue) {
    const JObjectPtr small = JObject::Parse(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(small->ToString(), R"({"a":3,"b":2})");
    EXPECT_EQ(small->Count(), 2);

    // Large objects look members up through a hash index; the rule is the same.
    std::string text = "{";
    // Each member ends with a comma, which the repeated k7 after the loop needs; it then closes
    // the object without a trailing comma, which would be refused.
    for (int i = 0; i < 40; ++i) {
        const std::string number = std::to_string(i);
        text += "\"k";
        text += number;
        text += "\":";
        text += number;
        text += ",";
    }
    text += "\"k7\":\"again\"}";
    const JObjectPtr large = JObject::Parse(text);
    // The 41st member in the text replaces k7 and adds no entry, so the count is 40 and k7 is
    // still at position 7.
    EXPECT_EQ(large->Count(), 40);
    EXPECT_EQ(large->Keys()[7], "k7");
    EXPECT_EQ(large->GetItem("k7")->AsString(), "again");
    EXPECT_EQ(large->GetItem("k39")->AsInt(), 39);
}

TEST(JsonReader, DecodesEscapesIntoUtf8) {
    struct Case {
        const char* escaped;
        std::string text;
    };
    const Case cases[] = {
        {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
        {R"(\u00e9\u00C9)", "\xC3\xA9\xC3\x89"},
        {R"(\u4E2D\u6587)", "\xE4\xB8\xAD\xE6\x96\x87"},
        {R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80"},
        {R"(\u0000)", std::string(1, '\0')},
        // Lone surrogates have no UTF-8 form: each becomes U+FFFD.
        {R"(\uD83D)", "\xEF\xBF\xBD"},
        {R"(\uDE00\uD83D)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"(\uD83Dx)", "\xEF\xBF\xBDx"},
        {R"(\uD83D\u0041)",
         "\xEF\xBF\xBD"
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        // The table's raw strings keep their backslashes, so it is the parser that decodes the
        // escapes.
        const JArrayPtr array = JArray::Parse(std::string("[\"") + c.escaped + "\"]");
        ASSERT_TRUE(array);
        EXPECT_EQ(array->GetItem(0)->AsString(), c.text);
    }
}

TEST(JsonReader, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string raw;
        std::string text;
    };
    // Inside a string bad bytes are replaced, while outside one the same byte is a parse error.
    // The start of a valid sequence that breaks off counts once, so E4 B8 gives one replacement.
    // In C0 AF and ED A0 80 the first two bytes cannot belong together, so each byte is replaced
    // separately.
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xE4\xB8x", fffd + "x"},             // truncated sequence: one replacement
        {"\xC0\xAF", fffd + fffd},             // overlong form
        {"\xED\xA0\x80", fffd + fffd + fffd},  // encoded surrogate
        {"\xE4\xB8\xAD\xC3\xA9", "\xE4\xB8\xAD\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const JArrayPtr array = JArray::Parse("[\"" + c.raw + "\"]");
        ASSERT_TRUE(array);
        EXPECT_EQ(array->GetItem(0)->AsString(), c.text);
    }
}

TEST(JsonReader, NestingBeyondTheLimitIsAParseErrorNotACrash) {
    const int limit = JToken::MaxDepth;
    // The outermost array counts as a level, so exactly this many nested arrays still parse and
    // one more does not.
    const std::string deepest = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_TRUE(JArray::Parse(deepest));

    const std::string tooDeep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    EXPECT_EQ(ParseError(tooDeep), "Input doesn't evaluate to proper JSON text");
    // This text would be refused for its missing brackets as well. What matters is that a million
    // levels end in an ordinary exception and do not exhaust the stack.
    EXPECT_EQ(ParseError(std::string(1000000, '[')), "Input doesn't evaluate to proper JSON text");
    std::string objects;
    // The <= opens limit + 1 objects, one level too many, so objects are held to the limit like
    // arrays.
    for (int i = 0; i <= limit; ++i) objects += "{\"a\":";
    EXPECT_EQ(ParseError(objects), "Input doesn't evaluate to proper JSON text");

    const JArrayPtr fallback = MakeToken<JArray>();
    // Exceeding the depth counts as a failed parse here, so the caller's own default comes back.
    EXPECT_EQ(JArray::OptParse(tooDeep, fallback), fallback);
}

TEST(JsonReader, ParseEntryPointsByKind) {
    const std::string array = "[1,2]";
    const std::string object = R"({"a":1})";

    // Well-formed text of the other kind gives a null handle, and only malformed text raises.
    // Callers of Parse have to handle both.
    EXPECT_EQ(JObject::Parse(array), nullptr);
    EXPECT_THROW(JObject::Parse("{"), JsonException);
    // Without a default, OptParse covers the wrong kind, malformed text and empty text alike with
    // an empty object, so the result can be used directly.
    EXPECT_EQ(JObject::OptParse(array)->Count(), 0);
    EXPECT_EQ(JObject::OptParse("{")->Count(), 0);
    EXPECT_EQ(JObject::OptParse("")->Count(), 0);
    EXPECT_EQ(JObject::OptParse(object)->GetItem("a")->AsInt(), 1);
    const JObjectPtr objectDefault = MakeToken<JObject>();
    EXPECT_EQ(JObject::OptParse(array, objectDefault), objectDefault);
    // A null default passed on purpose is returned as null. It is not the same as leaving the
    // argument out.
    EXPECT_EQ(JObject::OptParse("{", nullptr), nullptr);

    EXPECT_EQ(JArray::Parse(object), nullptr);
    EXPECT_THROW(JArray::Parse("[1,"), JsonException);
    EXPECT_EQ(JArray::OptParse(object)->Count(), 0);
    EXPECT_EQ(JArray::OptParse(array)->Count(), 2);
    const JArrayPtr arrayDefault = MakeToken<JArray>();
    EXPECT_EQ(JArray::OptParse("[", arrayDefault), arrayDefault);

    // The untyped OptParse uses its default for malformed text only; on empty text it returns
    // null, where the object version above still gave an empty object.
    const JTokenPtr tokenDefault = MakeToken<JNull>();
    EXPECT_EQ(JToken::OptParse("{\"a\"", tokenDefault), tokenDefault);
    EXPECT_EQ(JToken::OptParse("", tokenDefault), nullptr);  // empty text is no failure
    EXPECT_TRUE(JToken::OptParse(array, tokenDefault)->IsArray());
}

}  // namespace
}  // namespace VelmoPlugin
