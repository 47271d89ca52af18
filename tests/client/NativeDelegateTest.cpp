/*
 * Tests the table that links callback ids and event names to C++ functions, without client or
 * bridge. WrapCallback hands out an id, OnCallback runs and forgets the function behind it, and
 * OnEvent runs the functions registered under a name, which stay until removed. Both parse the
 * text they are given and pass on an empty object when it is not a JSON object, so a handler need
 * not test for null.
 */
#include "client/NativeDelegate.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace {

using GameClient::NativeCallback;
using GameClient::NativeDelegate;
using VelmoPlugin::JObjectPtr;

TEST(NativeDelegate, IdsCountUpAndEmptyCallbacksGetMinusOne) {
    NativeDelegate d;
    EXPECT_EQ(d.WrapCallback([](const JObjectPtr&) {}), 1);
    EXPECT_EQ(d.WrapCallback(nullptr), -1);
    EXPECT_EQ(d.WrapCallback(std::function<void(const JObjectPtr&)>()), -1);
    // The two empty callbacks used up no id, so the next real one gets 2.
    EXPECT_EQ(d.cbID, 1);
    EXPECT_EQ(d.WrapCallback([](const JObjectPtr&) {}), 2);
}

TEST(NativeDelegate, EachCallbackRunsOnceWithAnObject) {
    platform::CaptureLogSink log;
    NativeDelegate d;
    std::vector<std::string> got;
    auto keep = [&](const JObjectPtr& j) { got.push_back(j->ToString()); };
    struct Case {
        const char* content;
        const char* seen;
    };
    const Case cases[] = {
        {"{\"Status\":true}", "{\"Status\":true}"},
        {"not json", "{}"},
        {"", "{}"},
        {"[1,2]", "{}"},
        {"\"text\"", "{}"},
        {"{\"a\":1", "{}"},
    };
    for (const auto& c : cases) {
        got.clear();
        const int id = d.WrapCallback(keep);
        d.OnCallback(id, c.content);
        // The second answer to the same id must not reach the function, or two results would be
        // kept.
        d.OnCallback(id, "{\"again\":1}");
        ASSERT_EQ(got.size(), 1u) << c.content;
        EXPECT_EQ(got[0], c.seen) << c.content;
    }
    // The bad contents above have already left warnings, so the count is compared rather than
    // expected to be zero.
    const size_t warnings = log.count(platform::LogLevel::Warning);
    d.OnCallback(-1, "{}");
    EXPECT_EQ(log.count(platform::LogLevel::Warning), warnings) << "-1 is no callback: nothing to say";
    d.OnCallback(999, "{}");
    EXPECT_TRUE(log.contains("[NativeModule] callback 999 is unknown"));
}

// The log shows the start of a long answer, cut where a character ends: never inside one.
TEST(NativeDelegate, APreviewOfALongAnswerIsCutBetweenCharacters) {
    const std::string han = "\xE6\x97\xA5";        // three bytes
    const std::string emoji = "\xF0\x9F\x8F\x83";  // four bytes
    // At most 80 bytes are shown. 79 letters and a three-byte character make 82, so the character
    // goes whole; 77 and the same character make exactly 80, so it stays. Thirty such characters
    // are cut to 26, which is 78 bytes. Bytes that form no character and the line break each
    // become one question mark: 40 + 3 + 37 = 80.
    const struct {
        std::string content;
        std::string shown;
    } cases[] = {
        {std::string(79, 'a') + han + "tail", std::string(79, 'a') + "..."},
        {std::string(78, 'a') + emoji + "tail", std::string(78, 'a') + "..."},
        {std::string(77, 'a') + han + "b" + "tail", std::string(77, 'a') + han + "..."},
        {[&] {
             std::string t;
             for (int i = 0; i < 30; ++i) t += han;
             return t;
         }(),
         [&] {
             std::string t;
             for (int i = 0; i < 26; ++i) t += han;
             return t + "...";
         }()},
        {std::string(40, 'a') + "\xFF\x80" + "\n" + std::string(60, 'b'),
         std::string(40, 'a') + "???" + std::string(37, 'b') + "..."},
    };
    for (const auto& c : cases) {
        // A new sink for each case, so that the single entry expected is this case's own.
        platform::CaptureLogSink log;
        NativeDelegate::ParseAnswer(c.content, "an answer");
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_TRUE(log.contains("is not a JSON object: \"" + c.shown + "\"; using an empty object"))
            << log.entries[0].text;
    }
}

TEST(NativeDelegate, CallbackMayRegisterAnotherWhileRunning) {
    NativeDelegate d;
    int inner = 0;
    // The callback adds to the table while it is being run from it, so OnCallback must not rely on
    // its place in the table staying valid. The inner callback is only registered and remains
    // under id 2.
    const int id = d.WrapCallback([&](const JObjectPtr&) { inner = d.WrapCallback([](const JObjectPtr&) {}); });
    d.OnCallback(id, "{}");
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(d.cbList.count(2), 1u);
}

TEST(NativeDelegate, EventChainsRunInOrderAndRemoveTakesTheLastOccurrence) {
    NativeDelegate d;
    std::string trace;
    NativeCallback a = [&](const JObjectPtr& j) { trace += "a" + j->GetItem("n")->OptString(); };
    NativeCallback b = [&](const JObjectPtr&) { trace += "b"; };
    d.RegisterEvent("User.Logout", a);
    d.RegisterEvent("User.Logout", b);
    d.RegisterEvent("User.Logout", a);
    d.OnEvent("User.Logout", "{\"n\":1}");
    EXPECT_EQ(trace, "a1ba1");
    trace.clear();
    // From a, b, a the last a goes, which leaves a, b; taking the first would give "ba" below. The
    // junk text arrives as an empty object, so a adds no number.
    d.RemoveEvent("User.Logout", a);
    d.OnEvent("User.Logout", "junk");
    EXPECT_EQ(trace, "ab");
    d.RemoveEvent("User.Logout", a);
    d.RemoveEvent("User.Logout", b);
    d.RemoveEvent("Other", b);
    // Removing the last function leaves the name with an empty chain; raising it then does
    // nothing, as for a name never registered.
    ASSERT_EQ(d.evtList.count("User.Logout"), 1u);
    EXPECT_TRUE(d.evtList["User.Logout"].empty());
    trace.clear();
    d.OnEvent("User.Logout", "{}");
    d.OnEvent("Nobody", "{}");
    EXPECT_EQ(trace, "");
}

}  // namespace
