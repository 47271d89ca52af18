/*
 * Checks how the client comes up on a recording bridge and reporter: it finds its modules on its
 * node and below, starts them in a fixed order, sets Inited and asks for the next scene. Loading
 * the "Start" scene creates the client, and the recorded calls and log entries then show what
 * happened. Scene changes requested during start-up take effect in a later frame, so tests that
 * look for the new scene run one first. The remaining cases cover a second client, missing or
 * inactive modules and a missing menu.
 */
#include <algorithm>

#include "ClientFixture.h"

namespace client_test {
namespace {

using GameClient::Client;

TEST_F(ClientFixture, NoClientYetReadsAsNotInitedWithoutModules) {
    platform::CaptureLogSink log;
    EXPECT_FALSE(Client::IsInited());
    EXPECT_EQ(Client::Ins(), nullptr);
    EXPECT_EQ(Client::Ads(), nullptr);
    EXPECT_EQ(Client::Analytics(), nullptr);
    EXPECT_EQ(Client::Leaderboard(), nullptr);
    // Asking for a module before there is a client gives null quietly and is no error.
    EXPECT_EQ(log.count(platform::LogLevel::Error), 0u);
}

TEST_F(ClientFixture, StartsModulesInOrderThenRequestsTheMenuThenReportsTheLogin) {
    startClient();
    ASSERT_TRUE(Client::IsInited());
    // The whole list is compared, so an added, dropped or reordered plug-in call fails here. The 1
    // after init is the id of its callback, the first one handed out, and getChannelName stands
    // twice because its answer is fetched anew.
    const std::vector<std::string> expected = {
        "static ins",      "setCallback <com.velmo.NativeDelegate>",  // native bridge
        "init 1",          "getChannelName",                          // config
        "getDeviceID",     "getTDAppID",                              // analytics
        "getChannelName",  "initAds",                                 // ads
        "initLeaderboard",
    };
    EXPECT_EQ(bridge->calls, expected);
    // The config module subscribes before the reporter starts, so the cached server
    // configuration reaches it during start-up; the login comes after Inited is set.
    const std::vector<std::string> reported = {"Subscribe", "Init", "SetAccount plugin-device plugin-device inited"};
    EXPECT_EQ(reporter->events, reported);
    EXPECT_EQ(Client::Config()->FeedbackURL, "https://backend.test/feedback?uid=1");
    EXPECT_EQ(GameClient::AnalyticsMgr::tdAppID, "TD-APP");
    EXPECT_EQ(GameClient::AnalyticsMgr::tdChannel, "test-channel");
    // Start-up has only requested the menu; this frame carries out the load.
    frames(1);
    EXPECT_TRUE(engine->find("Menu"));
    EXPECT_TRUE(engine->find("Client")) << "the client's node survives the scene load";
}

TEST_F(ClientFixture, SecondClientStaysInertAndLogsOnce) {
    platform::CaptureLogSink log;
    platform::JavaBridge::install(bridge);
    engine->scenes().registerScene("Start", [this](platform::Engine&) {
        addClient();
        addClient();
    });
    engine->scenes().loadSceneNow("Start");
    size_t created = 0;
    // The comparison adds 1 for each matching entry, so created is the number of times the message
    // was logged.
    for (const auto& e : log.entries) created += e.text == "Client has been created mutiple times!";
    EXPECT_EQ(created, 1u);
    EXPECT_EQ(bridge->count("initAds"), 1u);
    // The space after init keeps initAds and initLeaderboard out of the count.
    EXPECT_EQ(bridge->count("init "), 1u);
    EXPECT_TRUE(Client::IsInited());
}

TEST_F(ClientFixture, ModulesFoundOnTheNodeBeforeDescendantsAndMissingOnesNamed) {
    platform::CaptureLogSink log;
    platform::JavaBridge::install(bridge);
    GameClient::ModAds* own = nullptr;
    engine->scenes().registerScene("Start", [&](platform::Engine& e) {
        platform::Node* root = e.createNode("Client");
        own = root->addComponent<GameClient::ModAds>();
        platform::Node* child = root->createChild("Modules");
        child->addComponent<GameClient::ModAds>();
        child->addComponent<GameClient::ModNative>();
        // Client goes on last, when the modules it searches for are already in place on both
        // nodes.
        root->addComponent<GameClient::Client>();
    });
    engine->scenes().loadSceneNow("Start");
    // Both nodes carry a ModAds; the one on the client's own node wins over the child's.
    EXPECT_EQ(Client::Ads(), own);
    for (const char* missing : {"ModConfig", "ModAnalytics", "ModLeaderboard"}) {
        EXPECT_TRUE(log.containsExactly(platform::LogLevel::Error,
                                        std::string("Client module [GameClient.") + missing + "] missing!"));
    }
    // The child's spare ModAds is passed over and not registered a second time, which would have
    // logged this.
    EXPECT_FALSE(log.contains("is already exist"));
    // ModAds and ModNative; the other three module types are the ones named as missing above.
    EXPECT_EQ(Client::Ins()->modulesList.size(), 2u);
    // The game stays playable: what is there still starts, and the client is initialised.
    EXPECT_EQ(bridge->count("initAds"), 1u);
    EXPECT_TRUE(Client::IsInited());
}

TEST_F(ClientFixture, InactiveDescendantsAreNotSearched) {
    platform::CaptureLogSink log;
    platform::JavaBridge::install(bridge);
    engine->scenes().registerScene("Start", [&](platform::Engine& e) {
        platform::Node* root = e.createNode("Client");
        platform::Node* off = root->createChild("Off");
        off->addComponent<GameClient::ModAds>();
        off->setActive(false);
        // The child is switched off before the client is added, so the search meets it inactive.
        root->addComponent<GameClient::Client>();
    });
    engine->scenes().loadSceneNow("Start");
    EXPECT_EQ(Client::Ads(), nullptr);
    EXPECT_TRUE(log.containsExactly(platform::LogLevel::Error, "Client module [GameClient.ModAds] missing!"));
}

TEST_F(ClientFixture, WithoutAMenuSceneTheFallbackLoads) {
    platform::JavaBridge::install(bridge);
    // A separate engine that knows just the two scenes registered below, so no menu can be found.
    // It has to be current before the scene loads, since the client works on the current engine.
    platform::Engine other;
    other.makeCurrent();
    other.scenes().registerScene("GameScene", [](platform::Engine& e) { e.createNode("Game"); });
    other.scenes().registerScene("Start", [&](platform::Engine& e) {
        platform::Node* n = e.createNode("Client");
        n->addComponent<GameClient::ModNative>();
        // The fallback is set after addComponent has returned and still counts, because it is
        // needed only when the next scene is chosen.
        n->addComponent<GameClient::Client>()->fallbackScene = "GameScene";
    });
    other.scenes().loadSceneNow("Start");
    other.runFrame(1.0 / 60);
    EXPECT_TRUE(other.find("Game"));
}

}  // namespace
}  // namespace client_test
