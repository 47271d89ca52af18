/*
 * Checks the wrapper types cint, clong, cfloat and cbool, which keep a number or flag in an
 * encoded form and decode it when read. The numeric types store the bitwise complement, and cbool
 * stores one of two markers. The tests look at the stored words directly, then at the behavior a
 * plain value would have: arithmetic, comparison, hashing and text. A recurring case is the
 * default-built object, which must read as zero or false although a zero word would decode to
 * something else.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "plugin/Security/AnitiCheatValue/cbool.h"
#include "plugin/Security/AnitiCheatValue/cfloat.h"
#include "plugin/Security/AnitiCheatValue/cint.h"
#include "plugin/Security/AnitiCheatValue/clong.h"

using namespace VelmoPlugin::Security::AnitiCheatValue;

namespace {

// True when the plain value's bytes occur anywhere in the object's memory.
template <typename T, typename Plain>
bool memoryHolds(const T& object, Plain plain) {
    // Both values are copied into byte arrays so that they can be compared at any offset, aligned
    // or not.
    unsigned char haystack[sizeof(T)];
    std::memcpy(haystack, &object, sizeof(T));
    unsigned char needle[sizeof(Plain)];
    std::memcpy(needle, &plain, sizeof(Plain));
    // Adding on the left avoids an unsigned subtraction, which would wrap if the plain type were
    // larger than the object; the loop then simply doesn't run.
    for (std::size_t k = 0; k + sizeof(Plain) <= sizeof(T); ++k) {
        if (std::memcmp(haystack + k, needle, sizeof(Plain)) == 0) return true;
    }
    return false;
}

}  // namespace

TEST(AntiCheatValue, IntegersAreStoredComplementedAndDecodeBack) {
    // The complement is defined for the whole range, where negation would overflow on INT_MIN: 0
    // is stored as -1 and INT_MIN as INT_MAX.
    for (const std::int32_t plain : {0, 1, -1, 12345, INT_MAX, INT_MIN}) {
        const cint c = plain;
        EXPECT_EQ(c.value, ~plain);
        EXPECT_TRUE(c.inited);
        EXPECT_EQ(static_cast<std::int32_t>(c), plain);
        EXPECT_EQ(c.Value(), plain);
    }
    const clong l = std::int64_t{0x123456789ABCDEF0};
    EXPECT_EQ(l.value, ~std::int64_t{0x123456789ABCDEF0});
    EXPECT_EQ(l.Decode(), 0x123456789ABCDEF0);
    EXPECT_FALSE(memoryHolds(l, std::int64_t{0x123456789ABCDEF0}));
}

TEST(AntiCheatValue, IncrementAndDecrement) {
    // A stored zero would decode to ~0 = -1, yet a default-built cint has to read 0 and count from
    // there: ++ gives 1 and -- gives -1, not 0 and -2.
    cint never;
    EXPECT_EQ(never, 0);
    ++never;
    EXPECT_EQ(never, 1);
    cint down;
    --down;
    EXPECT_EQ(down, -1);
    cint seven = 7;
    seven--;
    --seven;
    EXPECT_EQ(seven, 5);
    EXPECT_EQ(seven++, 5);  // postfix yields the old value
    EXPECT_EQ(seven, 6);
    cint top = INT_MAX;
    // The step past the maximum has to wrap around; clong does the same at its lower end below.
    ++top;
    EXPECT_EQ(top, INT_MIN);  // wraps
    clong big = std::int64_t{LLONG_MIN};
    --big;
    EXPECT_EQ(big, LLONG_MAX);
    clong lnever;
    ++lnever;
    EXPECT_EQ(lnever, 1);
    cfloat f;
    ++f;
    EXPECT_EQ(f, 1.0f);
    cfloat g;
    --g;
    EXPECT_EQ(g, -1.0f);
    cfloat h = 2.5f;
    h++;
    EXPECT_EQ(h, 3.5f);
}

TEST(AntiCheatValue, NeverAssignedValuesReadZeroAndEqualAssignedZero) {
    EXPECT_EQ(cint(), cint(0));
    EXPECT_EQ(clong(), clong(0));
    EXPECT_EQ(cfloat(), cfloat(0.0f));
    EXPECT_EQ(cfloat(0.0f), cfloat(0.0f));
    // The two zeros have different bit patterns, so equality has to compare the decoded floats and
    // not the stored words.
    EXPECT_EQ(cfloat(0.0f), cfloat(-0.0f));
    EXPECT_NE(cint(), cint(-1));  // a zero word is not -1 in disguise
    EXPECT_EQ(static_cast<float>(cfloat()), 0.0f);
    EXPECT_FALSE(cbool());
    EXPECT_FALSE(cbool(false));
    EXPECT_EQ(cbool(), cbool(false));
    EXPECT_TRUE(cbool(true));
    EXPECT_NE(cbool(true), cbool());
}

TEST(AntiCheatValue, CboolUsesTwoFixedMarkersAndOnlyTheTrueOneReadsTrue) {
    EXPECT_NE(cbool::kTrueMarker, 0);
    EXPECT_NE(cbool::kFalseMarker, 0);
    EXPECT_NE(cbool::kTrueMarker, cbool::kFalseMarker);
    EXPECT_EQ(cbool(true).value, cbool::kTrueMarker);
    EXPECT_EQ(cbool(false).value, cbool::kFalseMarker);
    // Anything but the exact true marker reads false, including the usual truth values 1 and -1
    // and a word one bit away from the marker. Writing the field directly bypasses the encoding
    // done by the constructor.
    for (const std::int32_t word : {0, 1, -1, cbool::kFalseMarker, cbool::kTrueMarker ^ 1}) {
        cbool b;
        b.value = word;
        EXPECT_FALSE(b.Value()) << word;
    }
}

TEST(AntiCheatValue, CfloatStoresTheComplementedBitPattern) {
    const cfloat f = 3.25f;
    // 3.25f has the bits 0x40500000, so the stored word is 0xBFAFFFFF. The accessors f() and b1()
    // to b4() expose that stored word, still complemented; Decode gives the plain value.
    EXPECT_EQ(f.value.i, ~std::bit_cast<std::int32_t>(3.25f));
    EXPECT_EQ(f.value.f(), std::bit_cast<float>(~std::bit_cast<std::int32_t>(3.25f)));
    const auto bytes = std::bit_cast<std::array<std::uint8_t, 4>>(f.value.i);
    EXPECT_EQ(f.value.b1(), bytes[0]);
    EXPECT_EQ(f.value.b4(), bytes[3]);
    EXPECT_FALSE(memoryHolds(f, 3.25f));
    EXPECT_EQ(f.Decode(), 3.25f);
    EXPECT_TRUE(std::isnan(cfloat(NAN).Decode()));
}

TEST(AntiCheatValue, EqualityWithPlainValuesAndOtherTypes) {
    const cint five = 5;
    EXPECT_TRUE(five == 5);
    EXPECT_TRUE(5 == five);
    EXPECT_TRUE(five != 6);
    // Equals compares type as well as value, so the plain int 5 matches but 5L, 5.0 and clong(5)
    // do not, even though == or a conversion could relate them.
    EXPECT_TRUE(five.Equals(5));
    EXPECT_TRUE(five.Equals(cint(5)));
    EXPECT_FALSE(five.Equals(5L));  // another type is never equal
    EXPECT_FALSE(five.Equals(clong(5)));
    EXPECT_FALSE(five.Equals(5.0));
    EXPECT_TRUE(clong(5).Equals(std::int64_t{5}));
    EXPECT_FALSE(clong(5).Equals(cint(5)));
    EXPECT_TRUE(cbool(true) == true);
    EXPECT_TRUE(cbool(true).Equals(true));
    EXPECT_FALSE(cbool(true).Equals(1));
    // == follows the floating-point rule that NaN differs from itself, whereas Equals treats two
    // NaNs as the same value.
    EXPECT_FALSE(cfloat(NAN) == cfloat(NAN));
    EXPECT_TRUE(cfloat(NAN).Equals(cfloat(NAN)));
    EXPECT_TRUE(cfloat(1.5f).Equals(1.5f));
    EXPECT_FALSE(cfloat(1.5f).Equals(1.5));
    const int sum = five + 2;  // converts implicitly
    EXPECT_EQ(sum, 7);
}

TEST(AntiCheatValue, HashCodes) {
    EXPECT_EQ(cbool(true).GetHashCode(), 1);
    EXPECT_EQ(cbool(false).GetHashCode(), 0);
    EXPECT_EQ(cint(-42).GetHashCode(), -42);
    // A 64-bit value is folded by XOR of its upper and lower halves. For -1 both halves are all
    // ones, so the hash is 0.
    EXPECT_EQ(clong(std::int64_t{0x0000000500000003}).GetHashCode(), 6);  // 3 ^ 5
    EXPECT_EQ(clong(-1).GetHashCode(), 0);
    EXPECT_EQ(cfloat(1.0f).GetHashCode(), 0x3F800000);
    EXPECT_EQ(cfloat(-0.0f).GetHashCode(), cfloat(0.0f).GetHashCode());  // equal values, equal hashes
    // Uses the hash and == together: duplicates collapse only if equal values also hash alike,
    // which for floats includes 0.0 and -0.0.
    std::unordered_set<cint> ints = {cint(1), cint(2), cint(1)};
    EXPECT_EQ(ints.size(), 2u);
    std::unordered_set<cfloat> floats = {cfloat(0.0f), cfloat(-0.0f)};
    EXPECT_EQ(floats.size(), 1u);
}

TEST(AntiCheatValue, ToString) {
    EXPECT_EQ(cint(-12).ToString(), "-12");
    EXPECT_EQ(clong(std::int64_t{1} << 40).ToString(), "1099511627776");
    EXPECT_EQ(cbool(true).ToString(), "True");
    EXPECT_EQ(cbool().ToString(), "False");
    struct Case {
        float value;
        const char* format;
        const char* text;
    };
    // With no format, seven significant digits are kept and the exponent has at least two digits,
    // while E formats write three. "e3" of 1234.5 is a tie, 1.2345, and goes to the even digit,
    // 1.234. An unknown format acts like none, and NaN ignores its format.
    const Case cases[] = {
        {1.5f, "", "1.5"},
        {0.1f, "", "0.1"},
        {1e-5f, "", "1E-05"},
        {123456789.0f, "", "1.234568E+08"},
        {3.14159f, "F2", "3.14"},
        {3.14159f, "f0", "3"},
        {1234567.5f, "N1", "1,234,567.5"},
        {-1234.0f, "N0", "-1,234"},
        {0.256f, "P1", "25.6 %"},
        {1234.5f, "E2", "1.23E+003"},
        {1234.5f, "e3", "1.234e+003"},
        {3.14159f, "G3", "3.14"},
        {0.1f, "R", "0.1"},
        {2.0f, "F", "2.00"},
        {2.0f, "??", "2"},
        {NAN, "F2", "NaN"},
        {-INFINITY, "", "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(cfloat(c.value).ToString(c.format), c.text);
    }
    EXPECT_EQ(cfloat(2.5f).ToString(), "2.5");
}
