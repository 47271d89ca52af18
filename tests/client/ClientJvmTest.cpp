// The client over the real JNI bridge, against the Java test plug-in in an embedded VM.
#include <algorithm>

#include "ClientFixture.h"
#include "common/TestJvm.h"

namespace client_test {
namespace {

using GameClient::Client;

// Runs the client against a real Java class: startClient hands it the bridge in jvm, misbehave
// picks how the plug-in answers, and calls reads back how often a Java method was entered. Answers
// come from the plug-in's own thread, so a test calls settle before it looks at results. SetUp has
// to find the class and reset it before the client starts.
class ClientJvmTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        std::string error;
        jvm = testing_support::testJvm(error);
        ASSERT_TRUE(jvm) << error;
        plugin = jvm->findClass("com.velmo.NativePluginBase");
        ASSERT_TRUE(plugin);
        // The VM is shared by the tests of the process, so call counts left by an earlier test
        // must go before exact numbers are compared.
        ASSERT_TRUE(jvm->callStatic(plugin, "reset", {}, JavaReturn::Void()).ok);
    }
    void misbehave(const char* mode) {
        const JavaArgs args{JavaArg(mode)};
        ASSERT_TRUE(jvm->callStatic(plugin, "misbehave", args, JavaReturn::Void()).ok);
    }
    // Everything the plug-in's thread has sent so far reaches the main loop and runs.
    void settle() {
        // The drain has to come before the frame: an answer that arrived after the frame would
        // stay queued until the next one.
        ASSERT_TRUE(jvm->callStatic(plugin, "drain", {}, JavaReturn::Void()).ok);
        frames(1);
    }
    int calls(const char* method) {
        const JavaArgs args{JavaArg(method)};
        // A failed call reads as -1, which no expected count equals, so it cannot pass for zero
        // calls.
        return jvm->callStatic(plugin, "calls", args, JavaReturn::Int()).integer(-1);
    }

    std::shared_ptr<platform::JniBridge> jvm;
    JavaObjectPtr plugin;
};

TEST_F(ClientJvmTest, StartsThroughTheJavaPlugin) {
    startClient(jvm);
    settle();
    ASSERT_TRUE(Client::IsInited());
    auto* config = Client::Config();
    EXPECT_EQ(config->TypeName, "jvm");
    EXPECT_TRUE(config->SupportPay);
    EXPECT_TRUE(config->CanAutoLogin) << "\"TRUE\" reads as true";
    EXPECT_EQ(config->ChannelName, "jvm-test");
    EXPECT_EQ(config->DeviceID, "4f2a9c31-77e0");
    EXPECT_EQ(GameClient::AnalyticsMgr::tdAppID, "TD-JVM-APP");
    EXPECT_EQ(reporter->config->PkgType(), "jvm");
    EXPECT_EQ(reporter->config->DeviceInfo()->ToString(), R"({"os":"jvm","model":"test"})");
    for (const char* m : {"setCallback", "init", "initAds", "initLeaderboard"}) EXPECT_EQ(calls(m), 1) << m;
}

TEST_F(ClientJvmTest, MisbehavingPluginNeverBreaksTheGame) {
    struct Case {
        const char* mode;
        int rewards;
        const char* logged;  // a fragment of the log entry the mode must cause
    };
    const Case cases[] = {
        {"normal", 1, ""},
        {"no-reward", 0, ""},
        {"malformed", 0, "[NativeModule] callback"},
        {"unknown-ids", 0, "is unknown or already answered"},
        {"nulls", 0, "is not a JSON object"},
        {"silent", 0, ""},
        {"throw", 0, "IllegalStateException"},
    };
    startClient(jvm);
    settle();
    for (const auto& c : cases) {
        // A fresh sink per mode, so a log entry from an earlier mode cannot satisfy this one.
        platform::CaptureLogSink log;
        misbehave(c.mode);
        int rewards = 0;
        Client::Ads()->ShowVideoAds([&] { ++rewards; });
        Client::Leaderboard()->ReportLeaderboard("1", "77");
        settle();
        EXPECT_EQ(rewards, c.rewards) << c.mode;
        // An empty fragment means the mode has no log entry to check.
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.mode;
        }
        // Whatever happened, the next call goes through the bridge cleanly.
        misbehave("normal");
        // This call returns its result directly. A Java exception still pending on the thread from
        // the mode before would spoil it.
        EXPECT_EQ(Client::Native()->GetChannelName(), "jvm-test") << c.mode;
    }
    // One ReportLeaderboard for each of the seven modes.
    EXPECT_EQ(calls("reportLeaderboard"), 7) << "every call reaches the plug-in, the throwing one too";
}

TEST_F(ClientJvmTest, EventsFromJavaReachTheirHandlers) {
    startClient(jvm);
    settle();
    int logouts = 0;
    Client::Native()->RegisterEvent(GameClient::Defines::LogoutEvent,
                                    [&](const VelmoPlugin::JObjectPtr&) { ++logouts; });
    Client::Native()->Logout();
    const JavaArgs args{JavaArg("User.Logout"), JavaArg("not json")};
    ASSERT_TRUE(jvm->callStatic(plugin, "raiseEvent", args, JavaReturn::Void()).ok);
    settle();
    // One from Logout and one from the event raised in Java, whose content is no JSON and still
    // reaches the handler.
    EXPECT_EQ(logouts, 2);
}

// A Java plug-in whose thread raises events without end while the game runs: every frame ends,
// having run a bounded share of them, and once the flood stops what is left drains in a few
// frames, since the queue keeps only the newest.
TEST_F(ClientJvmTest, AFloodOfEventsFromJavaLeavesEveryFrameBounded) {
    startClient(jvm);
    settle();
    long handled = 0;
    Client::Native()->RegisterEvent("Flood", [&](const VelmoPlugin::JObjectPtr&) { ++handled; });
    const JavaArgs args{JavaArg("Flood")};
    ASSERT_TRUE(jvm->callStatic(plugin, "startFlood", args, JavaReturn::Void()).ok);
    auto flooded = [&] { return jvm->callStatic(plugin, "flooded", {}, JavaReturn::Long()).longValue(-1); };
    long most = 0;
    for (int f = 0; f < 180 || flooded() < static_cast<long>(platform::Engine::kMaxOutsidePosts); ++f) {
        const long before = handled;
        frames(1);
        most = std::max(most, handled - before);
    }
    const auto sent = jvm->callStatic(plugin, "stopFlood", {}, JavaReturn::Long()).longValue(-1);
    EXPECT_LE(most, static_cast<long>(platform::Engine::kMaxPostedPerFrame));
    constexpr int kDrainFrames = platform::Engine::kMaxOutsidePosts / platform::Engine::kMaxPostedPerFrame + 1;
    for (int f = 0; f < kDrainFrames; ++f) frames(1);
    const long drained = handled;
    frames(1);
    EXPECT_EQ(handled, drained) << "more was queued than the queue keeps";
    EXPECT_LE(handled, sent);
    EXPECT_GT(handled, 0);
}

}  // namespace
}  // namespace client_test
