// New content coming into view costs the GPU nothing it has not done before: the window's
// warm-up puts every mesh and texture of the game scene up before its first frame, pooled
// pieces, obstacles and pickups included, so no frame of the run that follows uploads one (an
// upload, and the first draw of a kind, were the long frames of the first minute in a window).
#include <gtest/gtest.h>

#include "game/AutoPlayer.h"
#include "game/Scenes.h"
#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlTestScene.h"
#include "platform/scene/Engine.h"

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

}  // namespace
