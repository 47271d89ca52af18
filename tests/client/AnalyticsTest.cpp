/*
 * Checks what the client reports about a player and where it goes. The fixture's scripted plug-in
 * supplies the ids, and results are read from its call list, from the recording reporter or from
 * the event file on disk.
 */
#include <filesystem>
#include <fstream>

#include "ClientFixture.h"
#include "platform/analytics/AnalyticsSdk.h"

namespace client_test {
namespace {

using GameClient::Client;

// The module sits on a node with no client beside it, and entering the game must leave the
// reporter untouched.
TEST_F(ClientFixture, LoginBeforeStartUpReportsNothing) {
    platform::JavaBridge::install(bridge);
    platform::Node* n = engine->createNode("Loose");
    n->addComponent<GameClient::ModAnalytics>()->OnEnterGame();
    EXPECT_TRUE(reporter->events.empty());
}

TEST_F(ClientFixture, ComingBackFromTheBackgroundRefreshesTheIds) {
    startClient();
    // Counted from here, since start-up may ask for the id too. Pausing adds nothing and each of
    // the two resumes adds one, hence asked + 2.
    const size_t asked = bridge->count("getTDAppID");
    engine->sendApplicationPause(true);
    EXPECT_EQ(bridge->count("getTDAppID"), asked);
    bridge->results["getTDAppID"] = JavaResult::of(std::string("TD-NEW"));
    engine->sendApplicationPause(false);
    engine->sendApplicationPause(true);
    engine->sendApplicationPause(false);
    EXPECT_EQ(bridge->count("getTDAppID"), asked + 2);
    EXPECT_EQ(GameClient::AnalyticsMgr::tdAppID, "TD-NEW");
}

TEST_F(ClientFixture, ValidMarkAndLeaderboardGoWhereTheyBelong) {
    startClient();
    Client::Analytics()->SetVaild();
    Client::Analytics()->SetVaild();
    // Both marks must arrive: nothing on the way drops the repeat.
    EXPECT_EQ(std::count(reporter->events.begin(), reporter->events.end(), "SetTodayValid"), 2);
    // Drops the start-up calls so that the whole list can be compared.
    bridge->calls.clear();
    Client::Leaderboard()->ShowLeaderboard("1");
    Client::Leaderboard()->ReportLeaderboard("1", "1234");
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"showLeaderboard \"1\"", "reportLeaderboard \"1\",\"1234\""}));
}

TEST_F(ClientFixture, EventsAndTheSessionEndGoToTheLocalSink) {
    const auto dir = analyticsDir;
    startClient();
    GameClient::AnalyticsMgr::SetEvent("run_start");
    GameClient::AnalyticsMgr::SetEvent("shop", {{"item", std::string("pack")}, {"price", 1.5}});
    // Must come before the file is read, as it produces the third line.
    engine.reset();  // the manager's node goes: the session ends
    std::ifstream in(dir / "events.jsonl");
    std::vector<std::string> lines;
    // Cuts off all that precedes the type field, so only the rest is compared. A line without that
    // field makes substr throw, which fails the test.
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(l.find(",\"type\"")));
    ASSERT_EQ(lines.size(), 3u);
    // An event sent without parameters is expected to carry a count of 1.
    EXPECT_EQ(lines[0],
              R"(,"type":"event","id":"run_start","params":{"count":1},"appId":"TD-APP","channel":"test-channel"})");
    EXPECT_EQ(
        lines[1],
        R"(,"type":"event","id":"shop","params":{"item":"pack","price":1.5},"appId":"TD-APP","channel":"test-channel"})");
    EXPECT_EQ(lines[2], R"(,"type":"session_end","appId":"TD-APP","channel":"test-channel"})");
}

}  // namespace
}  // namespace client_test
