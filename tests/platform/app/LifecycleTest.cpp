// A phone's application events, pushed into a real window session (offscreen): the background
// pauses as focus loss does, saves the settings to their file, stops the sound and runs no frame
// until the foreground; low memory gives back what can be loaded again; terminating is the quit.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "common/TestDir.h"
#include "platform/app/SdlInput.h"
#include "platform/app/WindowApp.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/Store.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class Recorder : public Script {
public:
    std::vector<int> pauses;  // 1 paused, 0 resumed
    int quits = 0;
    int updates = 0;
    void update() override { ++updates; }
    void onApplicationPause(bool paused) override { pauses.push_back(paused ? 1 : 0); }
    void onApplicationQuit() override { ++quits; }
};

// Something an engine system can load again, and says so when asked to give it back.
struct Reloadable final : EngineSystem {
    explicit Reloadable(Engine&) {}
    std::vector<unsigned char> held = std::vector<unsigned char>(300000);
    Released releaseMemory() override {
        Released r{held.size(), held.empty() ? "" : "reloadable: 1 buffer"};
        held = {};
        return r;
    }
};

void push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::freshTestDir("runaway-lifecycle");
        engine = std::make_unique<Engine>(std::make_unique<SettingsStore>((dir / "settings.db").string()));
        std::string error;
        app = WindowApp::create(*engine, gltest::offscreenOptions(64, 64), error);
        if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
        recorder = engine->createNode("Recorder")->addComponent<Recorder>();
        app->step();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        app.reset();
        engine.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WindowApp> app;
    Recorder* recorder = nullptr;
};

}  // namespace

TEST_F(LifecycleTest, TheBackgroundPausesSavesStopsTheSoundAndRunsNoFrameUntilTheForeground) {
    AudioMixer& mixer = engine->system<AudioMixer>();
    ASSERT_FALSE(mixer.paused());
    Store::setInt("BestScore", 4321);  // changed, not yet saved

    push(SDL_APP_WILLENTERBACKGROUND);
    push(SDL_APP_DIDENTERBACKGROUND);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(recorder->pauses, (std::vector<int>{1})) << "one pause for both events";
    EXPECT_TRUE(app->inBackground());
    EXPECT_TRUE(mixer.paused());
    {
        SettingsStore onDisk((dir / "settings.db").string());
        EXPECT_EQ(onDisk.getInt("BestScore", 0), 4321) << "saved on the way into the background";
    }

    // Steps in the background run no frame: no script, no clock, no heartbeat.
    const int updates = recorder->updates;
    const double time = engine->time().unscaledTime;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app->step());
    EXPECT_EQ(recorder->updates, updates);
    EXPECT_EQ(engine->time().unscaledTime, time);

    push(SDL_APP_WILLENTERFOREGROUND);  // not yet: the game is back when it did enter
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(app->inBackground());
    push(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(app->step());
    EXPECT_FALSE(app->inBackground());
    EXPECT_EQ(recorder->pauses, (std::vector<int>{1, 0}));
    EXPECT_FALSE(mixer.paused());
    ASSERT_TRUE(app->step());
    EXPECT_GT(recorder->updates, updates);
    EXPECT_NEAR(engine->time().unscaledTime - time, 1.0 / 60.0, 1e-6)
        << "one frame since; the time away is not counted";

    // Focus lost in the background stays a pause after the foreground; a sound the game had
    // paused itself stays paused.
    mixer.setPaused(true);
    push(SDL_APP_DIDENTERBACKGROUND);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    push(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(app->step());
    ASSERT_TRUE(app->step());
    EXPECT_FALSE(app->inBackground());
    EXPECT_EQ(recorder->pauses, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(mixer.paused());
}

TEST_F(LifecycleTest, LowMemoryGivesBackWhatCanBeLoadedAgainAndSaysWhat) {
    gltest::addCameraAndSun(*engine);
    auto big = std::make_shared<Texture>();
    big->width = big->height = 256;
    big->pixels.assign(256 * 256 * 4, 200);
    auto mat = std::make_shared<Material>("Big");
    mat->setTexture("big.png");
    mat->setTextureImage(big);
    MeshRenderer* box = gltest::addBox(*engine, "Box", {0, 1, 0}, {1, 1, 1}, mat);
    engine->system<Reloadable>();
    ASSERT_TRUE(app->step());
    EXPECT_EQ(app->renderer().gpuMemory().textures, 1);
    EXPECT_GE(app->renderer().gpuMemory().textureBytes, 256u * 256 * 4);

    // Not drawn any more: its GPU copy is what low memory gives back, with the engine's systems'.
    box->node()->setActive(false);
    ASSERT_TRUE(app->step());
    CaptureLogSink log;
    push(SDL_APP_LOWMEMORY);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(app->renderer().gpuMemory().textures, 0);
    EXPECT_TRUE(engine->system<Reloadable>().held.empty());
    EXPECT_TRUE(log.contains("Low memory: gave back"));
    EXPECT_TRUE(log.contains("GPU copies 341 KiB")) << "the texture with its mipmaps";
    EXPECT_TRUE(log.contains("reloadable: 1 buffer 292 KiB"));

    // What was dropped comes back when it is drawn again.
    box->node()->setActive(true);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(app->renderer().gpuMemory().textures, 1);
}

TEST_F(LifecycleTest, TerminatingIsTheQuitEvenFromTheBackground) {
    push(SDL_APP_DIDENTERBACKGROUND);
    ASSERT_TRUE(app->step());
    push(SDL_APP_TERMINATING);
    EXPECT_FALSE(app->step());
    EXPECT_EQ(recorder->quits, 1);
    EXPECT_TRUE(engine->quitRequested());
}
