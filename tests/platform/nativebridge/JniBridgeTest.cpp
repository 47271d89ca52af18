/*
 * Tests JniBridge against a real Java VM and a Java test plug-in: text and number conversion,
 * failures, proxies called from Java, foreign threads and reference leaks. The fixture looks up
 * the class, resets it and fetches its object before each test. Calls go out by method name with
 * typed arguments and an expected result kind, and come back as a result that holds a value or an
 * error. Proxy calls arrive on another thread, so Recorder guards its lists with a mutex and lets
 * a test wait for them.
 */
#include "platform/nativebridge/JniBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/TestJvm.h"
#include "platform/core/Log.h"

namespace {

using platform::JavaArg;
using platform::JavaArgs;
using platform::JavaObjectPtr;
using platform::JavaReturn;

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        std::string error;
        bridge = testing_support::testJvm(error);
        ASSERT_TRUE(bridge) << error;
        plugin = bridge->findClass("com.velmo.NativePluginBase");
        ASSERT_TRUE(plugin);
        // Tests leave state behind in the Java class, the "nulls" mode for one, so the reset comes
        // before anything else uses it.
        ASSERT_TRUE(bridge->callStatic(plugin, "reset", {}, JavaReturn::Void()).ok);
        ins = bridge->callStatic(plugin, "ins", {}, JavaReturn::Object("com.velmo.NativePluginBase")).object();
        ASSERT_TRUE(ins);
    }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }

    std::string echo(const std::string& text) {
        const JavaArgs args{JavaArg(text)};
        // The fallback is a text no test sends, so a failed call cannot look like an empty echo.
        return bridge->call(ins, "echo", args, JavaReturn::String()).text("<failed>");
    }
    // Switches how the Java side behaves for later calls; the tests use "throw", "nulls" and
    // "normal". A failed ASSERT in here ends only this helper, not the test that called it.
    void misbehave(const char* mode) {
        const JavaArgs args{JavaArg(mode)};
        ASSERT_TRUE(bridge->callStatic(plugin, "misbehave", args, JavaReturn::Void()).ok);
    }

    // Declared first so that the Java object references below are let go before the bridge
    // pointer.
    std::shared_ptr<platform::JniBridge> bridge;
    JavaObjectPtr plugin, ins;
};

TEST_F(JniBridgeTest, TextCrossesBothWaysIntact) {
    // ASCII, a NUL inside, Chinese, a character beyond the BMP, empty.
    const std::string cases[] = {"plain", std::string("a\0b", 3), "跑酷", "\xF0\x9F\x8F\x83 run", ""};
    // JNI's modified UTF-8 encodes a NUL and characters beyond the BMP differently from standard
    // UTF-8, so those two cases would break if bytes were passed straight through.
    for (const auto& text : cases) EXPECT_EQ(echo(text), text);
    // Bytes that are not UTF-8 arrive as replacement characters, not as a VM error.
    EXPECT_EQ(echo("x\xFFy"), "x\xEF\xBF\xBDy");
}

TEST_F(JniBridgeTest, ArgumentAndResultKinds) {
    // The C++ type selects the Java parameter type, so the width is spelled out in each integer
    // argument.
    const JavaArgs ints{JavaArg(int32_t{40}), JavaArg(int32_t{2})};
    EXPECT_EQ(bridge->callStatic(plugin, "add", ints, JavaReturn::Int()).integer(), 42);
    const JavaArgs video{JavaArg("")};
    EXPECT_TRUE(bridge->call(ins, "isVideoAdsReady", video, JavaReturn::Boolean()).boolean(false));
    // 2^40 does not fit in 32 bits: cut down to an int it would arrive as 0 rather than
    // 1099511627776.
    const JavaArgs note{JavaArg("t"), JavaArg("m"), JavaArg(int64_t{1} << 40), JavaArg(true)};
    ASSERT_TRUE(bridge->call(ins, "localNotification", note, JavaReturn::Void()).ok);
    const JavaArgs which{JavaArg("localNotification")};
    EXPECT_EQ(bridge->callStatic(plugin, "lastArgs", which, JavaReturn::String()).text(), "t|m|1099511627776|true");
}

TEST_F(JniBridgeTest, FailuresAreLoggedClearedAndLeaveTheBridgeUsable) {
    platform::CaptureLogSink log;
    EXPECT_FALSE(bridge->findClass("com.velmo.Missing"));
    EXPECT_FALSE(bridge->call(ins, "noSuchMethod", {}, JavaReturn::Void()).ok);
    // Right name, wrong signature.
    EXPECT_FALSE(bridge->call(ins, "echo", {}, JavaReturn::String()).ok);
    misbehave("throw");
    // A pending Java exception blocks most further JNI calls, so the bridge has to clear it and
    // hand its text over in the error.
    const auto thrown = bridge->call(ins, "getChannelName", {}, JavaReturn::String());
    EXPECT_FALSE(thrown.ok);
    EXPECT_NE(thrown.error.find("IllegalStateException"), std::string::npos) << thrown.error;
    // One error each for the missing class, the missing method, the wrong signature and the thrown
    // exception.
    EXPECT_EQ(log.count(platform::LogLevel::Error), 4u);
    misbehave("normal");
    EXPECT_EQ(bridge->call(ins, "getChannelName", {}, JavaReturn::String()).text(), "jvm-test");
}

TEST_F(JniBridgeTest, NullTextResultIsNullNotAFailure) {
    misbehave("nulls");
    const auto r = bridge->call(ins, "getTDAppID", {}, JavaReturn::String());
    // A null from Java counts as a successful call; only text() replaces it with the caller's
    // default.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.isNull());
    EXPECT_EQ(r.text("default"), "default");
}

// Collects proxy calls and the threads they came on.
struct Recorder : platform::JavaProxyHandler {
    void invoke(std::string_view method, const JavaArgs& args) override {
        std::lock_guard lock(mutex);
        // Stored as method:first:second. describe() puts quotes round a text but not round a
        // number, hence onEvent:"Burst" beside onCallback:100. Missing arguments become empty
        // parts.
        calls.push_back(std::string(method) + ":" + (args.empty() ? "" : args[0].describe()) + ":" +
                        (args.size() > 1 ? args[1].text() : ""));
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    bool waitFor(size_t n) {
        std::unique_lock lock(mutex);
        // The predicate also covers calls that arrived before the wait began. After 60 seconds it
        // gives up and returns false, so a lost call fails the test instead of hanging it.
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return calls.size() >= n; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};

TEST_F(JniBridgeTest, ProxyReceivesCallsFromThePluginsOwnThreadInOrder) {
    auto recorder = std::make_shared<Recorder>();
    JavaObjectPtr proxy = bridge->newProxy("com.velmo.NativeDelegate", recorder);
    ASSERT_TRUE(proxy);
    const JavaArgs set{JavaArg(platform::JavaObjectArg{proxy, "com.velmo.NativeDelegate"})};
    ASSERT_TRUE(bridge->call(ins, "setCallback", set, JavaReturn::Void()).ok);
    const JavaArgs init{JavaArg(int32_t{7})};
    ASSERT_TRUE(bridge->call(ins, "init", init, JavaReturn::Void()).ok);
    const JavaArgs burst{JavaArg(int32_t{100}), JavaArg(int32_t{3})};
    ASSERT_TRUE(bridge->callStatic(plugin, "burst", burst, JavaReturn::Void()).ok);
    // init gives one call and the burst of three gives two each, so 1 + 3 * 2 = 7. For round n,
    // onCallback sits at index 2n + 1 and onEvent at 2n + 2.
    ASSERT_TRUE(recorder->waitFor(7));
    // Held to the end of the test, since a late call could otherwise change the lists while they
    // are read.
    std::lock_guard lock(recorder->mutex);
    EXPECT_EQ(recorder->calls[0],
              "onCallback:7:{\"Config\":{\"TypeName\":\"jvm\",\"SupportPay\":true,\"CanAutoLogin\":\"TRUE\"}}");
    EXPECT_EQ(recorder->calls[1], "onCallback:100:{\"n\":0}");
    EXPECT_EQ(recorder->calls[2], "onEvent:\"Burst\":{\"n\":0}");
    EXPECT_EQ(recorder->calls[6], "onEvent:\"Burst\":{\"n\":2}");
    for (auto id : recorder->threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(JniBridgeTest, ReleasedProxyDropsLaterCalls) {
    auto recorder = std::make_shared<Recorder>();
    JavaObjectPtr proxy = bridge->newProxy("com.velmo.NativeDelegate", recorder);
    ASSERT_TRUE(proxy);
    // Taken after the proxy was made and compared as a difference, so other proxies alive in the
    // process do not matter.
    const size_t live = platform::JniBridge::liveProxies();
    {
        // The argument list holds its own reference to the proxy. The block ends it, so the reset
        // below lets go of the last one on this side.
        const JavaArgs set{JavaArg(platform::JavaObjectArg{proxy, "com.velmo.NativeDelegate"})};
        ASSERT_TRUE(bridge->call(ins, "setCallback", set, JavaReturn::Void()).ok);
    }
    proxy.reset();  // Java still holds it
    EXPECT_EQ(platform::JniBridge::liveProxies(), live - 1);
    const JavaArgs answer{JavaArg(int32_t{1}), JavaArg("{}")};
    ASSERT_TRUE(bridge->callStatic(plugin, "answer", answer, JavaReturn::Void()).ok);
    // An empty list proves something only after the Java side has made its call, so this step
    // stands between the answer and the check.
    ASSERT_TRUE(bridge->callStatic(plugin, "drain", {}, JavaReturn::Void()).ok);
    std::lock_guard lock(recorder->mutex);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(bridge->newProxy("com.velmo.NoSuchInterface", recorder));
}

TEST_F(JniBridgeTest, CallsFromAThreadTheVmHasNotSeen) {
    std::string got;
    // A native thread must be attached to the VM before it can use JNI, and the bridge has to see
    // to that itself. The join makes reading the text afterwards free of a race.
    std::thread t([&] { got = echo("from a worker"); });
    t.join();
    EXPECT_EQ(got, "from a worker");
}

// Every call makes Java strings for its argument and its result. A kept local reference would
// keep them alive: after the calls, the texts of the last thousand must all be collectable.
TEST_F(JniBridgeTest, HundredThousandCallsLeakNoReferences) {
    // Failures are counted and checked once, so a broken bridge gives one message instead of a
    // hundred thousand.
    size_t failed = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string text = "call " + std::to_string(i);
        if (echo(text) != text) ++failed;
    }
    EXPECT_EQ(failed, 0u);
    for (int i = 0; i < 1000; ++i) {
        const JavaArgs args{JavaArg("tracked " + std::to_string(i))};
        bridge->call(ins, "echoTracked", args, JavaReturn::String());
    }
    // The fallback is -1, so a failed call cannot be mistaken for "none reachable".
    EXPECT_EQ(bridge->callStatic(plugin, "stillReachable", {}, JavaReturn::Int()).integer(-1), 0);
}

}  // namespace
