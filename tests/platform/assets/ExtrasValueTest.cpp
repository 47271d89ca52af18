/*
 * Checks how loosely typed values read back: a read of the wrong kind or of an absent member gives
 * the caller's default instead of failing, while a list of vectors converts whole or not at all.
 * Equality and JSON output of objects are checked too.
 */
#include <gtest/gtest.h>

#include "platform/assets/ExtrasValue.h"

using namespace platform;

TEST(ExtrasValue, ReadsAreLenientAndGiveTheCallersDefault) {
    ExtrasValue v = ExtrasValue::object();
    v.set("length", 3000.5).set("count", 53).set("name", "CP_01").set("on", true);
    v.set("point", Vector3{1, 2, 3}).set("short", ExtrasValue::array({1, 2}));
    struct Case {
        const char* key;
        double number;
        int integer;
        bool flag;
        Vector3 vec;
    } cases[] = {
        {"length", 3000.5, -1, false, {9, 9, 9}},  // not whole: asInt falls back
        {"count", 53, 53, false, {9, 9, 9}},      {"name", -1, -1, false, {9, 9, 9}},
        {"on", -1, -1, true, {9, 9, 9}},          {"point", -1, -1, false, {1, 2, 3}},
        {"short", -1, -1, false, {9, 9, 9}},      {"missing", -1, -1, false, {9, 9, 9}},
    };
    // The defaults -1 and (9,9,9) are stored under no key, so seeing one shows that the fallback
    // ran. "short" holds two numbers, too few for a vector.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const ExtrasValue& x = v[c.key];
        EXPECT_EQ(x.asNumber(-1), c.number);
        EXPECT_EQ(x.asInt(-1), c.integer);
        EXPECT_EQ(x.asBool(false), c.flag);
        EXPECT_EQ(x.asVector3({9, 9, 9}), c.vec);
    }
    EXPECT_EQ(v["name"].asString(), "CP_01");
    EXPECT_EQ(v["length"]["deeper"].at(3).asString("none"), "none");
}

TEST(ExtrasValue, Vector3ListIsAllOrNothing) {
    std::vector<Vector3> out = {{7, 7, 7}};
    ExtrasValue good = ExtrasValue::vector3List({{1, 0, 0}, {2, 0, 1}});
    ASSERT_TRUE(good.asVector3List(out));
    EXPECT_EQ(out, (std::vector<Vector3>{{1, 0, 0}, {2, 0, 1}}));
    ExtrasValue bad = good;
    // The middle element is text, so the third entry fails after two good ones, and out must still
    // hold its single old vector.
    bad.push(ExtrasValue::array({1, "x", 3}));
    out = {{7, 7, 7}};
    EXPECT_FALSE(bad.asVector3List(out));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_FALSE(ExtrasValue(3).asVector3List(out));
}

TEST(ExtrasValue, ObjectsCompareByMembersAndPrintAsJson) {
    ExtrasValue a = ExtrasValue::object(), b = ExtrasValue::object();
    a.set("x", 1).set("y", "two");
    b.set("y", "two").set("x", 1);
    EXPECT_EQ(a, b);
    b.set("x", 2);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.erase("y"));
    a.set("q", "a\"b\n");
    // x before q is insertion order, not alphabetical.
    EXPECT_EQ(a.toJson(), R"({"x":1,"q":"a\"b\n"})");
}
