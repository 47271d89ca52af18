// The real menus and HUD lay out and draw only what changed, frame by frame, and that is always
// what a whole layout from scratch makes: the UI system's check compares both after every frame
// (rects, visibility and the draw list) through menus, a language switch, a run, the pause menu,
// a resize and a display cutout, the revive dialog and the results.
#include "FrontSceneFixture.h"

namespace fronttest {
namespace {

class UiChangesSceneTest : public FrontSceneFixture {
protected:
    // Runs frames; counts those in which the UI placed and drew nothing.
    int idleFrames(double seconds) {
        int idle = 0;
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) {
            frame();
            const auto& st = ui().stats();
            idle += st.rectsLaidOut == 0 && st.widgetsRedrawn == 0;
        }
        return idle;
    }
    platform::UiSystem& ui() { return engine.system<platform::UiSystem>(); }
};

TEST_F(UiChangesSceneTest, MenusARunItsDialogsAndTheResultsAreLaidOutAsAWholeLayoutWould) {
    ui().setDrawing(true);
    ui().setCheckLayout(true);
    ASSERT_TRUE(engine.scenes().loadSceneNow("StartScene"));
    ASSERT_TRUE(runUntil([&] { return shown("UI Root/MainMenu"); }, 2.0));
    runFor(0.6);
    ASSERT_TRUE(click("UI Root/TopBar/SettingsButton"));
    runFor(0.5);
    ASSERT_TRUE(click("UI Root/Settings/Board/LanguageButton"));
    runFor(0.3);
    const std::string other = text("UI Root/Settings/Board/Title");
    ASSERT_TRUE(click("UI Root/Settings/Board/LanguageButton"));
    runFor(0.3);
    EXPECT_NE(text("UI Root/Settings/Board/Title"), other) << "the language switched and back";
    ASSERT_TRUE(click("UI Root/Settings/Board/CloseButton"));
    runFor(0.5);
    ASSERT_TRUE(click("UI Root/MainMenu/StoreButton"));
    runFor(0.5);
    ASSERT_TRUE(click("UI Root/StoreMenu/BackButton"));
    runFor(0.5);

    ASSERT_TRUE(click("UI Root/MainMenu/StartButton"));
    ASSERT_TRUE(runUntil([&] { return scene() == "GameScene"; }, 5.0));
    launch();
    clearTrack();
    runFor(2.0);
    press(platform::Key::Escape);
    ASSERT_TRUE(shown("HUD/PauseMenu"));
    EXPECT_EQ(idleFrames(1.0), 60) << "a paused run under a still menu: nothing to place or draw again";
    ASSERT_TRUE(click("HUD/PauseMenu/Board/ResumeButton"));
    launch();

    // A window made wider, then a cutout at the top and the bottom, mid-run.
    engine.input().screenWidth = 720;
    runFor(0.5);
    ui().setSafeArea({0, 60, 0, 30});
    runFor(0.5);
    dieAndWaitForRevive();
    ASSERT_TRUE(runUntil([&] { return scene() == "MenuScene"; }, 5.5));
    frame();
    ASSERT_TRUE(shown("UI Root/OverMenu"));
    runFor(1.0);
    EXPECT_GT(ui().stats().quads, 0) << "the draw list was made";
    EXPECT_EQ(ui().layoutMismatches(), 0);
}

}  // namespace
}  // namespace fronttest
