/*
 * Pins down what a caller gets when asking a token for a certain type, both when the token can
 * supply it and when it cannot. The same tokens go through the strict, the empty-on-failure and
 * the defaulting reads, so differences between the families show side by side. Numbers convert to
 * other number types, while a string yields a number or a bool only through the Opt reads. Tables
 * hold one row per input, and SCOPED_TRACE names the row when a check fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plugin/Data/Json/Json.h"
#include "plugin/Data/Json/JsonTestUtil.h"

namespace VelmoPlugin {
namespace {

using testutil::ErrorOf;

TEST(JTokenReads, MissingMemberIsANoneNamedAfterIt) {
    const JObjectPtr object = JObject::Parse(R"({"present":1})");
    // The looked-up name travels in the None token, which is how the AsBool() message below can
    // say which member was absent.
    const JTokenPtr missing = object->GetItem("missing");
    EXPECT_TRUE(missing->IsNone());
    EXPECT_EQ(missing->Name(), "missing");
    EXPECT_TRUE(missing->OptBool(true));
    EXPECT_EQ(missing->OptString("fallback"), "fallback");
    EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { missing->AsBool(); }),
              "Try to do AsBool() on None token! (name=\"missing\")");

    // A second name after a missing member is misuse; the dotted path is the lenient form.
    EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { missing->GetItem("deeper"); }),
              "Try to do Get[string]() on None token! (name=\"missing\")");
    // Get steps past the absent first part and looks for the second one as well, so the None it
    // returns bears the last name, "deeper".
    const JTokenPtr viaPath = object->Get("missing.deeper");
    EXPECT_TRUE(viaPath->IsNone());
    EXPECT_EQ(viaPath->Name(), "deeper");
}

// Every token kind against every read family: As… raises, Get… is empty, Opt… gives the default,
// except where the kind supports the read.
TEST(JTokenReads, UnsupportedReadsRaiseAreEmptyOrGiveTheDefault) {
    // The string holds "text", which is neither a number nor a bool, so even the lenient Opt reads
    // fall back to their defaults. A string such as "42" would not fit this table.
    const JTokenPtr tokens[] = {MakeToken<JNull>(),  MakeToken<JNone>("n"),      MakeToken<JObject>(),
                                MakeToken<JArray>(), MakeToken<JString>("text"), MakeToken<JBool>(true)};
    for (const JTokenPtr& token : tokens) {
        SCOPED_TRACE(JTypeName(token->Type()));
        // The common end of each message. For the None token named n it reads: () on None token!
        // (name="n").
        const std::string suffix =
            std::string("() on ") + JTypeName(token->Type()) + " token! (name=\"" + std::string(token->Name()) + "\")";
        EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsInt(); }), "Try to do AsInt" + suffix);
        EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsLong(); }), "Try to do AsLong" + suffix);
        EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsFloat(); }), "Try to do AsFloat" + suffix);
        EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsDouble(); }), "Try to do AsDouble" + suffix);
        EXPECT_FALSE(token->GetInt());
        EXPECT_FALSE(token->GetLong());
        EXPECT_FALSE(token->GetFloat());
        EXPECT_FALSE(token->GetDouble());
        EXPECT_EQ(token->OptInt(-3), -3);
        EXPECT_EQ(token->OptLong(-4), -4);
        EXPECT_EQ(token->OptFloat(1.5f), 1.5f);
        EXPECT_EQ(token->OptDouble(2.5), 2.5);
        // A bool token supports these reads and is skipped. A string still fails AsBool and
        // GetBool, but its OptBool looks at the text, so that check is left to the string table
        // further down.
        if (!token->IsBool()) {
            EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsBool(); }), "Try to do AsBool" + suffix);
            EXPECT_FALSE(token->GetBool());
            if (!token->IsString()) {
                EXPECT_FALSE(token->OptBool(false));
            }
        }
        if (!token->IsString()) {
            EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsString(); }), "Try to do AsString" + suffix);
            EXPECT_FALSE(token->GetString());
        }
        // Null, None, object and array tokens come through here. OptString belongs in this block
        // because strings and bools give text of their own instead of the default.
        if (!token->IsValue()) {
            EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsValue(); }), "Try to do AsValue" + suffix);
            EXPECT_FALSE(token->GetValue());
            EXPECT_EQ(token->OptValue(JVariant(7)), JVariant(7));
            EXPECT_EQ(token->OptString("d"), "d");
            EXPECT_EQ(token->OptString(), "");
        }
        if (!token->IsObject()) {
            EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsObject(); }), "Try to do AsObject" + suffix);
            EXPECT_FALSE(token->GetObject());
            EXPECT_EQ(token->OptObject(nullptr), nullptr);
        }
        if (!token->IsArray()) {
            EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsArray(); }), "Try to do AsArray" + suffix);
            EXPECT_FALSE(token->GetArray());
            EXPECT_EQ(token->OptArray(nullptr), nullptr);
        }
        // Objects and arrays both count as collections, so neither may enter. For the rest,
        // OptCollection without an argument falls back to an empty array, not to an empty object.
        if (!token->IsObject() && !token->IsArray()) {
            EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { token->AsCollection(); }),
                      "Try to do AsCollection" + suffix);
            EXPECT_FALSE(token->GetCollection());
            EXPECT_TRUE(token->OptCollection()->IsArray());
            EXPECT_EQ(token->OptCollection()->Count(), 0);
        }
    }
}

TEST(JTokenReads, ContainerReadsGiveTheContainerItself) {
    const auto object = MakeToken<JObject>();
    const auto array = MakeToken<JArray>();
    // These compare handles, so they prove that a read returns the token itself. A change made
    // through the result reaches the original.
    EXPECT_EQ(object->AsObject(), object);
    EXPECT_EQ(object->GetObject(), object);
    EXPECT_EQ(object->OptObject(nullptr), object);
    EXPECT_EQ(object->OptObject(), object);
    EXPECT_EQ(object->AsCollection(), object);
    EXPECT_EQ(object->OptCollection(), object);
    EXPECT_EQ(array->AsArray(), array);
    EXPECT_EQ(array->GetArray(), array);
    EXPECT_EQ(array->OptArray(), array);
    EXPECT_EQ(array->GetCollection(), array);

    // Fallbacks without a default are new and empty.
    const auto text = MakeToken<JString>("x");
    const JObjectPtr newObject = text->OptObject();
    ASSERT_TRUE(newObject);
    EXPECT_EQ(newObject->Count(), 0);
    // Two calls give two different objects, so filling one fallback cannot show up in a later
    // read.
    EXPECT_NE(newObject, text->OptObject());
    EXPECT_EQ(object->OptArray()->Count(), 0);
    EXPECT_NE(object->OptArray(), object->OptArray());
}

TEST(JTokenReads, NumbersReadAsEveryNumberKind) {
    struct Case {
        JTokenPtr token;
        int32_t asInt;
        int64_t asLong;
        double asDouble;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Narrowing depends on the source. A JLong keeps its low 32 bits, so 0x100000005 reads as 5
    // and 0xFFFFFFFF as -1. A JFloat or JDouble drops its fraction toward zero, so -2.75 reads as
    // -2, and is clamped at the limits of the target, so 1e300 reads as INT32_MAX. NaN reads as 0.
    const Case cases[] = {
        {MakeToken<JInt>(-7), -7, -7, -7, "-7"},
        {MakeToken<JLong>(0x100000005LL), 5, 0x100000005LL, 4294967301.0, "4294967301"},
        {MakeToken<JLong>(-1), -1, -1, -1, "-1"},
        {MakeToken<JLong>(0xFFFFFFFFLL), -1, 0xFFFFFFFFLL, 4294967295.0, "4294967295"},
        {MakeToken<JFloat>(2.75f), 2, 2, 2.75, "2.75"},
        {MakeToken<JFloat>(-2.75f), -2, -2, -2.75, "-2.75"},
        {MakeToken<JDouble>(-1e10), INT32_MIN, -10000000000LL, -1e10, "-10000000000"},
        {MakeToken<JDouble>(1e300), INT32_MAX, INT64_MAX, 1e300, "1E+300"},
        {MakeToken<JDouble>(nan), 0, 0, nan, "NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.token->AsInt(), c.asInt);
        EXPECT_EQ(c.token->GetInt(), c.asInt);
        EXPECT_EQ(c.token->OptInt(99), c.asInt);
        EXPECT_EQ(c.token->AsLong(), c.asLong);
        EXPECT_EQ(c.token->OptLong(99), c.asLong);
        // NaN compares unequal to itself, so plain equality would fail for that row even when the
        // read is right.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.token->AsDouble()));
        } else {
            EXPECT_EQ(c.token->AsDouble(), c.asDouble);
            EXPECT_EQ(c.token->GetDouble(), c.asDouble);
            EXPECT_EQ(c.token->OptFloat(99), static_cast<float>(c.asDouble));
        }
        // Text of a number comes through OptString only; GetString stays empty. A whole double has
        // no decimal part here (-10000000000), whereas the JSON writer adds .0 to such values.
        EXPECT_EQ(c.token->OptString("def"), c.text);
        EXPECT_FALSE(c.token->GetString());
        EXPECT_FALSE(c.token->GetBool());
        EXPECT_TRUE(c.token->OptBool(true));
    }
}

TEST(JTokenReads, BoolsReadAsBoolAndGiveTextOnlyThroughOpt) {
    const auto yes = MakeToken<JBool>(true);
    EXPECT_TRUE(yes->AsBool());
    EXPECT_EQ(yes->GetBool(), true);
    EXPECT_TRUE(yes->OptBool(false));
    // This text is capitalised, unlike the lower-case true in written JSON, and the parser refuses
    // it as a literal.
    EXPECT_EQ(yes->OptString("d"), "True");
    EXPECT_EQ(JBool(false).OptString(), "False");
    EXPECT_FALSE(yes->GetString());
}

TEST(JTokenReads, StringsReadTheirTextLeniently) {
    struct Case {
        const char* text;
        int32_t optInt;
        int64_t optLong;
        double optDouble;
        int optBool;  // -1: the default
    };
    // None of the texts below spells one of these defaults, so a fallback cannot pass for a number
    // that was read.
    constexpr int32_t kIntDef = -111;
    constexpr int64_t kLongDef = -222;
    constexpr double kDoubleDef = -333;
    // The whole text has to match apart from outer white space, so "12abc" does not read as 12.
    // Integer reads refuse a fraction and values that do not fit: 2147483648 is one too many for
    // OptInt but fine for OptLong, and 9223372036854775808 is left to OptDouble.
    const Case cases[] = {
        {"42", 42, 42, 42, -1},
        {" \t-12 \n", -12, -12, -12, -1},
        {"+7", 7, 7, 7, -1},
        {"1.5", kIntDef, kLongDef, 1.5, -1},
        {"-.5e1", kIntDef, kLongDef, -5, -1},
        {"2147483647", INT32_MAX, INT32_MAX, 2147483647, -1},
        {"2147483648", kIntDef, 2147483648LL, 2147483648.0, -1},
        {"-9223372036854775808", kIntDef, INT64_MIN, -9223372036854775808.0, -1},
        {"9223372036854775808", kIntDef, kLongDef, 9223372036854775808.0, -1},
        {"1,5", kIntDef, kLongDef, kDoubleDef, -1},  // no locale-dependent decimal comma
        {"+-1", kIntDef, kLongDef, kDoubleDef, -1},
        {"0x10", kIntDef, kLongDef, kDoubleDef, -1},
        {"12abc", kIntDef, kLongDef, kDoubleDef, -1},
        {"", kIntDef, kLongDef, kDoubleDef, -1},
        {" TRUE ", kIntDef, kLongDef, kDoubleDef, 1},
        {"fAlSe", kIntDef, kLongDef, kDoubleDef, 0},
        {"yes", kIntDef, kLongDef, kDoubleDef, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto token = MakeToken<JString>(c.text);
        EXPECT_EQ(token->OptInt(kIntDef), c.optInt);
        EXPECT_EQ(token->OptLong(kLongDef), c.optLong);
        EXPECT_EQ(token->OptDouble(kDoubleDef), c.optDouble);
        // Both defaults are tried because a single one could agree with the parsed result by
        // chance. Text that is no bool has to return whichever default was given; " TRUE " has to
        // give true both times.
        EXPECT_EQ(token->OptBool(true), c.optBool == -1 ? true : c.optBool == 1);
        EXPECT_EQ(token->OptBool(false), c.optBool == -1 ? false : c.optBool == 1);
        EXPECT_FALSE(token->GetInt());
        EXPECT_FALSE(token->GetBool());
        // Text reads return the characters as stored. The white space skipped for numbers is still
        // there.
        EXPECT_EQ(token->AsString(), c.text);
        EXPECT_EQ(token->GetString(), c.text);
        EXPECT_EQ(token->OptString("ignored"), c.text);
    }
    EXPECT_EQ(JString("1e50").OptFloat(-1), -1);  // beyond float range
    // 0.25 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(JString("0.25").OptFloat(-1), 0.25f);
}

TEST(JTokenReads, ValueReadsGiveTheHeldValue) {
    // The variant keeps the token's own width: a JInt 3 is held as int32_t and a JLong 3 as
    // int64_t, hence the explicit types on the right.
    EXPECT_EQ(JInt(3).AsValue(), JVariant(int32_t{3}));
    EXPECT_EQ(JLong(3).AsValue(), JVariant(int64_t{3}));
    EXPECT_EQ(JFloat(1.5f).GetValue(), JVariant(1.5f));
    // The default has another type than the held value, so returning it by mistake would show at
    // once.
    EXPECT_EQ(JDouble(1.5).OptValue(JVariant(false)), JVariant(1.5));
    EXPECT_EQ(JString("s").AsValue(), JVariant(std::string("s")));
    EXPECT_EQ(JBool(true).AsValue(), JVariant(true));
}

TEST(JTokenReads, KindTests) {
    struct Case {
        JTokenPtr token;
        JType type;
        bool valid;
        bool value;
    };
    // The four number classes share one JType, so Type() cannot tell a JInt from a JDouble.
    // Objects and arrays are valid without being values; None and Null are neither.
    const Case cases[] = {
        {MakeToken<JNone>(), JType::None, false, false},    {MakeToken<JNull>(), JType::Null, false, false},
        {MakeToken<JBool>(), JType::Bool, true, true},      {MakeToken<JInt>(), JType::Number, true, true},
        {MakeToken<JLong>(), JType::Number, true, true},    {MakeToken<JFloat>(), JType::Number, true, true},
        {MakeToken<JDouble>(), JType::Number, true, true},  {MakeToken<JString>(), JType::String, true, true},
        {MakeToken<JObject>(), JType::Object, true, false}, {MakeToken<JArray>(), JType::Array, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(JTypeName(c.type));
        EXPECT_EQ(c.token->Type(), c.type);
        EXPECT_TRUE(c.token->Is(c.type));
        EXPECT_EQ(c.token->IsValid(), c.valid);
        EXPECT_EQ(c.token->IsValue(), c.value);
        // Each test is checked against each kind, not just its own, so a token answering to two
        // kinds would fail.
        EXPECT_EQ(c.token->IsNone(), c.type == JType::None);
        EXPECT_EQ(c.token->IsNull(), c.type == JType::Null);
        EXPECT_EQ(c.token->IsBool(), c.type == JType::Bool);
        EXPECT_EQ(c.token->IsNumber(), c.type == JType::Number);
        EXPECT_EQ(c.token->IsString(), c.type == JType::String);
        EXPECT_EQ(c.token->IsObject(), c.type == JType::Object);
        EXPECT_EQ(c.token->IsArray(), c.type == JType::Array);
    }
}

}  // namespace
}  // namespace VelmoPlugin
