/*
 * Checks what the ads module sends to the plug-in and what the plug-in's answers do to the game.
 * The fixture's bridge records each call as text, so a test starts the client, asks for an ad and
 * compares the recorded line, or answers a callback id and runs a frame. Ids go on from the
 * client's start, which takes id 1.
 */
#include "ClientFixture.h"
#include "platform/store/Store.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "session/StatusKeys.h"

namespace client_test {
namespace {

using GameClient::Client;
using GameClient::WorldCorners;

// The text is left, top, width and height as fractions of the screen, with the top measured
// downwards while the corners' y grows upwards. In the last case the top edge is at y 200 of 2000,
// so the second number is 1 - 200/2000 = 0.9, and the width is (400 - 100)/1000 = 0.3.
TEST_F(ClientFixture, CornerInfoWithoutACamera) {
    startClient();
    engine->input().screenWidth = 1000;
    engine->input().screenHeight = 2000;
    struct Case {
        WorldCorners rect;  // bottom-left, top-left, top-right, bottom-right, in pixels
        const char* text;
    };
    const Case cases[] = {
        {{{{0, 0, 0}, {0, 2000, 0}, {1000, 2000, 0}, {1000, 0, 0}}}, "0|0|1|1"},
        {{{{250, 500, 0}, {250, 1500, 0}, {750, 1500, 0}, {750, 500, 0}}}, "0.25|0.25|0.5|0.5"},
        {{{{100, 0, 0}, {100, 200, 0}, {400, 200, 0}, {400, 0, 0}}}, "0.1|0.9|0.3|0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Client::Ads()->GetCornerInfo(c.rect, nullptr), c.text);
}

TEST_F(ClientFixture, NativeAndFloatAdsNeedARect) {
    platform::CaptureLogSink log;
    startClient();
    bridge->calls.clear();
    Client::Ads()->ShowNative(nullptr, nullptr, "p");
    Client::Ads()->ShowFloat(nullptr, nullptr, "p");
    EXPECT_TRUE(log.containsExactly(platform::LogLevel::Error, "[AdModule]:ShowNative Rect is NULL"));
    EXPECT_TRUE(log.containsExactly(platform::LogLevel::Error, "[AdModule]:ShowFloat Rect is NULL"));
    EXPECT_TRUE(bridge->calls.empty());
    engine->input().screenWidth = 100;
    engine->input().screenHeight = 200;
    platform::Node* canvas = engine->createNode("Canvas");
    canvas->addComponent<platform::UiRect>()->fill();
    canvas->addComponent<platform::UiCanvas>();
    platform::Node* slot = canvas->createChild("AdSlot");
    auto* rect = slot->addComponent<platform::UiRect>();
    // The anchors span the middle half of the width and the upper half of the height. With zero
    // offsets the edges lie on the anchors, so the expected top is 0, not 0.5.
    rect->setAnchors({0.25f, 0.5f}, {0.75f, 1.0f});
    rect->setOffsets({0, 0}, {0, 0});
    slot->addComponent<platform::Sprite>("white");
    frames(1);  // laid out at the end of the frame
    Client::Ads()->ShowFloat(rect, nullptr, "p");
    EXPECT_EQ(bridge->calls.back(), "showFloatAds \"p\",\"0.25|0|0.5|0.5\"");
}

TEST_F(ClientFixture, VideoRewardsOnlyAConfirmedFinishAndOnlyOnce) {
    startClient();
    struct Case {
        const char* answer;
        int rewards;
    };
    const Case cases[] = {
        {R"({"Status":true})", 1},
        {R"({"Status":"TRUE"})", 1},
        {R"({"Status":false})", 0},
        {R"({"Status":1})", 0},
        {"{}", 0},
        {"not json", 0},
    };
    // The answer is sent twice on purpose: the first uses up the callback, so a repeated finish
    // must not pay again. The number 1 is not a confirmation, while the text "TRUE" is, whatever
    // its case.
    for (const auto& c : cases) {
        int rewards = 0;
        Client::Ads()->ShowVideoAds([&] { ++rewards; });
        // The counter holds the id given out last, which is the finish callback's; read it before
        // anything else registers a callback.
        const int finish = Client::Native()->nativeDelegate()->cbID;
        bridge->answer(finish, c.answer);
        bridge->answer(finish, c.answer);
        frames(1);
        EXPECT_EQ(rewards, c.rewards) << c.answer;
    }
    // A confirmed finish with no reward callback must pass quietly. This call is the seventh after
    // the six cases.
    Client::Ads()->ShowVideoAds();
    bridge->answer(Client::Native()->nativeDelegate()->cbID, R"({"Status":true})");
    frames(1);
    EXPECT_EQ(bridge->count("showVideoAds \"default\""), 7u);
}

TEST_F(ClientFixture, PausingTwiceRequestsTwoInterstitialsEachWithABanner) {
    startClient();
    bridge->calls.clear();
    for (int i = 0; i < 2; ++i) {
        Client::Ads()->ShowInterAds();
        Client::Ads()->ShowBannerAds("");
    }
    // Ids are not reused although the first ad was never answered: 2 and 3 go to the first, 4 and
    // 5 to the second.
    const std::vector<std::string> expected = {"showInterAds \"default\",2,3", "showBannerAds \"\"",
                                               "showInterAds \"default\",4,5", "showBannerAds \"\""};
    EXPECT_EQ(bridge->calls, expected);
}

TEST_F(ClientFixture, VideoRewardAddsAHundredDiamondsHeldAtTheLargestBalance) {
    startClient();
    // The sum stops at the largest int: INT32_MAX - 100 just reaches it, and INT32_MAX - 5 would
    // wrap to a negative balance without the cap.
    const struct {
        int before, after;
    } cases[] = {{30, 130}, {INT32_MAX - 100, INT32_MAX}, {INT32_MAX - 5, INT32_MAX}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : cases) {
        platform::Store::setInt(session::key::DiamondCount, c.before);
        Client::Ads()->GetVideoAdsReward();
        EXPECT_EQ(platform::Store::getInt(session::key::DiamondCount), c.after) << c.before;
    }
}

}  // namespace
}  // namespace client_test
