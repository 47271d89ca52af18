// The menu scene: first start, the results after a run with the best distance and its badge,
// the store's way back, the start button's resets, the switches, purchases and the language.
#include "FrontSceneFixture.h"
#include "common/ScopedEnv.h"
#include "frontend/Language.h"
#include "frontend/StoreScripts.h"
#include "platform/audio/AudioSource.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"
#include "session/StatusKeys.h"

namespace fronttest {
namespace {

using frontend::ClientCalls;

// Drives the menu scene headless, from outside only. A test writes the store keys that describe a
// situation, calls load to build the scene and run its first frame, then clicks node paths or
// presses keys and checks which nodes show, what the store holds and which client calls were
// logged. Keys have to be set before load, because the scene picks its opening menu and labels
// from them as it starts. The engine and its store last for a whole test, so a second load sees
// what the first one left behind.
class FrontMenuSceneTest : public FrontSceneFixture {};

TEST_F(FrontMenuSceneTest, AFirstStartOpensTheMainMenuWithSoundAndMusicOn) {
    load("MenuScene");
    EXPECT_TRUE(shown("UI Root/MainMenu"));
    EXPECT_FALSE(shown("UI Root/OverMenu"));
    EXPECT_FALSE(shown("UI Root/StoreMenu"));
    EXPECT_FALSE(shown("UI Root/Settings"));
    EXPECT_EQ(text("UI Root/TopBar/Balance/Count"), "0");
    ASSERT_TRUE(click("UI Root/TopBar/SettingsButton"));
    EXPECT_TRUE(shown("UI Root/Settings"));
    // The switch mirrors the pause key, so off here means that the sound plays.
    EXPECT_FALSE(frontend::ui::toggle(node("UI Root/Settings/Board/SoundSwitch")));
    EXPECT_FALSE(frontend::ui::toggle(node("UI Root/Settings/Board/MusicSwitch")));
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(key(session::key::isMainToStore, -1), 0);
    EXPECT_EQ(ClientCalls::count("HideBannerAds"), 1);
    EXPECT_EQ(ClientCalls::count("ShowInterAds"), 0);
    // The main menu fades in from 0.3 over half a second.
    load("MenuScene");
    // load has already run one frame of the fade, so the check leaves room above 0.3 instead of
    // expecting it exactly.
    EXPECT_LT(frontend::ui::panelAlpha(node("UI Root/MainMenu")), 0.5f);
    // 36 frames, a little more than the fade's 30, so rounding cannot leave the alpha just short
    // of 1.
    runFor(0.6);
    EXPECT_FLOAT_EQ(frontend::ui::panelAlpha(node("UI Root/MainMenu")), 1.0f);
}

TEST_F(FrontMenuSceneTest, TheResultsShowOnceWithTheBestDistanceAndTheBadgeForARecord) {
    // A record has to beat the stored best: 500 after 500 earns no badge, 501 does, and neither
    // does 0 after 0. A lower score leaves the best alone, so 30 after 900 still shows and stores
    // 900.
    const struct {
        int score, best;
        const char* shownBest;
        bool badge;
        int stored;
    } cases[] = {{500, 500, "500", false, 500},
                 {501, 500, "501", true, 501},
                 {20, 0, "20", true, 20},
                 {0, 0, "0", false, 0},
                 {30, 900, "900", false, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << " after " << c.best);
        // The log gathers calls across loads; without clearing it, the counts of one below would
        // fail from the second case on.
        ClientCalls::clearMade();
        set(session::key::isOverGame, 1);
        set(session::key::levelScore, c.score);
        set(session::key::levelCurrency, 7);
        set(session::key::longestRun, c.best);
        load("MenuScene");
        EXPECT_TRUE(shown("UI Root/OverMenu"));
        EXPECT_FALSE(shown("UI Root/MainMenu"));
        // Showing the results uses up the flag, which is why each case sets it again and the load
        // after the loop gets the main menu.
        EXPECT_EQ(key(session::key::isOverGame), 0);
        EXPECT_EQ(text("UI Root/OverMenu/ScoreBoard/Distance"), std::to_string(c.score));
        EXPECT_EQ(text("UI Root/OverMenu/ScoreBoard/Diamonds"), "7");
        EXPECT_EQ(text("UI Root/OverMenu/ScoreBoard/Best"), c.shownBest);
        EXPECT_EQ(shown("UI Root/OverMenu/ScoreBoard/NewRecord"), c.badge);
        EXPECT_EQ(key(session::key::longestRun), c.stored);
        EXPECT_EQ(ClientCalls::count("ShowInterAds"), 1);
        EXPECT_EQ(ClientCalls::count("SetVaild"), 1);
        // The report is the last call made and carries the best distance, not this run's score: 30
        // after 900 reports 900.
        EXPECT_EQ(ClientCalls::made().back(), std::string("ReportLeaderboard:1:") + c.shownBest);
        // The badge's ornament comes once its punch has settled.
        runFor(1.2);
        EXPECT_EQ(shown("UI Root/OverMenu/ScoreBoard/NewRecordBG"), c.badge);
    }
    // Opened again later: the main menu.
    load("MenuScene");
    EXPECT_TRUE(shown("UI Root/MainMenu"));
}

TEST_F(FrontMenuSceneTest, TheStoreGoesBackToTheMenuItWasOpenedFrom) {
    set(session::key::isOverGame, 1);
    set(session::key::levelScore, 321);
    load("MenuScene");
    ASSERT_TRUE(click("UI Root/OverMenu/StoreButton"));
    EXPECT_TRUE(shown("UI Root/StoreMenu"));
    EXPECT_TRUE(shown("UI Root/StoreMenu/StoreBoard/FreeButton"));
    // This key remembers which menu opened the store; the back button reads the way home from it
    // and clears it.
    EXPECT_EQ(key(session::key::isOverToStore), 1);
    set(session::key::levelScore, 0);  // the labels keep what they showed at their start
    ASSERT_TRUE(click("UI Root/StoreMenu/BackButton"));
    EXPECT_TRUE(shown("UI Root/OverMenu"));
    EXPECT_EQ(key(session::key::isOverToStore), 0);
    // Still 321 although the key now holds 0: going back shows the same menu again without reading
    // the score anew.
    EXPECT_EQ(text("UI Root/OverMenu/ScoreBoard/Distance"), "321");

    ASSERT_TRUE(click("UI Root/OverMenu/HomeButton"));
    EXPECT_TRUE(shown("UI Root/MainMenu"));
    ASSERT_TRUE(click("UI Root/MainMenu/StoreButton"));
    // The same round trip from the main menu uses its own key, so the two ways back cannot be
    // confused.
    EXPECT_EQ(key(session::key::isMainToStore), 1);
    ASSERT_TRUE(click("UI Root/StoreMenu/BackButton"));
    EXPECT_TRUE(shown("UI Root/MainMenu"));
    EXPECT_EQ(key(session::key::isMainToStore), 0);
}

TEST_F(FrontMenuSceneTest, StartResetsTheRunsKeysAndLoadsTheLoadingScene) {
    set(session::key::levelScore, 900);
    set(session::key::levelCurrency, 12);
    set(session::key::SaveCount, 3);
    set(session::key::DiamondCount, 77);
    load("MenuScene");
    ASSERT_TRUE(click("UI Root/MainMenu/StartButton"));
    // The click's two frames, press and release, are enough for the switch of scenes to have
    // happened.
    EXPECT_EQ(scene(), "LoadScene");
    EXPECT_EQ(key(session::key::levelScore, -1), 0);
    EXPECT_EQ(key(session::key::levelCurrency, -1), 0);
    EXPECT_EQ(key(session::key::SaveCount, -1), 0);
    // The diamond balance belongs to the player, not to the run, so it survives the reset.
    EXPECT_EQ(key(session::key::DiamondCount), 77);
}

TEST_F(FrontMenuSceneTest, TheSwitchesFlipTheirKeysOnEveryClick) {
    // Only 1 counts as paused. A stray 2 reads as not paused and so flips to 1, not to 0.
    const struct { int before, after; } cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        for (const char* name : {"Sound", "Music"}) {
            // This local hides the fixture's key method, hence the explicit this-> further down.
            const char* key = std::string(name) == "Sound" ? "isSoundPause" : "isMusicPause";
            set(key, c.before);
            load("MenuScene");
            const std::string sw = std::string("UI Root/Settings/Board/") + name + "Switch";
            EXPECT_EQ(frontend::ui::toggle(node(sw)), c.before == 1) << name;
            // Clicks go through hit-testing, so the panel must be open before a switch on it can
            // be pressed.
            ASSERT_TRUE(click("UI Root/TopBar/SettingsButton"));
            ASSERT_TRUE(click(sw));
            EXPECT_EQ(this->key(key), c.after) << name << " from " << c.before;
        }
    }
    // Music off mutes the menu music from the next frame.
    set(session::key::isMusicPause, 1);
    frame();
    EXPECT_TRUE(node("MenuMusic")->getComponent<platform::AudioSource>()->mute());
}

TEST_F(FrontMenuSceneTest, ATestPurchaseCreditsThePackOfTheButtonPressedLast) {
    // Has to be alive before the clicks, since the log lines checked at the end are written during
    // them.
    platform::CaptureLogSink log;
    set(session::key::DiamondCount, 120);
    load("MenuScene");
    ASSERT_TRUE(click("UI Root/MainMenu/StoreButton"));
    ASSERT_TRUE(click("UI Root/StoreMenu/StoreBoard/Pack2"));
    EXPECT_TRUE(shown("UI Root/TestPurchase"));
    EXPECT_NE(text("UI Root/TestPurchase/Board/Message").find("5,000"), std::string::npos);
    ASSERT_TRUE(click("UI Root/TestPurchase/Board/CancelButton"));
    EXPECT_EQ(key(session::key::DiamondCount), 120);
    EXPECT_EQ(key(session::key::productType), 2);  // chosen, not paid
    // Choosing another pack replaces the 2 left by the cancelled purchase, so confirming credits
    // 15000 on top of 120.
    ASSERT_TRUE(click("UI Root/StoreMenu/StoreBoard/Pack3"));
    ASSERT_TRUE(click("UI Root/TestPurchase/Board/ConfirmButton"));
    EXPECT_EQ(key(session::key::DiamondCount), 15120);
    // Paying clears the choice, whereas cancelling kept it.
    EXPECT_EQ(key(session::key::productType, -1), 0);
    EXPECT_EQ(key(session::key::BuySuccess), 1);
    frame();
    EXPECT_EQ(text("UI Root/TopBar/Balance/Count"), "15120");
    EXPECT_TRUE(log.contains("Buy Product Id : diamonds_15000"));
    EXPECT_TRUE(log.contains("Test purchase of diamonds_15000 confirmed"));
    // The receiver outlives the scene.
    load("MenuScene");
    EXPECT_NE(frontend::StoreKitManager::find(engine), nullptr);
    // Two loads of the scene leave one persistent child: the second load does not add another
    // receiver.
    EXPECT_EQ(engine.scenes().persistentRoot()->childCount(), 1u);
}

// The arrows and Enter stay on a dialog on show: the menu behind its backdrop is out of reach
// (Up from the settings' close button used to land on PLAY behind it, and Enter started a run).
TEST_F(FrontMenuSceneTest, TheKeysStayOnTheDialogOnShow) {
    // Each row lists the buttons to click in turn to open the dialog, then the path prefix every
    // focused node must have.
    const struct {
        std::vector<const char*> open;
        const char* dialog;
    } cases[] = {{{"UI Root/TopBar/SettingsButton"}, "UI Root/Settings/"},
                 {{"UI Root/MainMenu/StoreButton", "UI Root/StoreMenu/StoreBoard/Pack2"}, "UI Root/TestPurchase/"}};
    auto& ui = engine.system<platform::UiSystem>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        load("MenuScene");
        for (const char* button : c.open) ASSERT_TRUE(click(button));
        // Three presses up and three down push against the dialog's edges, where the focus would
        // otherwise escape to the menu.
        for (platform::Key k : {platform::Key::Up, platform::Key::Up, platform::Key::Up, platform::Key::Left,
                                platform::Key::Down, platform::Key::Down, platform::Key::Down, platform::Key::Right}) {
            press(k);
            ASSERT_NE(ui.focused(), nullptr);
            EXPECT_TRUE(ui.focused()->node()->path().starts_with(c.dialog)) << ui.focused()->node()->path();
        }
        // Whichever button has the focus by now, Enter must not reach PLAY, which would leave this
        // scene.
        press(platform::Key::Return);
        EXPECT_EQ(scene(), "MenuScene");
    }
}

// Enter on a pack, Enter to confirm: the focus is back on that pack, so a third Enter cannot
// start a purchase of another one (it landed on the first pack).
TEST_F(FrontMenuSceneTest, TheFocusGoesBackToTheButtonThatOpenedADialog) {
    using platform::Key;
    set(session::key::DiamondCount, 0);
    load("MenuScene");
    auto& ui = engine.system<platform::UiSystem>();
    // Gives a readable name when nothing has the focus, so a failed comparison prints it instead
    // of dereferencing null.
    auto focus = [&] { return ui.focused() ? ui.focused()->node()->path() : std::string("none"); };
    ASSERT_TRUE(click("UI Root/MainMenu/StoreButton"));
    frame();
    EXPECT_EQ(focus(), "UI Root/StoreMenu/StoreBoard/Pack1");
    press(Key::Down);
    EXPECT_EQ(focus(), "UI Root/StoreMenu/StoreBoard/Pack2");
    press(Key::Return);
    frame();
    EXPECT_EQ(focus(), "UI Root/TestPurchase/Board/ConfirmButton");
    press(Key::Return);
    frame();
    EXPECT_EQ(key(session::key::DiamondCount), 5000);
    // Pack2 rather than Pack1, the store's default focus, shows that the focus was restored and
    // not just set afresh.
    EXPECT_EQ(focus(), "UI Root/StoreMenu/StoreBoard/Pack2");
    press(Key::Return);
    frame();
    // The third Enter opens the dialog for 5,000 again, the pack bought before.
    EXPECT_NE(text("UI Root/TestPurchase/Board/Message").find("5,000"), std::string::npos);
    // Escape cancels it: on that pack again.
    press(Key::Escape);
    frame();
    EXPECT_FALSE(shown("UI Root/TestPurchase"));
    EXPECT_EQ(focus(), "UI Root/StoreMenu/StoreBoard/Pack2");
    EXPECT_EQ(key(session::key::DiamondCount), 5000);
}

// With touch only there are no keys: no panel puts a focus (and its ring) on a button.
TEST_F(FrontMenuSceneTest, TouchOnlyFocusesNothing) {
    // Set before the load, so that the first panel already opens without a focus.
    engine.input().touchOnly = true;
    load("MenuScene");
    frame();
    auto& ui = engine.system<platform::UiSystem>();
    EXPECT_EQ(ui.focused(), nullptr);
    ASSERT_TRUE(click("UI Root/MainMenu/StoreButton"));
    frame();
    // The store is checked as well because with keys it would focus its first pack on opening.
    EXPECT_EQ(ui.focused(), nullptr);
    engine.input().touchOnly = false;
}

TEST_F(FrontMenuSceneTest, TheLanguageFollowsTheDeviceUntilTheSettingsSwitchIt) {
    // Any Chinese locale gives Simplified Chinese, zh_TW included; C and languages without a
    // translation, such as German, fall back to English.
    const struct {
        const char* locale;
        const char* language;
        const char* play;
    } cases[] = {{"zh_CN.UTF-8", "zh-Hans", "开始"},
                 {"zh_TW.UTF-8", "zh-Hans", "开始"},
                 {"en_GB.UTF-8", "en", "PLAY"},
                 {"C", "en", "PLAY"},
                 {"de_DE.UTF-8", "en", "PLAY"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        platform::Engine fresh;  // a first start: nothing stored
        fresh.setInputSource(&hands);
        fresh.input().screenWidth = 540;
        fresh.input().screenHeight = 960;
        game::registerScenes(fresh);
        // In place before the scene loads, as the language is taken from the locale then; the
        // scope's end restores the variable for the next case.
        test_support::ScopedEnv lc("LC_ALL", c.locale);
        ASSERT_TRUE(fresh.scenes().loadSceneNow("MenuScene"));
        fresh.runFrame(kFrame);
        EXPECT_EQ(fresh.system<platform::UiSystem>().localization().language(), c.language);
        EXPECT_EQ(fresh.store().getString(frontend::kLanguageKey), "");  // follows the device until chosen
        // Looks in the fresh engine directly, since the fixture's text helper searches the
        // fixture's own.
        EXPECT_EQ(frontend::ui::text(fresh.find("UI Root/MainMenu/StartButton/Label")), c.play);
    }
    // The static Store calls below act on the current engine, which must be the fixture's again
    // after the loop's own engines.
    engine.makeCurrent();
    // A stored choice outranks the device, so the rest of the test does not depend on the locale
    // of the machine it runs on.
    platform::Store::setString(frontend::kLanguageKey, "en");
    load("MenuScene");
    EXPECT_EQ(text("UI Root/MainMenu/StartButton/Label"), "PLAY");
    ASSERT_TRUE(click("UI Root/TopBar/SettingsButton"));
    ASSERT_TRUE(click("UI Root/Settings/Board/LanguageButton"));
    EXPECT_EQ(text("UI Root/MainMenu/StartButton/Label"), "开始");  // at once, behind the settings
    EXPECT_EQ(text("UI Root/Settings/Board/LanguageButton/Label"), "语言：中文");
    EXPECT_EQ(platform::Store::getString(frontend::kLanguageKey), "zh-Hans");
    load("MenuScene");  // remembered
    EXPECT_EQ(text("UI Root/MainMenu/StartButton/Label"), "开始");
}

}  // namespace
}  // namespace fronttest
