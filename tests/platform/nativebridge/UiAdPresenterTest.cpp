#include "platform/nativebridge/UiAdPresenter.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using platform::JavaArg;
using platform::JavaReturn;

class UiAdPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        engine.makeCurrent();
        plugin = platform::DesktopPlugin::create(&engine);
        presenter = std::make_shared<platform::UiAdPresenter>(engine);
        plugin->setPresenter(presenter);
        ins = plugin
                  ->callStatic(plugin->findClass("com.velmo.NativePluginBase"), "ins", {},
                               JavaReturn::Object("com.velmo.NativePluginBase"))
                  .object();
    }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }
    void call(const char* method, std::vector<JavaArg> args) { ASSERT_TRUE(plugin->call(ins, method, args, {}).ok); }
    platform::Node* part(const char* path) { return presenter->overlay() ? presenter->overlay()->find(path) : nullptr; }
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
    EXPECT_EQ(text("Video/Countdown"), "3");
    for (int i = 0; i < 12; ++i) engine.runFrame(0.1);
    EXPECT_EQ(text("Video/Countdown"), "2");
    for (int i = 0; i < 20; ++i) engine.runFrame(0.1);
    EXPECT_FALSE(part("Video")->activeSelf());
}

TEST_F(UiAdPresenterTest, BannerAndLeaderboardSurviveSceneLoads) {
    engine.scenes().registerScene("Other", [](platform::Engine& e) { e.createNode("Other"); });
    call("showBannerAds", {JavaArg("")});
    call("reportLeaderboard", {JavaArg("1"), JavaArg("345")});
    call("showLeaderboard", {JavaArg("1")});
    engine.scenes().loadSceneNow("Other");
    engine.runFrame(0.1);
    ASSERT_TRUE(part("Banner"));
    EXPECT_TRUE(part("Banner")->activeSelf());
    EXPECT_EQ(text("Leaderboard/Scores"), "1.  345\n");
    part("Leaderboard/Close")->getComponent<platform::Button>()->click();
    EXPECT_FALSE(part("Leaderboard")->activeSelf());
    call("hideBannerAds", {});
    EXPECT_FALSE(part("Banner")->activeSelf());
}

}  // namespace
