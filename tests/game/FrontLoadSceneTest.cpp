// The loading scene: the bar and percentage of the game scene's background load, the tips
// that alternate between visits, and the frame-by-frame animation.
#include "FrontSceneFixture.h"
#include "frontend/LoadController.h"
#include "session/StatusKeys.h"

namespace fronttest {
namespace {

class FrontLoadSceneTest : public FrontSceneFixture {};

TEST_F(FrontLoadSceneTest, ThePercentageFollowsTheLoadUntilTheGameSceneReplacesIt) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("LoadScene"));
    frame();
    EXPECT_EQ(text("UI Root/Percent"), "0%");
    EXPECT_FLOAT_EQ(slider("UI Root/ProgressBar"), 0.0f);
    EXPECT_EQ(frontend::ClientCalls::count("HideBannerAds"), 1);
    EXPECT_EQ(platform::Time::targetFrameRate(), 60);
    std::vector<int> seen;
    while (scene() == "LoadScene" && seen.size() < 200) {
        std::string t = text("UI Root/Percent");
        ASSERT_EQ(t.back(), '%');
        const int p = std::stoi(t);
        EXPECT_EQ(static_cast<int>(slider("UI Root/ProgressBar") * 100.0f), p);
        if (seen.empty() || seen.back() != p) seen.push_back(p);
        frame();
    }
    EXPECT_EQ(scene(), "GameScene");
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The frames seen here are the ones a window draws (it skips the frame at whose end the
    // switch happens): the last of them shows the bar full.
    EXPECT_EQ(seen.back(), 100);
}

TEST_F(FrontLoadSceneTest, TipsAlternateFromOneVisitToTheNext) {
    std::vector<std::string> tips;
    for (int visit = 0; visit < 3; ++visit) {
        load("LoadScene");
        tips.push_back(std::string(frontend::ui::sprite(node("UI Root/Tip"))));
        EXPECT_EQ(text("UI Root/Tip/Caption").empty(), false);
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"tip_swipe", "tip_revive", "tip_swipe"}));
    EXPECT_EQ(key(session::key::ShowTipNum), 1);
}

TEST_F(FrontLoadSceneTest, TheAnimationShowsItsFramesInTurnWithAPauseBetweenCycles) {
    // A game scene that takes its time to load, so the animation runs through its cycles.
    engine.scenes().registerScene(
        "GameScene", [](platform::Engine&) {}, std::vector<platform::SceneManager::Step>(300, [] {}));
    load("LoadScene");
    platform::Node* anim = node("UI Root/Animation");
    EXPECT_TRUE(frontend::ui::spriteEnabled(anim));
    std::vector<std::string> frames;
    for (int i = 0; i < 150; ++i) {
        const std::string s(frontend::ui::sprite(anim));
        if (frames.empty() || frames.back() != s) frames.push_back(s);
        frame();
    }
    ASSERT_GE(frames.size(), 6u);
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const int a = frames[i].back() - '0', b = frames[i + 1].back() - '0';
        EXPECT_EQ(b, a % 5 + 1) << frames[i] << " then " << frames[i + 1];
    }
    // Without ActivateWait the sprite stays hidden.
    anim->getComponent<frontend::LoadAnimation>()->ActivateWait = false;
    frame();
    EXPECT_FALSE(frontend::ui::spriteEnabled(anim));
}

}  // namespace
}  // namespace fronttest
