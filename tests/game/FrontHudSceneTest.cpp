// The in-run HUD on the real game scene: panels, the pause and exit paths, the countdown image,
// the revive dialog's time limit and payment, the more-diamonds dialog and the in-run store.
#include <algorithm>
#include <optional>
#include <set>
#include "FrontSceneFixture.h"
#include "frontend/DesktopKeys.h"

#include "game/AutoPlayer.h"
#include "game/FirstRunGuide.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiRect.h"
#include "session/Classic.h"
#include "session/StatusKeys.h"

using session::PauseStatus;
using session::ResumeStatus;
using session::ReviveStatus;

namespace fronttest {
namespace {

using frontend::ClientCalls;
using platform::Key;

class FrontHudSceneTest : public FrontSceneFixture {
protected:
    void SetUp() override {
        FrontSceneFixture::SetUp();
        load("GameScene");
        platform::Node* root = engine.find("HUD");
        ASSERT_NE(root, nullptr);
        auto* hud = root->getComponent<frontend::PlayMenuController>();
        ASSERT_NE(hud, nullptr);
        for (const auto& f : frontend::PlayMenuController::panels()) {
            ASSERT_NE(hud->*f.node, nullptr) << f.name;
            panels.push_back((hud->*f.node)->path());
        }
        ASSERT_EQ(panels.size(), 6u);
    }
    // Exactly this one of the HUD's panels is on show.
    void expectOnly(const char* panel) {
        for (const std::string& p : panels) EXPECT_EQ(shown(p), p == panel) << p << " with " << panel;
    }
    std::vector<std::string> panels;
};

// The keys' own list of panels (topmost first, with their back and focus buttons) keeps up with
// the controller's: a panel the keys did not know would ignore Escape and take no focus.
TEST_F(FrontHudSceneTest, EveryPanelOfTheControllerIsOneTheKeysKnow) {
    auto* keys = engine.find("HUD")->getComponent<frontend::DesktopKeys>();
    ASSERT_NE(keys, nullptr);
    for (const std::string& p : panels) {
        const platform::Node* panel = engine.find(p);
        EXPECT_TRUE(std::any_of(keys->panels.begin(), keys->panels.end(), [&](const frontend::DesktopKeys::Entry& e) {
            return e.panel == panel;
        })) << p;
    }
}

TEST_F(FrontHudSceneTest, ARunStartsOnThePlayMenuWithTheCountdownAndPauseWaitsForIt) {
    expectOnly("HUD/PlayMenu");
    EXPECT_EQ(key(session::key::isPowerUp), 0);
    EXPECT_FALSE(shown("HUD/MagnetProgress"));
    EXPECT_EQ(ClientCalls::count("ShowBannerAds"), 1);
    // The countdown shows 3, 2, 1; a pause click during it does nothing.
    std::vector<std::string> images;
    for (int i = 0; i < 200 && session::resumeStatus() != ResumeStatus::Idle; ++i) {
        frame();
        if (shown("HUD/CountDown")) {
            const std::string s(frontend::ui::sprite(node("HUD/CountDown")));
            if (images.empty() || images.back() != s) images.push_back(s);
        }
        if (i == 60) {
            EXPECT_TRUE(click("HUD/PlayMenu/PauseButton"));
            EXPECT_EQ(session::pauseStatus(), PauseStatus::None);
            expectOnly("HUD/PlayMenu");
        }
    }
    EXPECT_EQ(images, (std::vector<std::string>{"count_3", "count_2", "count_1"}));
    frame();
    EXPECT_FALSE(shown("HUD/CountDown"));
}

TEST_F(FrontHudSceneTest, PauseResumeAndTheExitDialogThatKeepsTheBalance) {
    set(session::key::DiamondCount, 250);
    launch();
    ASSERT_TRUE(click("HUD/PlayMenu/PauseButton"));
    expectOnly("HUD/PauseMenu");
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
    EXPECT_TRUE(session()->isGamePaused());
    EXPECT_EQ(ClientCalls::count("ShowInterAds"), 1);

    ASSERT_TRUE(click("HUD/PauseMenu/Board/ResumeButton"));
    expectOnly("HUD/PlayMenu");
    EXPECT_NE(session::resumeStatus(), ResumeStatus::Idle);
    launch();  // the 3-second countdown, then running again

    ASSERT_TRUE(click("HUD/PlayMenu/PauseButton"));
    ASSERT_TRUE(click("HUD/PauseMenu/Board/MenuButton"));
    expectOnly("HUD/ExitDialog");
    ASSERT_TRUE(click("HUD/ExitDialog/Board/NoButton"));
    expectOnly("HUD/PauseMenu");
    ASSERT_TRUE(click("HUD/PauseMenu/Board/MenuButton"));
    setRunDiamonds(12);
    ASSERT_TRUE(click("HUD/ExitDialog/Board/YesButton"));
    frame();
    EXPECT_EQ(scene(), "MenuScene");
    EXPECT_EQ(key(session::key::DiamondCount), 250);  // the run's diamonds are lost
    EXPECT_EQ(key(session::key::isOverGame), 0);
    EXPECT_TRUE(shown("UI Root/MainMenu"));
    EXPECT_FALSE(shown("UI Root/OverMenu"));
}

TEST_F(FrontHudSceneTest, EscapeAndEnterFollowThePanels) {
    launch();
    press(Key::Escape);
    frame();
    expectOnly("HUD/PauseMenu");
    press(Key::Escape);  // back from the pause menu: resume
    expectOnly("HUD/PlayMenu");
    launch();
    press(Key::Escape);
    frame();
    expectOnly("HUD/PauseMenu");
    press(Key::Return);  // the focused button of the pause menu is Resume
    expectOnly("HUD/PlayMenu");
}

TEST_F(FrontHudSceneTest, TheApplicationGoingAwayPausesOnlyARunThatRuns) {
    // In the countdown: nothing.
    background();
    expectOnly("HUD/PlayMenu");
    EXPECT_EQ(session::pauseStatus(), PauseStatus::None);
    // Running: the pause menu.
    launch();
    background();
    expectOnly("HUD/PauseMenu");
    EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
    // Already paused: stays as it is.
    background();
    expectOnly("HUD/PauseMenu");
    // In the revive dialog: nothing.
    ASSERT_TRUE(click("HUD/PauseMenu/Board/ResumeButton"));
    launch();
    dieAndWaitForRevive();
    background();
    expectOnly("HUD/ReviveMenu");
    EXPECT_NE(session::pauseStatus(), PauseStatus::Requested);
}

// A dead runner cannot be paused: from the hit until the revive dialog, the application going
// away or Escape opens no pause menu, and the dialog comes as it would have. (The pause menu
// came over the death scene, and Resume brought a countdown over an empty road before
// "Revive?".)
TEST_F(FrontHudSceneTest, ThePauseWaitsThroughTheDeathScene) {
    const struct {
        const char* how;
        double after;  // seconds after the hit
    } cases[] = {{"background", 0}, {"background", 1.5}, {"escape", 0}, {"escape", 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " " << c.after);
        load("GameScene");
        launch();
        session()->collidedWithObstacle();
        const double hitAt = platform::Time::time();
        frame();  // the frame that takes the hit
        runFor(c.after);
        if (std::string(c.how) == "background")
            background();
        else
            press(Key::Escape);
        bool paused = false;
        ASSERT_TRUE(runUntil(
            [&] {
                paused = paused || shown("HUD/PauseMenu") || session::pauseStatus() != PauseStatus::None;
                return shown("HUD/ReviveMenu");
            },
            5.0));
        EXPECT_FALSE(paused);
        EXPECT_LT(platform::Time::time() - hitAt, 4.0);
        frame();
        expectOnly("HUD/ReviveMenu");
        EXPECT_EQ(session::pauseStatus(), PauseStatus::None);
    }
}

// Background while the more-diamonds dialog (or the store it opened) shows keeps the player
// there: it opened the pause menu over a dead run, whose Resume relaunched the dead runner.
TEST_F(FrontHudSceneTest, TheApplicationGoingAwayKeepsThePlayerInTheDialogsOfADeadRun) {
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "the store" : "the dialog");
        load("GameScene");
        set(session::key::DiamondCount, 20);
        launch();
        dieAndWaitForRevive();
        ASSERT_TRUE(click("HUD/ReviveMenu/Board/SaveButton"));
        if (store) {
            ASSERT_TRUE(click("HUD/MoreDialog/Board/YesButton"));
        }
        const char* panel = store ? "HUD/StoreMenu" : "HUD/MoreDialog";
        background();
        frame();
        expectOnly(panel);
        EXPECT_EQ(session::pauseStatus(), PauseStatus::None);
        EXPECT_TRUE(session()->isEnergyZero());
    }
}

// Escape (or the application going away) in the frame after a paid revive: the countdown runs
// and the run goes on, with no pause menu left over it (it was taken as a pause while the
// countdown started the runner under the pause menu).
TEST_F(FrontHudSceneTest, APauseRightAfterAPaidReviveIsRefused) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "escape" : "background");
        load("GameScene");
        set(session::key::DiamondCount, 500);
        launch();
        dieAndWaitForRevive();
        ASSERT_TRUE(click("HUD/ReviveMenu/Board/SaveButton"));
        if (escape)
            press(Key::Escape);
        else
            background();
        EXPECT_FALSE(shown("HUD/PauseMenu"));
        launch();
        frame(30);
        expectOnly("HUD/PlayMenu");
        EXPECT_EQ(session::pauseStatus(), PauseStatus::None);
        EXPECT_FALSE(session()->isGamePaused());
    }
}

TEST_F(FrontHudSceneTest, TheReviveDialogEndsTheRunAtFiveSecondsAndCreditsTheRunsDiamonds) {
    set(session::key::DiamondCount, 40);
    launch();
    dieAndWaitForRevive();
    const double shownAt = hud()->reviveStartTime;
    EXPECT_FALSE(shown("HUD/PlayMenu"));
    EXPECT_EQ(session::reviveStatus(), ReviveStatus::DialogShown);
    EXPECT_NEAR(slider("HUD/ReviveMenu/Board/ReviveProgress"), 1.0f, 0.01f);
    EXPECT_TRUE(shown("HUD/ReviveMenu/Board/FreeButton"));
    EXPECT_EQ(text("HUD/ReviveMenu/Board/Price/Amount"), "100");
    EXPECT_EQ(key("NeedDiamondNum"), 100);
    setRunDiamonds(37);
    runFor(2.5);
    EXPECT_NEAR(slider("HUD/ReviveMenu/Board/ReviveProgress"), 0.5f, 0.02f);
    ASSERT_TRUE(runUntil([&] { return scene() != "GameScene"; }, 3.0));
    // The load was asked for in the first frame at or after 5.0 s and took effect at its end.
    EXPECT_GE(platform::Time::time() - shownAt, 5.0);
    EXPECT_LT(platform::Time::time() - shownAt, 5.0 + 2 * kFrame);
    EXPECT_EQ(scene(), "MenuScene");
    EXPECT_EQ(key(session::key::DiamondCount), 77);
    frame();
    EXPECT_TRUE(shown("UI Root/OverMenu"));
    EXPECT_EQ(key(session::key::isOverGame), 0);
}

TEST_F(FrontHudSceneTest, PayingAReviveTakesTheBalanceThenTheRunsDiamonds) {
    const struct {
        int balance, run, saveCount;
        bool paid;
        int balanceAfter, runAfter;
    } cases[] = {
        {500, 10, 0, true, 400, 10},   // 100 from the balance
        {150, 80, 1, true, 0, 30},     // 200: the balance, then 50 of the run's 80
        {50, 100, 1, false, 50, 100},  // 200 is more than both: the more-diamonds dialog
        {1000, 0, 2, true, 600, 0},    // the third revive costs 400
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " " << c.run << " " << c.saveCount);
        load("GameScene");
        set(session::key::SaveCount, c.saveCount);
        set(session::key::DiamondCount, c.balance);
        launch();
        dieAndWaitForRevive();
        setRunDiamonds(c.run);
        ASSERT_TRUE(click("HUD/ReviveMenu/Board/SaveButton"));
        EXPECT_EQ(key(session::key::DiamondCount), c.balanceAfter);
        EXPECT_EQ(key(session::key::SaveCount), c.saveCount + (c.paid ? 1 : 0));
        if (c.paid) {
            expectOnly("HUD/PlayMenu");
            frame(2);
            EXPECT_EQ(text("HUD/PlayMenu/DiamondBox/Diamonds"), std::to_string(c.runAfter));
            launch();  // revived, after a new countdown
            EXPECT_FALSE(session()->isEnergyZero());
        } else {
            expectOnly("HUD/MoreDialog");
            EXPECT_EQ(key(session::key::levelCurrency), c.runAfter);
            // The time limit stops with the dialog gone: still here long after 5 s.
            runFor(6);
            EXPECT_EQ(scene(), "GameScene");
        }
    }
}

TEST_F(FrontHudSceneTest, TheReviveDialogsFirstFrameShowsAndChargesTheCurrentPrice) {
    // Enter in the frame after the dialog first shows, with whatever "NeedDiamondNum" an
    // earlier run or a first install left behind.
    const struct {
        int balance, stale;
        bool paid;
        int balanceAfter;
    } cases[] = {
        {50, 0, false, 50},     // a fresh install: 100 is more than 50
        {900, 800, true, 800},  // left from an earlier run's fourth revive: still 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        set(session::key::DiamondCount, c.balance);
        set("NeedDiamondNum", c.stale);
        set(session::key::SaveCount, 0);
        load("GameScene");
        launch();
        session()->collidedWithObstacle();
        ASSERT_TRUE(runUntil([&] { return shown("HUD/ReviveMenu"); }, 5.0)) << uiTrace();
        // The frame the dialog is first drawn.
        EXPECT_EQ(text("HUD/ReviveMenu/Board/Price/Amount"), "100");
        EXPECT_EQ(text("HUD/ReviveMenu/Board/Balance/Count"), std::to_string(c.balance));
        press(Key::Return);
        EXPECT_EQ(key(session::key::SaveCount), c.paid ? 1 : 0);
        EXPECT_EQ(key(session::key::DiamondCount), c.balanceAfter);
        expectOnly(c.paid ? "HUD/PlayMenu" : "HUD/MoreDialog");
    }
}

TEST_F(FrontHudSceneTest, MoreDiamondsFromTheStoreThenBackRevivesOrEnds) {
    const struct {
        bool buy;
        const char* outcome;
    } cases[] = {{true, "revived"}, {false, "ended"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        load("GameScene");
        set(session::key::DiamondCount, 20);
        // The balance here moves by the revive and the purchase alone: no mission pays between.
        set(session::key::ClassicMode, 1);
        launch();
        dieAndWaitForRevive();
        setRunDiamonds(30);
        ASSERT_TRUE(click("HUD/ReviveMenu/Board/SaveButton"));
        expectOnly("HUD/MoreDialog");
        ASSERT_TRUE(click("HUD/MoreDialog/Board/YesButton"));
        expectOnly("HUD/StoreMenu");
        EXPECT_EQ(key(session::key::isMoreDialog), 1);
        EXPECT_TRUE(shown("HUD/StoreMenu/StoreBoard/FreeButton"));
        if (c.buy) {
            ASSERT_TRUE(click("HUD/StoreMenu/StoreBoard/Pack1"));
            EXPECT_EQ(key(session::key::productType), 1);
            EXPECT_TRUE(shown("HUD/TestPurchase"));
            ASSERT_TRUE(click("HUD/TestPurchase/Board/ConfirmButton"));
            EXPECT_EQ(key(session::key::DiamondCount), 520);
        }
        ASSERT_TRUE(click("HUD/StoreMenu/BackButton"));
        EXPECT_EQ(key(session::key::isMoreDialog), 0);
        if (c.buy) {
            frame();
            EXPECT_EQ(scene(), "GameScene");
            expectOnly("HUD/PlayMenu");
            EXPECT_EQ(key(session::key::DiamondCount), 420);
            EXPECT_EQ(key(session::key::SaveCount), 1);
            launch();
        } else {
            EXPECT_EQ(scene(), "MenuScene");
            EXPECT_EQ(key(session::key::DiamondCount), 50);  // the run's 30 credited
            EXPECT_EQ(key(session::key::isOverGame), 1);
        }
    }
}

TEST_F(FrontHudSceneTest, TheMoreDiamondsDialogShowsThePriceAndOffersReviveOnceItIsCovered) {
    set(session::key::DiamondCount, 20);
    set(session::key::SaveCount, 1);
    load("GameScene");
    launch();
    dieAndWaitForRevive();
    ASSERT_TRUE(click("HUD/ReviveMenu/Board/SaveButton"));
    // Its first frame: the price against the balance, and only the store.
    expectOnly("HUD/MoreDialog");
    EXPECT_EQ(text("HUD/MoreDialog/Board/Price/Amount"), "200");
    EXPECT_EQ(text("HUD/MoreDialog/Board/Balance/Amount"), "20");
    EXPECT_TRUE(shown("HUD/MoreDialog/Board/YesButton"));
    EXPECT_FALSE(shown("HUD/MoreDialog/Board/ReviveButton"));
    // Two videos' worth later the balance covers it: Revive instead of the store, and the
    // focus on it, so Enter revives.
    set(session::key::DiamondCount, 220);
    frame();
    EXPECT_EQ(text("HUD/MoreDialog/Board/Balance/Amount"), "220");
    EXPECT_TRUE(shown("HUD/MoreDialog/Board/ReviveButton"));
    EXPECT_FALSE(shown("HUD/MoreDialog/Board/YesButton"));
    press(Key::Return);
    expectOnly("HUD/PlayMenu");
    EXPECT_EQ(key(session::key::DiamondCount), 20);
    EXPECT_EQ(key(session::key::SaveCount), 2);
    launch();
    EXPECT_FALSE(session()->isEnergyZero());
}

TEST_F(FrontHudSceneTest, FlagsLeftByAClosedProcessDoNotChargeARevive) {
    // The last process ended in the store opened from the more-diamonds dialog.
    set(session::key::isMoreDialog, 1);
    set(session::key::isHidePlayMenu, 1);
    set(session::key::DiamondCount, 500);
    set("NeedDiamondNum", 100);
    load("GameScene");
    expectOnly("HUD/PlayMenu");
    launch();
    ASSERT_TRUE(click("HUD/PlayMenu/PauseButton"));
    ASSERT_TRUE(click("HUD/PauseMenu/Board/StoreButton"));
    ASSERT_TRUE(click("HUD/StoreMenu/BackButton"));
    expectOnly("HUD/PauseMenu");
    EXPECT_EQ(key(session::key::DiamondCount), 500);
    EXPECT_EQ(key(session::key::SaveCount), 0);
    EXPECT_NE(session::reviveStatus(), ReviveStatus::Paid);
}

TEST_F(FrontHudSceneTest, TheStoreFromThePauseMenuGoesBackThere) {
    launch();
    ASSERT_TRUE(click("HUD/PlayMenu/PauseButton"));
    ASSERT_TRUE(click("HUD/PauseMenu/Board/StoreButton"));
    expectOnly("HUD/StoreMenu");
    EXPECT_EQ(key(session::key::isPauseMenu), 1);
    EXPECT_EQ(ClientCalls::made().back(), "HideBannerAds");
    ASSERT_TRUE(click("HUD/StoreMenu/BackButton"));
    expectOnly("HUD/PauseMenu");
    EXPECT_EQ(key(session::key::isPauseMenu), 0);
}

TEST_F(FrontHudSceneTest, SkipEndsTheRunOnceEvenWithTheTimeLimitInTheSameFrame) {
    set(session::key::DiamondCount, 5);
    launch();
    dieAndWaitForRevive();
    setRunDiamonds(9);
    // The click's release lands in the first frame at or past the limit.
    const double limit = hud()->reviveStartTime + frontend::PlayMenuController::kReviveSeconds;
    while (platform::Time::time() + 2 * kFrame < limit) frame();
    ASSERT_TRUE(click("HUD/ReviveMenu/Board/SkipButton"));
    EXPECT_EQ(scene(), "MenuScene");
    EXPECT_EQ(key(session::key::DiamondCount), 14);
    EXPECT_EQ(key(session::key::isOverGame), 1);
}

TEST_F(FrontHudSceneTest, TheSoundSwitchMutesEveryButtonsClick) {
    for (int value : {0, 1, 2}) {
        set(session::key::isSoundPause, value);
        frame();
        EXPECT_FLOAT_EQ(frontend::ui::clickVolume(node("HUD/PlayMenu/PauseButton")), value == 1 ? 0.0f : 1.0f);
    }
}

}  // namespace
}  // namespace fronttest

namespace fronttest {
namespace {

TEST_F(FrontHudSceneTest, TheFirstRunGuideHintsOnceAheadOfTheFirstObstacle) {
    launch();
    ASSERT_TRUE(runUntil([&] { return shown("HUD/PlayMenu/Guide"); }, 20.0)) << "no hint on a first run";
    const std::string hint = text("HUD/PlayMenu/Guide/Text");
    EXPECT_FALSE(hint.empty());
    auto* guide = node("HUD")->getComponent<game::FirstRunGuide>();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(key(game::FirstRunGuide::kHintKeys[guide->showing()]), 1);  // remembered at once
    runFor(game::FirstRunGuide::kShowSeconds + 0.1);
    EXPECT_FALSE(shown("HUD/PlayMenu/Guide"));
    EXPECT_EQ(key(game::FirstRunGuide::kDoneKey), 0);

    // Once every hint has been shown, the guide stays quiet.
    for (const char* k : game::FirstRunGuide::kHintKeys) set(k, 1);
    load("GameScene");
    launch();
    EXPECT_FALSE(runUntil([&] { return shown("HUD/PlayMenu/Guide"); }, 12.0));
}

// The hint shows the gesture and the key for its answer; for a person at a window the first one
// slows the game until it is answered, once per installation. Headless (as every other test
// here runs) the game never slows.
TEST_F(FrontHudSceneTest, TheFirstHintShowsTheGestureAndTheKeyAndWaitsForAPersonsAnswer) {
    struct Allow {
        Allow() { game::FirstRunGuide::waitingAllowed = true; }
        ~Allow() { game::FirstRunGuide::waitingAllowed = false; }
    };
    auto* guide = node("HUD")->getComponent<game::FirstRunGuide>();
    for (bool person : {false, true}) {
        SCOPED_TRACE(person ? "a person at a window" : "headless");
        std::optional<Allow> allow;
        if (person) allow.emplace();
        load("GameScene");
        guide = node("HUD")->getComponent<game::FirstRunGuide>();
        launch();
        float slowest = 1;
        ASSERT_TRUE(runUntil(
            [&] {
                slowest = std::min(slowest, platform::Time::timeScale());
                return guide->showing() >= 0;
            },
            20.0));
        const int hint = guide->showing();
        // The arrow (both ways for a dodge) and the key with its arrow glyph.
        const bool dodge = hint == game::FirstRunGuide::Dodge;
        const char* arrow = hint == game::FirstRunGuide::Slide ? "arrow_down" : "arrow_up";
        EXPECT_EQ(shown(std::string("HUD/PlayMenu/Guide/Gesture/") + arrow), !dodge);
        EXPECT_EQ(shown("HUD/PlayMenu/Guide/Gesture/arrow_left"), dodge);
        EXPECT_TRUE(shown("HUD/PlayMenu/Guide/Gesture/Hand"));
        EXPECT_EQ(text("HUD/PlayMenu/Guide/Keys/Key1/Glyph"), dodge                                ? "\u2190"
                                                              : hint == game::FirstRunGuide::Slide ? "\u2193"
                                                                                                   : "\u2191");
        EXPECT_EQ(shown("HUD/PlayMenu/Guide/Keys/Key2"), dodge);
        // The hand moves.
        const auto handAt = [&] {
            return node("HUD/PlayMenu/Guide/Gesture/Hand")->getComponent<platform::UiRect>()->offsetMin();
        };
        const platform::Vector2 before = handAt();
        frame(10);
        EXPECT_NE(handAt().x + handAt().y, before.x + before.y);
        frame(30);
        EXPECT_EQ(guide->waiting(), person);
        EXPECT_NEAR(platform::Time::timeScale(), person ? game::FirstRunGuide::kWaitingScale : 1.0f, 1e-4);
        EXPECT_EQ(slowest, 1.0f);  // nothing slowed before the hint
        if (!person) continue;
        press(hint == game::FirstRunGuide::Slide ? Key::Down : dodge ? Key::Left : Key::Up);
        frame(2);
        EXPECT_FALSE(guide->waiting());
        EXPECT_EQ(platform::Time::timeScale(), 1.0f);
        EXPECT_EQ(key(game::FirstRunGuide::kWaitedKey), 1);
        // Later hints, and the next run's, never slow the game again.
        for (const char* k : game::FirstRunGuide::kHintKeys) set(k, 0);
        load("GameScene");
        guide = node("HUD")->getComponent<game::FirstRunGuide>();
        launch();
        ASSERT_TRUE(runUntil([&] { return guide->showing() >= 0; }, 20.0));
        frame(30);
        EXPECT_FALSE(guide->waiting());
        EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    }
}

// A runner left alone meets the first obstacle or pit in its lane; the hint for it came early
// enough to react, on straights and on curves alike.
TEST_F(FrontHudSceneTest, AHintComesAtLeastASecondBeforeWhatItIsAbout) {
    for (uint64_t seed : {3, 7, 11, 19, 23}) {
        engine.random().setSeed(seed);
        load("GameScene");
        launch();
        double hintAt = -1;
        int hint = -1;
        for (int f = 0; f < 60 * 40 && !session()->isEnergyZero(); ++f) {
            frame();
            auto* guide = node("HUD")->getComponent<game::FirstRunGuide>();
            if (hintAt < 0 && guide->showing() >= 0) hintAt = platform::Time::time(), hint = guide->showing();
        }
        ASSERT_TRUE(session()->isEnergyZero()) << "seed " << seed << ": the runner was never stopped";
        ASSERT_GE(hintAt, 0) << "seed " << seed << ": no hint before the first stop";
        EXPECT_GE(platform::Time::time() - hintAt, 1.0) << "seed " << seed << ": hint " << hint << " came late";
        for (const char* k : game::FirstRunGuide::kHintKeys) set(k, 0);
    }
}

// Every hint, on every frame it shows, sits below the runner's feet on the screen, so it never
// hides the obstacle or the pit it is about: all of the road ahead lies above the feet.
TEST_F(FrontHudSceneTest, TheGuidesHintsNeverCoverTheRoadAhead) {
    game::AutoPlayer bot;
    engine.setInputSource(&bot);
    launch();
    platform::Node* camera = engine.find("Main Camera");
    auto* lens = camera->getComponent<platform::Camera>();
    auto* panel = node("HUD/PlayMenu/Guide")->getComponent<platform::UiRect>();
    auto* guide = node("HUD")->getComponent<game::FirstRunGuide>();
    ASSERT_TRUE(lens && panel && guide);
    const float halfHeight = engine.input().screenHeight * 0.5f;
    const float lensScale = 1.0f / std::tan(lens->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
    std::set<int> hintsSeen;
    for (int f = 0; f < 60 * 60 && hintsSeen.size() < 4 && !session()->isEnergyZero(); ++f) {
        frame();
        if (!shown("HUD/PlayMenu/Guide")) continue;
        hintsSeen.insert(guide->showing());
        const platform::Vector3 feet = engine.find("Player")->position() - platform::Vector3(0, 0.6f, 0);
        const platform::Vector3 local = camera->rotation().inverse() * (feet - camera->position());
        const float feetY = halfHeight + local.y / local.z * lensScale * halfHeight;
        float top = -1e9f;
        for (const auto& c : panel->worldCorners()) top = std::max(top, c.y);
        ASSERT_LT(top, feetY) << "hint " << guide->showing() << " covers the road ahead at " << platform::Time::time();
    }
    EXPECT_GE(hintsSeen.size(), 3u);
    engine.setInputSource(&hands);
}

}  // namespace
}  // namespace fronttest
