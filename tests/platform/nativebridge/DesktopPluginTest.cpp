/*
 * Drives DesktopPlugin through the same by-name calls the game makes on the Java plug-in and
 * checks its results, ads and leaderboard. SetUp obtains the plug-in object and registers a proxy,
 * after which callbacks arrive in Answers as lines of text. Ad time passes only when the engine
 * runs frames, so the tests move it on with seconds(). Ad requests carry two callback ids: the
 * first is answered when the ad starts, the second when it is over or refused.
 */
#include "platform/nativebridge/DesktopPlugin.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"

namespace {

using platform::JavaArg;
using platform::JavaArgs;
using platform::JavaReturn;

// Notes each callback as "method id text", such as "onCallback 2 {"Status":true}". It reads two
// arguments without a check, so it suits only callbacks that carry a number and then a text.
struct Answers : platform::JavaProxyHandler {
    void invoke(std::string_view method, const JavaArgs& args) override {
        got.push_back(std::string(method) + " " + std::to_string(args[0].integer()) + " " + args[1].text());
    }
    std::vector<std::string> got;
};

class DesktopPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        engine.makeCurrent();
        platform::DesktopPluginSettings settings;
        // Short, fixed lengths keep the frame counts small and let the tests stop just before and
        // just after an ad's end.
        settings.videoSeconds = 3;
        settings.interstitialSeconds = 1;
        plugin = platform::DesktopPlugin::create(&engine, settings);
        auto cls = plugin->findClass("com.velmo.NativePluginBase");
        ins = plugin->callStatic(cls, "ins", {}, JavaReturn::Object("com.velmo.NativePluginBase")).object();
        proxy = plugin->newProxy("com.velmo.NativeDelegate", answers);
        // The object is passed with its interface name, which is part of how the Java method is
        // matched. From here on answers go to the handler.
        call("setCallback", {JavaArg(platform::JavaObjectArg{proxy, "com.velmo.NativeDelegate"})});
    }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }
    platform::JavaResult call(const char* method, JavaArgs args, JavaReturn ret = JavaReturn::Void()) {
        return plugin->call(ins, method, args, ret);
    }
    void seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame, so a product just under a whole number
        // does not lose one: 2.5 s gives 25 frames and 1.2 s gives 12.
        for (int i = 0; i < static_cast<int>(s * 10 + 0.5); ++i) engine.runFrame(0.1);
    }

    // Declared before the plug-in, which holds a pointer to it, so the engine is destroyed after
    // the fixture's reference to the plug-in is gone.
    platform::Engine engine;
    std::shared_ptr<platform::DesktopPlugin> plugin;
    platform::JavaObjectPtr ins, proxy;
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(DesktopPluginTest, AnswersLikeThePluginDoes) {
    EXPECT_EQ(call("getChannelName", {}, JavaReturn::String()).text(), "desktop");
    EXPECT_FALSE(call("getDeviceID", {}, JavaReturn::String()).text().empty());
    EXPECT_EQ(call("getDeviceInfo", {}, JavaReturn::String()).text().front(), '{');
    call("init", {JavaArg(int32_t{1})});
    // The answer is there without a frame having run, and it carries the id that was passed to
    // init.
    ASSERT_EQ(answers->got.size(), 1u);
    EXPECT_TRUE(answers->got[0].starts_with("onCallback 1 {\"Config\":{\"TypeName\":\"desktop\""));
    // Wrong argument types or an unknown method fail as a Java call would.
    platform::CaptureLogSink log;
    EXPECT_FALSE(call("showBannerAds", {JavaArg(int32_t{1})}).ok);
    // The method exists, but asking for an int where it returns text has to fail too.
    EXPECT_FALSE(call("getChannelName", {}, JavaReturn::Int()).ok);
    EXPECT_FALSE(call("fly", {}).ok);
    EXPECT_EQ(log.count(platform::LogLevel::Error), 3u);
}

TEST_F(DesktopPluginTest, RewardedVideoCannotBeCutShortAndRewardsWhenDone) {
    call("showVideoAds", {JavaArg("default"), JavaArg(int32_t{1}), JavaArg(int32_t{2})});
    EXPECT_TRUE(plugin->videoShowing());
    // The fallback is true, so a call that failed outright could not pass for "not ready".
    EXPECT_FALSE(call("isVideoAdsReady", {JavaArg("")}, JavaReturn::Boolean()).boolean(true));
    EXPECT_EQ(answers->got, (std::vector<std::string>{"onCallback 1 {\"Status\":true}"}));
    // A second request while one plays earns nothing.
    call("showVideoAds", {JavaArg("default"), JavaArg(int32_t{3}), JavaArg(int32_t{4})});
    EXPECT_EQ(answers->got.back(), "onCallback 4 {\"Status\":false}");
    // Pausing the game (time scale 0) does not stop the video; there is no way to skip it.
    engine.time().timeScale = 0;
    // 25 frames of 0.1 s leave the 3 s video half a second short of its end; the ten frames after
    // that carry it past.
    seconds(2.5);
    EXPECT_TRUE(plugin->videoShowing());
    // One answer came from the first request and two have followed since; id 2 is still waiting
    // for the video to finish.
    EXPECT_EQ(answers->got.size(), 3u);
    seconds(1);
    EXPECT_FALSE(plugin->videoShowing());
    EXPECT_EQ(answers->got.back(), "onCallback 2 {\"Status\":true}");
}

TEST_F(DesktopPluginTest, TheMusicDucksWhileAVideoOrAnInterstitialShows) {
    auto& mixer = engine.system<platform::AudioMixer>();
    call("showVideoAds", {JavaArg("default"), JavaArg(int32_t{1}), JavaArg(int32_t{2})});
    EXPECT_TRUE(mixer.ducked());  // at once, not a frame later
    seconds(2.5);
    EXPECT_TRUE(mixer.ducked());
    seconds(1);
    // Asserted first, because the mixer check below means something only once the video is really
    // over.
    ASSERT_FALSE(plugin->videoShowing());
    EXPECT_FALSE(mixer.ducked());
    call("showBannerAds", {JavaArg("")});  // a banner leaves the music alone
    seconds(0.5);
    EXPECT_FALSE(mixer.ducked());
    call("showInterAds", {JavaArg("default"), JavaArg(int32_t{5}), JavaArg(int32_t{6})});
    EXPECT_TRUE(mixer.ducked());
    // Twelve frames, 1.2 s in all, outlast the 1 s interstitial.
    seconds(1.2);
    EXPECT_FALSE(mixer.ducked());
}

TEST_F(DesktopPluginTest, InterstitialShowsBrieflyAndBannerIsAStrip) {
    call("showInterAds", {JavaArg("default"), JavaArg(int32_t{5}), JavaArg(int32_t{6})});
    EXPECT_TRUE(plugin->interstitialShowing());
    seconds(1.2);
    EXPECT_FALSE(plugin->interstitialShowing());
    // The closing answer uses the second id, 6, and comes only when the interstitial has gone.
    EXPECT_EQ(answers->got.back(), "onCallback 6 {\"Status\":true}");
    call("showBannerAds", {JavaArg("")});
    EXPECT_TRUE(plugin->bannerShown());
    call("hideBannerAds", {});
    EXPECT_FALSE(plugin->bannerShown());
}

// A pause and the results close together used to bring two or three interstitials in ten
// seconds; one inside the gap shows nothing and finishes at once.
TEST_F(DesktopPluginTest, InterstitialsComeAtMostOnceInThirtySeconds) {
    call("showInterAds", {JavaArg("default"), JavaArg(int32_t{1}), JavaArg(int32_t{2})});
    EXPECT_TRUE(plugin->interstitialShowing());
    seconds(1.2);
    call("showInterAds", {JavaArg("default"), JavaArg(int32_t{3}), JavaArg(int32_t{4})});
    EXPECT_FALSE(plugin->interstitialShowing());
    EXPECT_EQ(answers->got.back(), "onCallback 4 {\"Status\":false}");
    // This brings the clock to 28.2 s after the first interstitial, still inside the gap.
    seconds(27);
    call("showInterAds", {JavaArg("default"), JavaArg(int32_t{5}), JavaArg(int32_t{6})});
    EXPECT_FALSE(plugin->interstitialShowing());
    seconds(2);  // 30.2 s after the first
    call("showInterAds", {JavaArg("default"), JavaArg(int32_t{7}), JavaArg(int32_t{8})});
    // The gap counts from the start of the last one shown: its end was only about 29.2 s ago. The
    // requests refused at 1.2 s and 28.2 s did not start it again.
    EXPECT_TRUE(plugin->interstitialShowing());
}

TEST_F(DesktopPluginTest, LeaderboardKeepsTenBestDistinctScores) {
    platform::CaptureLogSink log;
    for (const char* s : {"120", "80", "120", "-5", "abc", "", "99999999999999999999", "7"})
        call("reportLeaderboard", {JavaArg("1"), JavaArg(s)});
    // The repeated 120 is kept once and without a warning. The four warnings come from the
    // negative number, the letters, the empty text and the twenty nines, which do not fit in 64
    // bits.
    EXPECT_EQ(platform::DesktopPlugin::best("1"), (std::vector<int64_t>{120, 80, 7}));
    EXPECT_EQ(log.count(platform::LogLevel::Warning), 4u);
    // Twelve distinct scores from 10 to 120 go in lowest first; 10 and 20 fall off the end, which
    // leaves 30 as the last.
    for (int i = 1; i <= 12; ++i) call("reportLeaderboard", {JavaArg("2"), JavaArg(std::to_string(i * 10))});
    const auto best = platform::DesktopPlugin::best("2");
    ASSERT_EQ(best.size(), 10u);
    EXPECT_EQ(best.front(), 120);
    EXPECT_EQ(best.back(), 30);
    EXPECT_EQ(platform::Store::getString("DesktopLeaderboard.2"), "120,110,100,90,80,70,60,50,40,30");
    // A damaged stored list reads as the numbers that survive.
    platform::Store::setString("DesktopLeaderboard.3", "5,x,9,,3");
    // The "x" and the empty entry are skipped, and the rest are sorted even though they were
    // stored out of order.
    EXPECT_EQ(platform::DesktopPlugin::best("3"), (std::vector<int64_t>{9, 5, 3}));
}

TEST_F(DesktopPluginTest, AProxyLetGoHearsNothingMore) {
    // The plug-in must not keep the proxy alive by itself. The handler still lives in the fixture,
    // so a late call would be seen in its list.
    proxy.reset();
    call("init", {JavaArg(int32_t{1})});
    EXPECT_TRUE(answers->got.empty());
}

}  // namespace
