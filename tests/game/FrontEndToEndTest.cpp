// A whole game through the menus, headless: start-up, main menu, start, loading, a run, death,
// a paid revive, a second death, the revive dialog's time limit, the results with the best
// distance stored, and back to the main menu; the balance and the keys checked at each step.
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "FrontSceneFixture.h"
#include "game/HeadlessRunner.h"
#include "game/RunnerOptions.h"
#include "platform/nativebridge/DesktopPlugin.h"
#include "platform/nativebridge/JavaBridge.h"
#include "session/StatusKeys.h"

using session::ResumeStatus;

namespace fronttest {
namespace {

class FrontEndToEndTest : public FrontSceneFixture {};

TEST_F(FrontEndToEndTest, AWholeGameThroughTheMenus) {
    // A returning player: a balance, a best distance, and the last process's score still stored.
    set(session::key::DiamondCount, 150);
    set(session::key::longestRun, 3);
    set(session::key::levelScore, 4321);
    ASSERT_TRUE(engine.scenes().loadSceneNow("StartScene"));
    ASSERT_TRUE(runUntil([&] { return shown("UI Root/MainMenu"); }, 2.0));
    frame();
    EXPECT_FALSE(shown("UI Root/OverMenu"));
    EXPECT_EQ(text("UI Root/TopBar/Balance/Count"), "150");

    runFor(0.6);
    ASSERT_TRUE(click("UI Root/MainMenu/StartButton"));
    EXPECT_EQ(scene(), "LoadScene");
    EXPECT_EQ(key(session::key::levelScore, -1), 0);
    EXPECT_EQ(key(session::key::SaveCount, -1), 0);
    ASSERT_TRUE(runUntil([&] { return scene() == "GameScene"; }, 5.0));

    // The run: it starts from 0, not from the stored score.
    frame();
    EXPECT_EQ(session::resumeStatus(), ResumeStatus::CountingDown);
    EXPECT_TRUE(shown("HUD/CountDown"));
    launch();
    clearTrack();
    runFor(1.0);
    const int firstScore = key(session::key::levelScore);
    EXPECT_GT(firstScore, 0);
    EXPECT_LT(firstScore, 100);
    EXPECT_EQ(text("HUD/PlayMenu/ScoreBox/Score"), std::to_string(firstScore));

    // Death and a paid revive: 100 from the balance.
    dieAndWaitForRevive();
    setRunDiamonds(12);
    EXPECT_EQ(key("NeedDiamondNum"), 100);
    ASSERT_TRUE(click("HUD/ReviveMenu/Board/SaveButton"));
    EXPECT_EQ(key(session::key::DiamondCount), 50);
    EXPECT_EQ(key(session::key::SaveCount), 1);
    launch();
    EXPECT_EQ(key(session::key::levelCurrency), 12);  // the run's diamonds come back with the runner
    runFor(1.0);
    EXPECT_GT(key(session::key::levelScore), firstScore);

    // A second death: 200 now, more than 50 + 12; the dialog runs out.
    dieAndWaitForRevive();
    EXPECT_EQ(key("NeedDiamondNum"), 200);
    EXPECT_EQ(text("HUD/ReviveMenu/Board/Price/Amount"), "200");
    const int score = key(session::key::levelScore);
    const int runDiamonds = key(session::key::levelCurrency);
    ASSERT_TRUE(runUntil([&] { return scene() == "MenuScene"; }, 5.5));
    EXPECT_EQ(key(session::key::DiamondCount), 50 + runDiamonds);
    frame();

    // The results, once.
    EXPECT_TRUE(shown("UI Root/OverMenu"));
    EXPECT_EQ(text("UI Root/OverMenu/ScoreBoard/Distance"), std::to_string(score));
    EXPECT_EQ(text("UI Root/OverMenu/ScoreBoard/Best"), std::to_string(score));
    EXPECT_TRUE(shown("UI Root/OverMenu/ScoreBoard/NewRecord"));
    EXPECT_EQ(key(session::key::longestRun), score);
    EXPECT_EQ(key(session::key::isOverGame), 0);
    EXPECT_EQ(frontend::ClientCalls::made().back(), "ReportLeaderboard:1:" + std::to_string(score));

    ASSERT_TRUE(click("UI Root/OverMenu/HomeButton"));
    EXPECT_TRUE(shown("UI Root/MainMenu"));
    EXPECT_EQ(key(session::key::DiamondCount), 50 + runDiamonds);
}

TEST_F(FrontEndToEndTest, AVideoWatchedInTheReviveDialogPaysOneHundredAndLeavesThePrice) {
    // The desktop's plug-in shows the ads, as the game starts with it.
    platform::JavaBridge::install(platform::DesktopPlugin::create(&engine));
    struct Uninstall {
        ~Uninstall() { platform::JavaBridge::install(nullptr); }
    } uninstall;
    ASSERT_TRUE(engine.scenes().loadSceneNow("StartScene"));
    ASSERT_TRUE(runUntil([&] { return shown("UI Root/MainMenu"); }, 2.0));
    frame();
    ASSERT_TRUE(click("UI Root/MainMenu/StartButton"));
    ASSERT_TRUE(runUntil([&] { return scene() == "GameScene"; }, 5.0));
    frame();
    launch();
    dieAndWaitForRevive();
    set(session::key::DiamondCount, 30);
    ASSERT_TRUE(click("HUD/ReviveMenu/Board/FreeButton"));
    EXPECT_EQ(frontend::ClientCalls::made().back(), "ShowVideoAds");
    // The desktop plug-in's video runs for a few seconds and then rewards.
    ASSERT_TRUE(runUntil([&] { return key(session::key::DiamondCount) == 130; }, 4.9))
        << key(session::key::DiamondCount);
    EXPECT_EQ(key("NeedDiamondNum"), 100);
    EXPECT_EQ(text("HUD/ReviveMenu/Board/Price/Amount"), "100");
    EXPECT_TRUE(shown("HUD/ReviveMenu"));
    ASSERT_TRUE(click("HUD/ReviveMenu/Board/SaveButton"));
    EXPECT_EQ(key(session::key::DiamondCount), 30);
}

// The desktop plug-in's ads and leaderboard lie over the game's panels and take every tap; the
// keys must not reach the panels behind them either. Escape during the pause's interstitial
// used to resume the run behind the ad, during the store's video to leave the store, and on the
// leaderboard over the results to go home behind it.
TEST_F(FrontEndToEndTest, TheDesktopPluginsAdsAndBoardKeepTheKeysFromThePanelsBehind) {
    using platform::Key;
    startWithDesktopPlugin();
    auto overlay = [&](const char* part) { return shown(std::string("DesktopPluginOverlay/") + part); };

    // The store's video: Escape and Enter do nothing until it ends, and it rewards once.
    ASSERT_TRUE(click("UI Root/MainMenu/StoreButton"));
    ASSERT_TRUE(click("UI Root/StoreMenu/StoreBoard/FreeButton"));
    frame();
    ASSERT_TRUE(overlay("Video"));
    for (Key k : {Key::Escape, Key::Return, Key::Escape}) press(k);
    EXPECT_TRUE(shown("UI Root/StoreMenu"));
    ASSERT_TRUE(runUntil([&] { return key(session::key::DiamondCount) == 100; }, 3.5));
    EXPECT_FALSE(overlay("Video"));
    EXPECT_TRUE(shown("UI Root/StoreMenu"));
    EXPECT_FALSE(shown("UI Root/TestPurchase"));
    press(Key::Escape);  // with the video gone, back to the main menu
    EXPECT_TRUE(shown("UI Root/MainMenu"));

    // The results' interstitial and the leaderboard over the results.
    set(session::key::isOverGame, 1);
    set(session::key::levelScore, 42);
    load("MenuScene");
    ASSERT_TRUE(overlay("Interstitial"));
    press(Key::Escape);
    press(Key::Return);
    EXPECT_TRUE(shown("UI Root/OverMenu"));
    ASSERT_TRUE(runUntil([&] { return !overlay("Interstitial"); }, 2.0));
    ASSERT_TRUE(click("UI Root/OverMenu/RankButton"));
    ASSERT_TRUE(overlay("Leaderboard"));
    press(Key::Return);  // the focus left on the results: out of reach
    EXPECT_EQ(scene(), "MenuScene");
    EXPECT_TRUE(overlay("Leaderboard"));
    press(Key::Escape);  // closes the board, and only the board
    EXPECT_FALSE(overlay("Leaderboard"));
    EXPECT_TRUE(shown("UI Root/OverMenu"));
    press(Key::Escape);
    EXPECT_TRUE(shown("UI Root/MainMenu"));

    // The pause's interstitial (30 s after the results' one: the desktop shows no two closer
    // together): the run stays paused behind it.
    runFor(30);
    ASSERT_TRUE(click("UI Root/MainMenu/StartButton"));
    ASSERT_TRUE(runUntil([&] { return scene() == "GameScene"; }, 5.0));
    frame();
    launch();
    press(Key::Escape);
    frame();
    ASSERT_TRUE(shown("HUD/PauseMenu"));
    ASSERT_TRUE(overlay("Interstitial"));
    press(Key::Escape);
    press(Key::Return);
    EXPECT_TRUE(shown("HUD/PauseMenu"));
    EXPECT_EQ(session::resumeStatus(), ResumeStatus::Idle);
    ASSERT_TRUE(runUntil([&] { return !overlay("Interstitial"); }, 2.0));
    press(Key::Escape);
    EXPECT_TRUE(shown("HUD/PlayMenu"));
    EXPECT_NE(session::resumeStatus(), ResumeStatus::Idle);
}

TEST_F(FrontEndToEndTest, TheBotPlaysWholeGamesThroughTheMenus) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("runaway-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string error;
    // The bot lasts many minutes, so it lets go of the keys 20 s into each run and the run soon
    // ends (it still pays for revives and walks the menus).
    std::vector<std::string> args = {"--headless", "--autoplay", "--autoplay-gives-up", "20",
                                     "--duration", "600",        "--data-dir",          dir.string()};
    auto o = game::parseRunnerOptions(args, error);
    ASSERT_TRUE(o) << error;
    std::string summary;
    ASSERT_EQ(game::runHeadless(*o, summary), 0) << summary;
    // A whole game from the main menu to the results, and back into a run.
    const size_t at = summary.find("autoplay runs ended after [");
    ASSERT_NE(at, std::string::npos) << summary;
    const std::string list = summary.substr(at + 27, summary.find(']', at) - at - 27);
    EXPECT_GE(std::count(list.begin(), list.end(), ',') + (list.empty() ? 0 : 1), 1) << summary;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace fronttest

namespace fronttest {
namespace {

TEST(FrontInputScriptTest, ClicksInAnInputScriptWalkThePanelsAndTheTraceShowsThem) {
    namespace fs = std::filesystem;
    platform::Log::setConsoleEnabled(false);
    const fs::path dir = fs::temp_directory_path() / ("runaway-clicks-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "in.txt") << "# the store from the main menu and back\n"
                                     "1.0 click UI Root/MainMenu/StoreButton\n"
                                     "2.0 click UI Root/StoreMenu/BackButton\n"
                                     "2.5 click UI Root/NoSuchButton\n";
    std::string error;
    std::vector<std::string> args = {"--headless",
                                     "--duration",
                                     "3",
                                     "--data-dir",
                                     dir.string(),
                                     "--input",
                                     (dir / "in.txt").string(),
                                     "--trace",
                                     (dir / "t.jsonl").string(),
                                     "--trace-keys",
                                     "isMainToStore"};
    auto o = game::parseRunnerOptions(args, error);
    ASSERT_TRUE(o) << error;
    std::string summary;
    ASSERT_EQ(game::runHeadless(*o, summary), 0) << summary;
    std::ifstream in(dir / "t.jsonl");
    // What each stretch of the trace shows: the panel on show and the origin flag.
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);) {
        std::string state;
        for (const char* p : {"\"UI Root/MainMenu\"", "\"UI Root/StoreMenu\""})
            if (line.find(p) != std::string::npos && line.find("\"panels\":[") < line.find(p)) state += p;
        state += line.find("\"isMainToStore\":1") != std::string::npos ? " from main" : "";
        if (!state.empty() && (seen.empty() || seen.back() != state)) seen.push_back(state);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"\"UI Root/MainMenu\"", "\"UI Root/StoreMenu\" from main",
                                              "\"UI Root/MainMenu\""}));
    fs::remove_all(dir);
    platform::Log::setConsoleEnabled(true);
}

}  // namespace
}  // namespace fronttest
