/*
 * Checks the panels that UiAdPresenter draws for DesktopPlugin: video, interstitial, banner and
 * leaderboard. Each test asks the plug-in for something by method name, lets the engine run frames
 * where time or drawing matters, and then looks up nodes by path under the presenter's overlay.
 * Panels are hidden by making their nodes inactive, so a hidden part can still be found. The
 * drawing test reads the UI draw list itself, since node states do not show what covers what.
 */
#include "platform/nativebridge/UiAdPresenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace {

using platform::JavaArg;
using platform::JavaReturn;

class UiAdPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        engine.makeCurrent();
        // Created without settings, so the ad lengths here are the defaults.
        plugin = platform::DesktopPlugin::create(&engine);
        presenter = std::make_shared<platform::UiAdPresenter>(engine);
        plugin->setPresenter(presenter);
        ins = plugin
                  ->callStatic(plugin->findClass("com.velmo.NativePluginBase"), "ins", {},
                               JavaReturn::Object("com.velmo.NativePluginBase"))
                  .object();
    }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }
    // A failed ASSERT leaves only this helper, so the test carries on after a failed call.
    void call(const char* method, std::vector<JavaArg> args) { ASSERT_TRUE(plugin->call(ins, method, args, {}).ok); }
    // Gives null while the presenter has no overlay, so tests can assert on a part before they use
    // it.
    platform::Node* part(const char* path) { return presenter->overlay() ? presenter->overlay()->find(path) : nullptr; }
    // Needs a path that exists and carries a Label; neither is checked.
    std::string text(const char* path) { return part(path)->getComponent<platform::Label>()->text(); }

    platform::Engine engine;
    std::shared_ptr<platform::DesktopPlugin> plugin;
    std::shared_ptr<platform::UiAdPresenter> presenter;
    platform::JavaObjectPtr ins;
};

TEST_F(UiAdPresenterTest, VideoPanelCountsDownThenGoes) {
    call("showVideoAds", {JavaArg("default"), JavaArg(int32_t{-1}), JavaArg(int32_t{-1})});
    ASSERT_TRUE(part("Video"));
    EXPECT_TRUE(part("Video")->activeSelf());
    // The first number is there before a frame has run.
    EXPECT_EQ(text("Video/Countdown"), "3");
    for (int i = 0; i < 12; ++i) engine.runFrame(0.1);
    // After 1.2 s there are 1.8 s left, shown as 2, so the countdown rounds up. Twenty more frames
    // make 3.2 s and the panel is gone.
    EXPECT_EQ(text("Video/Countdown"), "2");
    for (int i = 0; i < 20; ++i) engine.runFrame(0.1);
    EXPECT_FALSE(part("Video")->activeSelf());
}

TEST_F(UiAdPresenterTest, BannerAndLeaderboardSurviveSceneLoads) {
    engine.scenes().registerScene("Other", [](platform::Engine& e) { e.createNode("Other"); });
    call("showBannerAds", {JavaArg("")});
    call("reportLeaderboard", {JavaArg("1"), JavaArg("345")});
    call("showLeaderboard", {JavaArg("1")});
    // Replaces the scene while both panels are open; the overlay and its contents must not go with
    // the old one.
    engine.scenes().loadSceneNow("Other");
    engine.runFrame(0.1);
    ASSERT_TRUE(part("Banner"));
    EXPECT_TRUE(part("Banner")->activeSelf());
    EXPECT_EQ(text("Leaderboard/Board/Row1/Score"), "345");
    part("Leaderboard/Board/Close")->getComponent<platform::Button>()->click();
    // Closing only deactivates the board, and the banner stays until it is hidden by its own call.
    EXPECT_FALSE(part("Leaderboard")->activeSelf());
    call("hideBannerAds", {});
    EXPECT_FALSE(part("Banner")->activeSelf());
}

// The banner strip stays under the full-screen ads: the last quad drawn over its middle is the
// ad's backdrop, not the strip.
TEST_F(UiAdPresenterTest, FullScreenAdsCoverTheBanner) {
    // A fixed screen size is set before the first frame, so the strip's rectangle is settled when
    // its centre is taken.
    engine.input().screenWidth = 540;
    engine.input().screenHeight = 960;
    call("showBannerAds", {JavaArg("")});
    engine.runFrame(0.01);
    const platform::Vector2 at = part("Banner")->getComponent<platform::UiRect>()->screenRect().center();
    auto topColour = [&] {
        const auto& v = engine.system<platform::UiSystem>().drawList().vertices();
        std::array<uint8_t, 3> c{};
        // Each quad is four vertices, with v[q] and v[q + 2] at opposite corners. Later quads are
        // drawn on top, so the last match wins. The y test uses min and max because either corner
        // may be the upper one, and black is returned if no quad covers the point.
        for (size_t q = 0; q + 3 < v.size(); q += 4)
            if (at.x >= v[q].x && at.x <= v[q + 2].x && std::min(v[q].y, v[q + 2].y) <= at.y &&
                at.y <= std::max(v[q].y, v[q + 2].y))
                c = {v[q].r, v[q].g, v[q].b};
        return c;
    };
    // Taken before an ad opens, as the colour to compare with during and after each one.
    const auto strip = topColour();
    for (const char* ad : {"showInterAds", "showVideoAds"}) {
        SCOPED_TRACE(ad);
        call(ad, {JavaArg("default"), JavaArg(int32_t{-1}), JavaArg(int32_t{-1})});
        engine.runFrame(0.01);
        EXPECT_NE(topColour(), strip);
        // Forty frames are 4 s, longer than the 3 s video.
        for (int i = 0; i < 40; ++i) engine.runFrame(0.1);  // it ends; the strip shows again
        EXPECT_EQ(topColour(), strip);
    }
}

TEST_F(UiAdPresenterTest, TheBoardShowsRankNameAndScoreWithThePlayersBestMarked) {
    call("showLeaderboard", {JavaArg("1")});
    // With no scores the board shows its empty notice in place of rows.
    EXPECT_TRUE(part("Leaderboard/Board/Empty")->activeSelf());
    EXPECT_FALSE(part("Leaderboard/Board/Row1")->activeSelf());
    part("Leaderboard/Board/Close")->getComponent<platform::Button>()->click();
    // Reported out of order, so the rows also show that the board sorts from best to worst.
    for (const char* s : {"1200", "15000", "800"}) call("reportLeaderboard", {JavaArg("1"), JavaArg(s)});
    call("showLeaderboard", {JavaArg("1")});
    EXPECT_FALSE(part("Leaderboard/Board/Empty")->activeSelf());
    // Thousands are set apart by a comma, and 800 is too short to need one.
    const char* const scores[] = {"15,000", "1,200", "800"};
    for (int i = 0; i < 3; ++i) {
        const std::string row = "Leaderboard/Board/Row" + std::to_string(i + 1) + "/";
        EXPECT_EQ(text((row + "Rank").c_str()), std::to_string(i + 1));
        EXPECT_EQ(text((row + "Name").c_str()), "You");
        EXPECT_EQ(text((row + "Score").c_str()), scores[i]);
    }
    // Rows beyond the number of scores stay inactive.
    EXPECT_FALSE(part("Leaderboard/Board/Row4")->activeSelf());
    auto mark = [&](const char* row) { return part(row)->getComponent<platform::Sprite>()->color().a; };
    // The best row is marked by the opacity of its background sprite, which must exceed that of
    // the next row by more than 0.5.
    EXPECT_GT(mark("Leaderboard/Board/Row1"), mark("Leaderboard/Board/Row2") + 0.5f);
    // The texts follow the language.
    engine.system<platform::UiSystem>().localization().setLanguage("zh-Hans");
    // The board is already open and no frame has run since the switch, so its labels have to give
    // the new language at once.
    EXPECT_EQ(text("Leaderboard/Board/Row1/Name"), "你");
    EXPECT_EQ(text("Leaderboard/Board/Title"), "排行榜");
}

}  // namespace
