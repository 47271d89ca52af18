/*
 * Drives the native module through a recording bridge: device id, arguments of outgoing calls,
 * answers and events coming back, and the configuration in the answer to init. Results the plug-in
 * should return are put into the bridge first, then the client is started. Answers only queue work
 * for the main loop, so a test must run a frame before it looks at their effect. Callback id 1
 * belongs to the init call made at the start.
 */
#include <algorithm>
#include <thread>

#include "ClientFixture.h"
#include "platform/device/Device.h"
#include "platform/store/Store.h"

namespace client_test {
namespace {

using GameClient::Client;

// Spaces are taken out everywhere, not just at the ends, and before the id is judged: five spaces
// leave nothing, so the engine's identifier is used. Whatever is returned is also what gets
// stored.
TEST_F(ClientFixture, DeviceIdFromThePluginLosesItsSpacesAndBadOnesFallBack) {
    struct Case {
        std::string fromPlugin;
        std::string stored;
    };
    const std::string engineId = platform::Device::uniqueIdentifier();
    const Case cases[] = {
        {" 4f2a 9c31-77e0 ", "4f2a9c31-77e0"},
        {"00000000-0000-0000-0000-000000000000", engineId},
        {"", engineId},
        {"     ", engineId},
        {"0000 0000-0000-0000-0000-0000 0000 0000", engineId},
    };
    startClient();
    for (const auto& c : cases) {
        // A stored id keeps the plug-in from being asked, and the start or the case before has
        // left one, so both the process state and the store entry are reset before each case.
        GameClient::ModNative::ResetProcessState();
        platform::Store::instance().setString("DeviceID", "");
        bridge->results["getDeviceID"] = JavaResult::of(c.fromPlugin);
        EXPECT_EQ(Client::Native()->GetDeviceID(), c.stored) << '"' << c.fromPlugin << '"';
        EXPECT_EQ(platform::Store::getString("DeviceID"), c.stored);
    }
}

TEST_F(ClientFixture, StoredDeviceIdMeansThePluginIsNeverAsked) {
    // Must be stored before the client starts, because the start itself settles the id and reports
    // the account with it.
    platform::Store::setString("DeviceID", "kept-from-the-first-start");
    startClient();
    EXPECT_EQ(bridge->count("getDeviceID"), 0u);
    EXPECT_EQ(Client::Config()->DeviceID, "kept-from-the-first-start");
    EXPECT_EQ(reporter->events.back(), "SetAccount kept-from-the-first-start kept-from-the-first-start inited");
}

TEST_F(ClientFixture, PluginCallsCarryTheirArguments) {
    startClient();
    auto* n = Client::Native();
    // Drops the calls made by the start, so that the list below holds only this test's.
    bridge->calls.clear();
    n->Login(nullptr, nullptr);
    auto ext = VelmoPlugin::MakeToken<VelmoPlugin::JObject>();
    ext->Add("k", std::string("v"));
    n->Login(ext, [](const VelmoPlugin::JObjectPtr&) {});
    n->Order(ext, nullptr);
    n->LocalNotification("t", "m", int64_t{1} << 33, true);
    n->Vibrator(100, 255);
    n->Share("text", "/img.png", "https://x");
    n->ShowInterAds(
        "default", [](const VelmoPlugin::JObjectPtr&) {}, nullptr);
    // A missing object is sent as {} and a missing callback as -1, which uses up no id: the login
    // with a callback gets 2, the order gets none, and the interstitial's first callback gets 3.
    // The delay of 1 << 33 does not fit 32 bits and must arrive whole as a Java long, hence the L.
    const std::vector<std::string> expected = {
        "login \"{}\",-1",
        "login \"{\"k\":\"v\"}\",2",
        "order \"{\"k\":\"v\"}\",-1",
        "localNotification \"t\",\"m\",8589934592L,true",
        "vibrator 100,255",
        "share \"text\",\"/img.png\",\"https://x\"",
        "showInterAds \"default\",3,-1",
    };
    EXPECT_EQ(bridge->calls, expected);
}

TEST_F(ClientFixture, AnswersFromOtherThreadsRunOnTheMainLoopInArrivalOrder) {
    startClient();
    auto* n = Client::Native();
    std::vector<std::string> order;
    const auto mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    auto note = [&](std::string what) {
        // The text is captured by copy because the parameter is gone by the time the callback
        // runs; the list and the flag are outer variables that outlive it.
        return [&, what](const VelmoPlugin::JObjectPtr&) {
            order.push_back(what);
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        };
    };
    n->RegisterEvent("Evt", note("event"));
    n->ShowVideoAds("default", note("first"), note("second"));
    const int first = 2, second = 3;  // the start callback has id 1
    // The answers come in another order than the callbacks were registered, with an event between
    // them, so sorting by id or running events apart from answers would show.
    bridge->answer(second, "{}");
    bridge->event("Evt", "{}");
    bridge->answer(first, "{}");
    EXPECT_TRUE(order.empty()) << "nothing runs on the plug-in's thread";
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "event", "first"}));
    EXPECT_TRUE(allOnMain);
}

// A plug-in that raises events without end from its thread: each frame runs a bounded share of
// them, the queue keeps only the newest (the dropped ones are counted in a warning), and the log
// is not flooded with a line per event.
TEST_F(ClientFixture, AFloodingPlugInNeitherStallsAFrameNorFillsMemory) {
    platform::CaptureLogSink log;
    startClient();
    int handled = 0, newest = -1;
    // Only odd numbers are sent as "Tick"; the even ones go to an event without a handler. Half of
    // everything queued is therefore counted here.
    Client::Native()->RegisterEvent("Tick", [&](const VelmoPlugin::JObjectPtr& json) {
        ++handled;
        newest = json->GetItem("i")->OptInt(-1);
    });
    constexpr int kFlood = 100000;
    // The thread is joined before the first frame runs, so nothing leaves the queue while it
    // fills. That makes the number of dropped calls exact: all that were sent less what the queue
    // can hold.
    std::thread([h = bridge->handler] {
        for (int i = 0; i < kFlood; ++i)
            h->invoke("onEvent", {JavaArg(i % 2 ? "Tick" : "Nobody"), JavaArg("{\"i\":" + std::to_string(i) + "}")});
    }).join();
    int framesRun = 0, most = 0;
    // Runs frames until one handles nothing new. Starting from -1 lets the first pass run while
    // the count is still 0.
    for (int before = -1; handled != before; ++framesRun) {
        before = handled;
        frames(1);
        most = std::max(most, handled - before);
    }
    // Events alternate between the two names, so a frame's share of posts holds at most half as
    // many ticks.
    EXPECT_LE(most, static_cast<int>(platform::Engine::kMaxPostedPerFrame) / 2);
    EXPECT_EQ(handled, static_cast<int>(platform::Engine::kMaxOutsidePosts) / 2);
    // The last number sent, 99999, is odd and so a tick; had the queue refused new events when
    // full, an early number would stand here.
    EXPECT_EQ(newest, kFlood - 1);  // the oldest went, the newest stayed
    const std::string dropped = std::to_string(kFlood - platform::Engine::kMaxOutsidePosts);
    size_t dropWarnings = 0, unhandledLines = 0;
    for (const auto& e : log.entries) {
        dropWarnings += e.level == platform::LogLevel::Warning && e.text.find("dropped") != std::string::npos;
        unhandledLines += e.text.find("has no handler") != std::string::npos;
    }
    EXPECT_EQ(dropWarnings, 1u);  // every drop happened before the first frame
    EXPECT_TRUE(log.contains("dropped " + dropped + " calls"));
    EXPECT_GE(unhandledLines, 1u);
    EXPECT_LT(unhandledLines, 100u) << "a few lines a second at most, of " << framesRun << " frames";
}

TEST_F(ClientFixture, NativeConfigArrivesWhenThePluginAnswersInit) {
    startClient();
    EXPECT_EQ(Client::Config()->TypeName, "test");
    // Id 1 is the init callback. The flag comes as the text "true" and must still be read as a
    // boolean.
    bridge->answer(1, "{\"Config\":{\"TypeName\":\"google\",\"SupportPay\":\"true\"}}");
    frames(1);
    EXPECT_EQ(Client::Config()->TypeName, "google");
    EXPECT_TRUE(Client::Config()->SupportPay);
}

TEST_F(ClientFixture, InitAnswerWithoutConfigAppliesAnEmptyOne) {
    platform::CaptureLogSink log;
    startClient();
    // Sets values that differ from an empty configuration's, so that applying one can be seen: the
    // missing SupportPay goes back to false, while the missing TypeName keeps its value.
    Client::Config()->SetNativeConfig(VelmoPlugin::JObject::Parse(R"({"TypeName":"google","SupportPay":true})"));
    bridge->answer(1, R"({"Config":"not an object"})");
    frames(1);
    EXPECT_EQ(Client::Config()->TypeName, "google");
    EXPECT_FALSE(Client::Config()->SupportPay);
    EXPECT_TRUE(log.contains("init's answer has no \"Config\" object"));
}

TEST_F(ClientFixture, FailedPluginCallsGiveDefaults) {
    // The failures are set up before the start, so that reads made while starting meet them too. A
    // failed call gives an empty text or false, and an answer that is no object gives an empty
    // object.
    bridge->results["getChannelName"] = JavaResult::failure("threw");
    bridge->results["isVideoAdsReady"] = JavaResult::failure("threw");
    bridge->results["getDeviceInfo"] = JavaResult::of(std::string("[not an object]"));
    startClient();
    EXPECT_EQ(Client::Config()->ChannelName, "");
    EXPECT_FALSE(Client::Ads()->IsVideoAdsReady());
    EXPECT_EQ(Client::Native()->GetDeviceInfo()->ToString(), "{}");
}

TEST_F(ClientFixture, WithoutABridgeTheGameStillStarts) {
    platform::CaptureLogSink log;
    // The scene's builder adds the client, and no bridge is installed; the start must still
    // complete and log the lack.
    engine->scenes().registerScene("Start", [this](platform::Engine&) { addClient(); });
    engine->scenes().loadSceneNow("Start");
    EXPECT_TRUE(Client::IsInited());
    EXPECT_TRUE(log.contains("[NativeModule] no Java bridge is installed"));
    EXPECT_FALSE(Client::Native()->GetDeviceID().empty()) << "the engine's identifier stands in";
}

TEST_F(ClientFixture, AnswersAfterTheModuleWentAreDropped) {
    startClient();
    // The handler is kept beyond the engine, as a plug-in might keep it. Callback 1 was still
    // waiting for its answer when the module went, so the late call must find no module to reach;
    // getting past it without a crash is the whole check.
    auto handler = bridge->handler;
    engine.reset();  // the client and its modules go
    handler->invoke("onCallback", {JavaArg(int32_t{1}), JavaArg("{}")});
    SUCCEED();
}

}  // namespace
}  // namespace client_test
