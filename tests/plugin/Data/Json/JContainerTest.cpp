/*
 * Exercises object and array tokens by building trees, changing them through the container calls
 * and comparing the text that ToString() writes, which shows content and order at once. Containers
 * hold references to tokens, so one token can sit in several places and a change to it shows up
 * wherever it is held. Failing calls run as lambdas inside ErrorOf, whose result is compared with
 * the full exception message. Other tests cover indexing with brackets, building tokens from plain
 * C++ values, equality together with hashing, and how long tokens live once their root is
 * released.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "plugin/Data/Json/Json.h"
#include "plugin/Data/Json/JsonTestUtil.h"

namespace VelmoPlugin {
namespace {

using testutil::ClassOf;
using testutil::ErrorOf;

TEST(JObject, MembersKeepInsertionOrderAndReplacingKeepsThePlace) {
    auto object = MakeToken<JObject>();
    object->Add("a", 1);
    object->Add("b", 2);
    object->Add("c", 3);
    object->SetItem("b", JToken::Create("two"));
    EXPECT_EQ(object->ToString(), R"({"a":1,"b":"two","c":3})");
    EXPECT_EQ(object->Keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(object->Count(), 3);

    // The second call finds nothing and reports false instead of raising. Removal gives up the
    // member's place, so adding b again puts it last: a, c, b.
    EXPECT_TRUE(object->Remove("b"));
    EXPECT_FALSE(object->Remove("b"));
    EXPECT_EQ(object->ToString(), R"({"a":1,"c":3})");
    object->Add("b", 4);
    EXPECT_EQ(object->ToString(), R"({"a":1,"c":3,"b":4})");

    std::vector<std::string> names;
    for (const JTokenPtr& member : *object) names.emplace_back(member->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
}

// Gives the insert, remove and lookup loops of the next test one spelling for each index, such as
// m0 or m299.
std::string MemberName(int i) {
    std::string name = "m";
    name += std::to_string(i);
    return name;
}

TEST(JObject, LargeObjectsFindReplaceAndRemoveMembers) {
    auto object = MakeToken<JObject>();
    for (int i = 0; i < 300; ++i) object->Add(MemberName(i), i);
    for (int i = 0; i < 300; i += 2) ASSERT_TRUE(object->Remove(MemberName(i)));
    // These indexes (1, 11, up to 291) are odd, so their members survived the removal, and Add on
    // a present name replaces the value. The count therefore stays 150; appending instead would
    // make it 180.
    for (int i = 1; i < 300; i += 10) object->Add(MemberName(i), -i);
    ASSERT_EQ(object->Count(), 150);
    // Checks each index against what the loops above left behind: 12 was removed and gives None,
    // 11 was replaced and gives -11, and 13 still gives 13.
    for (int i = 0; i < 300; ++i) {
        const JTokenPtr member = object->GetItem(MemberName(i));
        if (i % 2 == 0) {
            EXPECT_TRUE(member->IsNone()) << i;
        } else {
            EXPECT_EQ(member->AsInt(), i % 10 == 1 ? -i : i) << i;
        }
    }
    // Although m1 was stored a second time, it is still the first key, so replacing keeps the
    // place in a large object too.
    EXPECT_EQ(object->Keys().front(), "m1");
    EXPECT_EQ(object->Keys().back(), "m299");
}

TEST(JObject, StoringATokenNamesItAndASharedTokenWritesItsLastName) {
    const auto shared = MakeToken<JInt>(5);
    auto first = MakeToken<JObject>();
    auto second = MakeToken<JObject>();
    // The name is kept in the token, not in the object that holds it. Storing the same token as
    // "two" elsewhere therefore changes what the first object writes, while that object's own
    // lookup key stays "one".
    first->Add("one", shared);
    EXPECT_EQ(shared->Name(), "one");
    second->Add("two", shared);
    EXPECT_EQ(shared->Name(), "two");
    EXPECT_EQ(first->ToString(), R"({"two":5})");
    EXPECT_EQ(second->ToString(), R"({"two":5})");
    EXPECT_EQ(first->GetItem("one"), shared);  // still found under the name it was stored with

    // Arrays hold references too and leave the name alone.
    auto list = MakeToken<JArray>();
    list->Add(shared);
    EXPECT_EQ(shared->Name(), "two");
    // The list holds this very token rather than a copy, so the new value appears in its text
    // without touching the list.
    shared->SetData(6);
    EXPECT_EQ(list->ToString(), "[6]");
}

TEST(JObject, AbsentValuesAreStoredAsNull) {
    auto object = MakeToken<JObject>();
    object->SetItem("x", nullptr);
    object->Add("y", JTokenPtr());
    // The cast gives the null the type of a C string, so this line covers a null text pointer as
    // distinct from the null token stored as y.
    object->Add("z", static_cast<const char*>(nullptr));
    object->Add("o", std::optional<int>());
    EXPECT_EQ(ClassOf(object->GetItem("x")), "JNull");
    EXPECT_EQ(object->GetItem("x")->Name(), "x");
    EXPECT_EQ(object->ToString(), R"({"x":null,"y":null,"z":null,"o":null})");

    auto list = MakeToken<JArray>();
    list->Add(JTokenPtr());
    // After Add the list is [null]. Insert at 0 makes it two items long, and SetItem(1) then
    // replaces the second, so the length stays 2.
    list->Insert(0, nullptr);
    list->SetItem(1, nullptr);
    EXPECT_EQ(list->ToString(), "[null,null]");
}

TEST(JObject, IndexAccessUsesTheDecimalName) {
    auto object = MakeToken<JObject>();
    // An integer index on an object is turned into text, so 3 and "3" reach the same member. An
    // absent index gives a None named "4", where an array would raise.
    object->SetItem(3, JToken::Create("three"));
    EXPECT_EQ(object->GetItem("3")->AsString(), "three");
    EXPECT_EQ(object->GetItem(3)->AsString(), "three");
    EXPECT_TRUE(object->GetItem(4)->IsNone());
    EXPECT_EQ(object->GetItem(4)->Name(), "4");
}

TEST(JArray, IndexOutsideTheItemsRaisesWithIndexCountAndName) {
    const JObjectPtr object = JObject::Parse(R"({"list":[1,2,3]})");
    // This array got its name when it was stored under "list", and the messages below repeat it.
    // The array parsed on its own has an empty name, shown as name="".
    const JArrayPtr named = object->GetItem("list")->AsArray();
    const JArrayPtr unnamed = JArray::Parse("[1,2,3]");
    using E = JIndexOutOfRangeException;
    EXPECT_EQ(ErrorOf<E>([&] { unnamed->GetItem(5); }), "Index 5 out of array range! (count=3,name=\"\")");
    EXPECT_EQ(ErrorOf<E>([&] { named->GetItem(-1); }), "Index -1 out of array range! (count=3,name=\"list\")");
    EXPECT_EQ(ErrorOf<E>([&] { named->SetItem(3, nullptr); }), "Index 3 out of array range! (count=3,name=\"list\")");
    EXPECT_EQ(ErrorOf<E>([&] { named->GetItem("7"); }), "Index 7 out of array range! (count=3,name=\"list\")");
    EXPECT_EQ(ErrorOf<E>([&] { unnamed->RemoveAt(3); }), "Index 3 out of array range! (count=3,name=\"\")");
    // Insert takes one more position than the other calls: with three items, index 3 appends and
    // only 4 is out of range, while SetItem and RemoveAt already refuse 3.
    EXPECT_EQ(ErrorOf<E>([&] { unnamed->Insert(4, nullptr); }), "Index 4 out of array range! (count=3,name=\"\")");
    EXPECT_EQ(ErrorOf<E>([&] { unnamed->Insert(3, nullptr); }), "(no error)");

    // Text made of digits works as an index on an array. Text that is no number raises the type
    // exception, whereas "7" above was understood and raised the range exception.
    EXPECT_EQ(named->GetItem("2")->AsInt(), 3);
    EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { named->GetItem("two"); }),
              "Try to do Get[string]() on Array token! (name=\"list\")");
    EXPECT_EQ(ErrorOf<JInvalidTypeException>([&] { named->SetItem("two", nullptr); }),
              "Try to do Set[string]() on Array token! (name=\"list\")");
}

TEST(JArray, ListOperations) {
    auto list = MakeToken<JArray>();
    // An empty list gives a null handle here, not a None token, so a caller has to test the result
    // before using it.
    EXPECT_EQ(list->First(), nullptr);
    EXPECT_EQ(list->Last(), nullptr);
    list->AddRange(std::vector<int>{1, 2, 3, 2});
    list->Insert(0, JToken::Create("first"));
    EXPECT_EQ(list->ToString(), R"(["first",1,2,3,2])");
    EXPECT_EQ(list->First()->AsString(), "first");
    EXPECT_EQ(list->Last()->AsInt(), 2);

    // Removal and search compare by value; a JLong 2 is not a JInt 2.
    EXPECT_FALSE(list->Remove(JToken::Create(int64_t{2})));
    EXPECT_TRUE(list->Contains(JToken::Create(3)));
    // The search returns the first match: index 2, behind "first" and 1, although another 2 stands
    // at index 4.
    EXPECT_EQ(list->IndexOf(JToken::Create(2)), 2);
    // One call removes one match. The 2 at index 2 goes and the one at the end stays, giving
    // "first", 1, 3, 2.
    EXPECT_TRUE(list->Remove(JToken::Create(2)));
    EXPECT_EQ(list->ToString(), R"(["first",1,3,2])");
    list->RemoveAt(0);
    EXPECT_EQ(list->ToString(), "[1,3,2]");
    EXPECT_EQ(list->IndexOf(JToken::Create(9)), -1);

    const auto object = MakeToken<JObject>();
    list->Add(object);
    EXPECT_EQ(list->IndexOf(object), 3);
    EXPECT_EQ(list->IndexOf(MakeToken<JObject>()), -1);  // containers equal only themselves

    int sum = 0;
    // The list now holds 1, 3, 2 and an object. OptInt(0) lets the object count as 0, so the sum
    // is 6; AsInt would raise on it.
    for (const JTokenPtr& item : *list) sum += item->OptInt(0);
    EXPECT_EQ(sum, 6);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);

    const JArray fromSequence(std::vector<std::string>{"a", "b"});
    EXPECT_EQ(fromSequence.ToString(), R"(["a","b"])");
    // Braces list ready tokens, with a null handle becoming null, while the parentheses above
    // convert each element of a plain sequence.
    const JArray fromTokens{JToken::Create(1), nullptr};
    EXPECT_EQ(fromTokens.ToString(), "[1,null]");
}

TEST(JToken, NonContainersRejectIndexersAndCount) {
    const auto text = MakeToken<JString>("x");
    text->SetName("label");
    using E = JInvalidTypeException;
    const std::string suffix = "() on String token! (name=\"label\")";
    EXPECT_EQ(ErrorOf<E>([&] { text->GetItem(0); }), "Try to do Get[int]" + suffix);
    EXPECT_EQ(ErrorOf<E>([&] { text->SetItem(0, nullptr); }), "Try to do Set[int]" + suffix);
    EXPECT_EQ(ErrorOf<E>([&] { text->GetItem("a"); }), "Try to do Get[string]" + suffix);
    EXPECT_EQ(ErrorOf<E>([&] { text->SetItem("a", nullptr); }), "Try to do Set[string]" + suffix);
    EXPECT_EQ(ErrorOf<E>([&] { text->Count(); }), "Try to do Count" + suffix);
    // A path read on a value token does not raise, unlike the indexers above. The None it gives
    // carries the whole text "a.b" as its name.
    const JTokenPtr none = text->Get("a.b");
    EXPECT_TRUE(none->IsNone());
    EXPECT_EQ(none->Name(), "a.b");
}

TEST(JToken, DottedPathWalksObjectsAndArrays) {
    const JObjectPtr root = JObject::Parse(R"({"a":{"b":[10,{"c":"deep"}],"n":5}})");
    // The walk takes one part at a time: member a, member b, item 1 of that array, then member c
    // of the object found there. A part made of digits serves as the index when the current token
    // is an array.
    EXPECT_EQ(root->Get("a.b.1.c")->AsString(), "deep");
    EXPECT_EQ(root->Get("a.b.0")->AsInt(), 10);
    EXPECT_EQ(root->Get("a")->Get("n")->AsInt(), 5);
    EXPECT_EQ(root->Get("a.n.x")->Name(), "x");  // a number has no members
    // The walk does not stop with an error at the absent middle member. It goes on to the last
    // part, which is why the None is named y and not missing.
    EXPECT_TRUE(root->Get("a.missing.y")->IsNone());
    EXPECT_EQ(root->Get("a.missing.y")->Name(), "y");
    EXPECT_THROW(root->Get("a.b.5"), JIndexOutOfRangeException);  // an array index stays strict
}

TEST(JToken, ItemProxyReadsAndStores) {
    auto root = MakeToken<JObject>();
    // The bracket operator belongs to the token, not to its handle, so the test binds a reference
    // first.
    JToken& token = *root;
    token["count"] = 5;
    token["name"] = "runner";
    token["child"] = MakeToken<JObject>();
    // The first bracket reads the child stored on the line before, and the assignment then stores
    // into that child. The child has to be there already.
    token["child"]["flag"] = true;
    token["list"] = std::vector<double>{0.5};
    // An item is not tied to the type it was created with: the 0.5 is replaced by a string.
    token["list"][0] = "replaced";
    EXPECT_EQ(token["count"]->AsInt(), 5);
    // Reading an absent name adds nothing, as the text compared below has no "missing" member.
    EXPECT_TRUE(token["missing"]->IsNone());
    EXPECT_EQ(root->ToString(), R"({"count":5,"name":"runner","child":{"flag":true},"list":["replaced"]})");
}

TEST(JToken, CreateBuildsTokensFromPlainValues) {
    const auto existing = MakeToken<JString>("same");
    // Both the class and the text are needed to tell the cases apart: int 5 and int64_t 5 each
    // write 5, yet one becomes a JInt and the other a JLong.
    struct Case {
        JTokenPtr token;
        const char* kind;
        const char* json;
    };
    const Case cases[] = {
        {JToken::Create(true), "JBool", "true"},
        {JToken::Create(5), "JInt", "5"},
        {JToken::Create(int64_t{5}), "JLong", "5"},
        {JToken::Create(1.5f), "JFloat", "1.5"},
        {JToken::Create(1.5), "JDouble", "1.5"},
        {JToken::Create("text"), "JString", "\"text\""},
        {JToken::Create(std::string("text")), "JString", "\"text\""},
        {JToken::Create(nullptr), "JNull", "null"},
        {JToken::Create(static_cast<const char*>(nullptr)), "JNull", "null"},
        {JToken::Create(JTokenPtr()), "JNull", "null"},
        {JToken::Create(std::optional<int>()), "JNull", "null"},
        {JToken::Create(std::optional<int64_t>(9)), "JLong", "9"},
        {JToken::Create(std::vector<std::vector<int>>{{1}, {2, 3}}), "JArray", "[[1],[2,3]]"},
        {JToken::Create(std::vector<JTokenPtr>{existing, nullptr}), "JArray", R"(["same",null])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ClassOf(c.token), c.kind);
        EXPECT_EQ(JArray{c.token}.ToString(), std::string("[") + c.json + "]");
    }
    // A token passed to Create comes back as the same token, not as a copy.
    EXPECT_EQ(JToken::Create(existing), existing);
    // An unsupported C++ type compiles and raises at run time. The rule also reaches the elements
    // of a sequence, where the message names the element type and not the vector.
    EXPECT_EQ(ErrorOf<JInvalidTypeException>([] { JToken::Create(short{1}); }), "Can not cast from short to JToken!");
    EXPECT_EQ(ErrorOf<JInvalidTypeException>([] { JToken::Create(std::vector<unsigned>{1u}); }),
              "Can not cast from unsigned int to JToken!");
}

TEST(JToken, ToGivesPlainValuesThroughAsAndGetReads) {
    const JTokenPtr number = JToken::Create(7);
    EXPECT_EQ(number->To<int32_t>(), 7);
    EXPECT_EQ(number->To<double>(), 7.0);
    EXPECT_EQ(number->To<std::optional<int64_t>>(), 7);
    // Asking for an optional turns an unsupported read into an empty result; asking for the plain
    // type, as on the next line, raises instead.
    EXPECT_EQ(number->To<std::optional<std::string>>(), std::nullopt);
    EXPECT_THROW(number->To<std::string>(), JInvalidTypeException);
    EXPECT_EQ(JToken::Create("s")->To<std::string>(), "s");
}

TEST(JToken, EqualityByClassAndValueAndHashesAgree) {
    struct Case {
        JTokenPtr a;
        JTokenPtr b;
        bool equal;
    };
    const auto object = MakeToken<JObject>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equality needs the same class as well as the same value, so 1 as JInt and 1 as JLong differ.
    // Two rules depart from C++ ==: NaN equals NaN, and a None ignores its name. 0.0 and -0.0 are
    // equal although their bits differ, so a hash of the raw bits would break the check below.
    const Case cases[] = {
        {JToken::Create(1), JToken::Create(1), true},
        {JToken::Create(1), JToken::Create(int64_t{1}), false},
        {JToken::Create(1), JToken::Create(1.0), false},
        {JToken::Create(1.5f), JToken::Create(1.5f), true},
        {JToken::Create(nan), JToken::Create(nan), true},
        {JToken::Create(0.0), JToken::Create(-0.0), true},
        {JToken::Create("a"), JToken::Create("a"), true},
        {JToken::Create("a"), JToken::Create("b"), false},
        {JToken::Create(true), JToken::Create(true), true},
        {JToken::Create(true), JToken::Create(1), false},
        {MakeToken<JNull>(), MakeToken<JNull>(), true},
        {MakeToken<JNone>("x"), MakeToken<JNone>("y"), true},
        {MakeToken<JNull>(), MakeToken<JNone>(), false},
        {MakeToken<JObject>(), MakeToken<JObject>(), false},
        {MakeToken<JArray>(), MakeToken<JArray>(), false},
        {object, object, true},
        {JToken::Create(1), nullptr, false},
        {nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JToken::AreEqual(c.a, c.b), c.equal) << (c.a ? c.a->ToString() : "nullptr");
        EXPECT_EQ(JToken::AreEqual(c.b, c.a), c.equal);
        // AreEqual accepts null handles, but the operator needs two real tokens to dereference.
        // Hashes are compared for equal pairs only, because unequal tokens may share one.
        if (c.a && c.b) {
            EXPECT_EQ(*c.a == *c.b, c.equal);
            if (c.equal) {
                EXPECT_EQ(c.a->GetHashCode(), c.b->GetHashCode());
            }
        }
    }
    EXPECT_EQ(JNull().GetHashCode(), 0);

    // Hash and equality have to work together here: the second "a" and the second JNull are
    // recognised as repeats, leaving "a", "b" and one null.
    std::unordered_set<JTokenPtr, JTokenHash, JTokenEqual> distinct;
    for (const char* text : {"a", "b", "a"}) distinct.insert(JToken::Create(text));
    distinct.insert(MakeToken<JNull>());
    distinct.insert(MakeToken<JNull>());
    EXPECT_EQ(distinct.size(), 3u);
}

TEST(JCollection, EnumeratesMembersAndItemsThroughTheBase) {
    const JObjectPtr root = JObject::Parse(R"({"o":{"a":1,"b":2},"l":[3,4]})");
    auto sum = [](const JCollection& collection) {
        int total = 0;
        // Iterating an object yields its member tokens rather than pairs of name and value, so one
        // loop serves both kinds: 1 + 2 for the object and 3 + 4 for the array.
        for (const JTokenPtr& token : collection) total += token->AsInt();
        return total;
    };
    EXPECT_EQ(sum(*root->GetItem("o")->AsCollection()), 3);
    EXPECT_EQ(sum(*root->GetItem("l")->AsCollection()), 7);
}

TEST(JCollection, TokensOfAParsedDocumentOutliveItsRootAndItsChanges) {
    // A parsed document's tokens share its memory; whatever a caller keeps must stay whole after
    // the rest is gone, and changes made after reading (growth, replacement, removal, renaming)
    // must not reach into that memory wrongly. Run under the address sanitizer to see it.
    JTokenPtr root = JToken::Parse(
        R"({"entry":{"name":"a name longer than any inline text","n":7},"list":[1,"two",{"x":[]}],"s":"str"})");
    ASSERT_TRUE(root);
    const JObjectPtr entry = root->GetItem("entry")->AsObject();
    const JArrayPtr list = root->GetItem("list")->AsArray();
    const JTokenPtr text = root->GetItem("s");
    for (int i = 0; i < 40; ++i) list->Add(std::string(30, static_cast<char>('a' + i % 26)));
    entry->SetItem("n", JToken::Create("replaced"));
    entry->Add("added", 2.5f);
    // Drops the 1, so "two" moves to index 0 and the object with x to index 1, where the next
    // lines pick it up. The count ends at 3 + 40 - 1 = 42.
    list->RemoveAt(0);
    auto other = MakeToken<JObject>();
    other->Add("moved", list->GetItem(1));  // renames a parsed token
    // From here on only the handles taken above keep the parsed tokens alive.
    root.reset();

    EXPECT_EQ(entry->ToString(), R"({"name":"a name longer than any inline text","n":"replaced","added":2.5})");
    EXPECT_EQ(entry->Name(), "entry");
    EXPECT_EQ(list->Count(), 42);
    EXPECT_EQ(list->GetItem(0)->AsString(), "two");
    EXPECT_EQ(other->ToString(), R"({"moved":{"x":[]}})");
    EXPECT_EQ(text->AsString(), "str");
    EXPECT_EQ(text->Name(), "s");
}

TEST(JCollection, VeryDeepTreeBuiltInCodeIsReleasedWithoutRecursing) {
    auto root = MakeToken<JArray>();
    JArrayPtr inner = root;
    // Each round adds two levels, an object inside the current array and a new array inside that
    // object, so the chain ends 200000 levels below the root.
    for (int i = 0; i < 100000; ++i) {
        auto object = MakeToken<JObject>();
        auto array = MakeToken<JArray>();
        inner->Add(object);
        object->Add("next", array);
        inner = array;
    }
    // Gives up the extra handle on the deepest array, so that releasing the root has to take down
    // the whole chain, its last level included.
    inner.reset();
    root.reset();  // would overflow the stack if each level released the next recursively
    SUCCEED();
}

}  // namespace
}  // namespace VelmoPlugin
