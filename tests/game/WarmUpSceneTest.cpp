// New content coming into view costs the GPU nothing it has not done before: the window's
// warm-up puts every mesh and texture of the game scene up before its first frame, pooled
// pieces, obstacles and pickups included, so no frame of the run that follows uploads one (an
// upload, and the first draw of a kind, were the long frames of the first minute in a window).
#include <gtest/gtest.h>

#include "frontend/Outfits.h"
#include "game/AutoPlayer.h"
#include "game/Scenes.h"
#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlTestScene.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"

namespace {

TEST(WarmUp, NoFrameOfARunUploadsAMeshOrATextureAfterTheWarmUp) {
    platform::Log::setConsoleEnabled(false);
    platform::Engine engine;
    engine.random().setSeed(7);
    std::string error;
    auto app = platform::WindowApp::create(engine, gltest::offscreenOptions(108, 192), error);
    if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    game::registerScenes(engine);
    game::AutoPlayer bot;
    engine.setInputSource(&bot);
    ASSERT_TRUE(engine.scenes().loadSceneNow("GameScene"));
    app->step();  // the warm-up and the first frame
    EXPECT_GT(app->renderer().cachedMeshCount(), 20u) << "the scene's content went up before its first frame";
    int later = 0, frames = 0;
    // Half a minute of the bot's run: piece switches, every kind of element placed.
    for (; frames < 30 * 60 && app->step(); ++frames) later += app->renderer().stats().uploads;
    EXPECT_EQ(frames, 30 * 60);
    EXPECT_EQ(later, 0);
    platform::Log::setConsoleEnabled(true);
}

// The meshes and textures that go up in the frames after a switch from the menu to a run (its
// warm-up done), wearing `outfit`.
int uploadsAfterTheSwitch(int outfit, bool& ran) {
    platform::Engine engine;
    engine.random().setSeed(7);
    std::string error;
    auto app = platform::WindowApp::create(engine, gltest::offscreenOptions(108, 192), error);
    if (!app) return -1;
    game::registerScenes(engine);
    platform::Store::setInt("OutfitsOwned", (1 << frontend::Outfits::kCount) - 1);
    if (!frontend::Outfits::choose(outfit) || !engine.scenes().loadSceneNow("MenuScene")) return -1;
    app->step();
    engine.scenes().loadScene("GameScene");  // as the menu's Play does: at the end of the frame
    app->step();                             // the switch, and the warm-up behind it
    int uploads = 0, frames = 0;
    // Through the countdown and into the run.
    for (; frames < 3 * 60 && app->step(); ++frames) uploads += app->renderer().stats().uploads;
    ran = frames == 3 * 60 && engine.scenes().activeSceneName() == "GameScene";
    return uploads;
}

// An outfit with a hat: the hat and the recoloured suit are in the scene when it is built, so the
// warm-up that comes with the switch from the menu puts them up too; the run's frames upload no
// more than in the runner's own look.
TEST(WarmUp, AHattedOutfitUploadsNothingMoreInTheFramesOfTheRun) {
    platform::Log::setConsoleEnabled(false);
    int hatted = 0;
    while (!frontend::Outfits::all()[static_cast<size_t>(hatted)].hat) ++hatted;
    bool ran = false;
    const int own = uploadsAfterTheSwitch(0, ran);
    if (own < 0) GTEST_SKIP() << "no OpenGL context";
    EXPECT_TRUE(ran);
    EXPECT_EQ(uploadsAfterTheSwitch(hatted, ran), own);
    EXPECT_TRUE(ran);
    platform::Log::setConsoleEnabled(true);
}

}  // namespace
