// The desktop loop: window notifications become the application's pause and quit handlers, and
// SDL's input events become the frame's input state. Runs offscreen; skipped without any GL.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/app/SdlInput.h"
#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

using namespace platform;

namespace {

class Recorder : public Script {
public:
    std::vector<int> pauses;  // 1 paused, 0 resumed
    int quits = 0;
    void onApplicationPause(bool paused) override { pauses.push_back(paused ? 1 : 0); }
    void onApplicationQuit() override { ++quits; }
};

void pushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

class WindowAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = WindowApp::create(engine, gltest::offscreenOptions(), error);
        if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
        recorder = engine.createNode("Recorder")->addComponent<Recorder>();
        app->step();                                     // scripts awake and start
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever the window said at birth
    }
    Engine engine;
    std::unique_ptr<WindowApp> app;
    Recorder* recorder = nullptr;
};

}  // namespace

TEST_F(WindowAppTest, FocusLossAndMinimisingPauseOnceAndComingBackResumesOnce) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(recorder->pauses, (std::vector<int>{1}));
    EXPECT_TRUE(app->input().applicationPaused());

    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);  // still without focus: still in the background
    ASSERT_TRUE(app->step());
    EXPECT_EQ(recorder->pauses, (std::vector<int>{1}));
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(recorder->pauses, (std::vector<int>{1, 0}));

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(recorder->pauses, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(recorder->quits, 0);
}

TEST_F(WindowAppTest, ClosingTheWindowSendsTheQuitOnceAndEndsTheLoop) {
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(app->step());
    EXPECT_EQ(recorder->quits, 1);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_FALSE(app->step());
    EXPECT_EQ(recorder->quits, 1);
}

TEST_F(WindowAppTest, FrameCountEndsTheLoopWithTheQuitNotification) {
    Engine other;
    auto* r = other.createNode("Recorder")->addComponent<Recorder>();
    app.reset();
    WindowAppOptions o = gltest::offscreenOptions(64, 64);
    o.frames = 5;
    std::string error;
    auto a = WindowApp::create(other, o, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->run(), 5);
    EXPECT_EQ(r->quits, 1);
    EXPECT_NEAR(other.time().unscaledTime, 5.0 / 60.0, 1e-9);  // the fixed frame time, not the wall clock
}

TEST_F(WindowAppTest, InputEventsBecomeTheFrameInputWithThePointerOriginBottomLeft) {
    InputState& in = engine.input();
    auto key = [](Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    };
    key(SDL_KEYDOWN, SDLK_w);
    key(SDL_KEYDOWN, SDLK_RIGHT);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(in.keysPressed.test(static_cast<size_t>(Key::W)));
    EXPECT_TRUE(in.keysPressed.test(static_cast<size_t>(Key::Right)));
    EXPECT_TRUE(in.keysPressed.test(static_cast<size_t>(Key::Escape)));
    key(SDL_KEYDOWN, SDLK_w, 1);  // auto-repeat is not a new press
    key(SDL_KEYUP, SDLK_RIGHT);
    ASSERT_TRUE(app->step());
    EXPECT_FALSE(in.keysPressed.test(static_cast<size_t>(Key::W)));
    EXPECT_TRUE(in.keysHeld.test(static_cast<size_t>(Key::W)));
    EXPECT_FALSE(in.keysHeld.test(static_cast<size_t>(Key::Right)));
    EXPECT_EQ(in.screenWidth, 540);
    EXPECT_EQ(in.screenHeight, 960);

    // A click within one frame: the press now, its release in the next frame.
    auto mouse = [](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    mouse(SDL_MOUSEBUTTONUP, 110, 200);
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(in.pointerDown);
    EXPECT_FALSE(in.pointerUp);
    EXPECT_EQ(in.pointerPosition, (Vector2{110, 760}));
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(in.pointerUp);
    EXPECT_FALSE(in.pointerHeld);

    // The right button is not the pointer; motion without a button still moves it (desktop tilt).
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEMOTION, 500, 0);
    ASSERT_TRUE(app->step());
    EXPECT_FALSE(in.pointerDown);
    EXPECT_EQ(in.pointerPosition, (Vector2{500, 960}));

    // The first finger is the pointer; a second one is ignored.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(in.pointerDown);
    EXPECT_EQ(in.pointerPosition, (Vector2{270, 720}));
    finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, (Vector2{270, 480}));
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(in.pointerUp);
}

TEST_F(WindowAppTest, GamepadPressesTheArrowKeysThroughTheSameInputState) {
    InputState& in = engine.input();
    auto held = [&](Key k) { return in.keysHeld.test(static_cast<size_t>(k)); };
    auto pressed = [&](Key k) { return in.keysPressed.test(static_cast<size_t>(k)); };
    auto button = [](Uint32 type, Uint8 b) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = b;
        SDL_PushEvent(&e);
    };
    auto axis = [](Uint8 a, Sint16 v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = a;
        e.caxis.value = v;
        SDL_PushEvent(&e);
    };
    struct Case {
        const char* what;
        std::function<void()> push;
        Key key;
    };
    const Case presses[] = {
        {"D-pad left", [&] { button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }, Key::Left},
        {"D-pad right", [&] { button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }, Key::Right},
        {"A", [&] { button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A); }, Key::Up},
        {"B", [&] { button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B); }, Key::Down},
        {"stick left", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -30000); }, Key::Left},
        {"stick right", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, 30000); }, Key::Right},
        {"stick up", [&] { axis(SDL_CONTROLLER_AXIS_LEFTY, -30000); }, Key::Up},
        {"stick down", [&] { axis(SDL_CONTROLLER_AXIS_LEFTY, 30000); }, Key::Down},
    };
    for (const Case& c : presses) {
        c.push();
        ASSERT_TRUE(app->step());
        EXPECT_TRUE(pressed(c.key)) << c.what;
        // Let go of everything before the next case.
        for (Uint8 b : {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,
                        SDL_CONTROLLER_BUTTON_B})
            button(SDL_CONTROLLERBUTTONUP, b);
        axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        ASSERT_TRUE(app->step());
        EXPECT_FALSE(held(c.key)) << c.what;
    }

    // A stick held over: one press, not one per frame or per small wobble; a wobble between the
    // release and press thresholds keeps it held.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    ASSERT_TRUE(app->step());
    axis(SDL_CONTROLLER_AXIS_LEFTX, 28000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 13000);
    ASSERT_TRUE(app->step());
    EXPECT_FALSE(pressed(Key::Right));
    EXPECT_TRUE(held(Key::Right));
    // The D-pad and the stick both hold Right: letting go of one keeps it held.
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    ASSERT_TRUE(app->step());
    EXPECT_TRUE(held(Key::Right));
    EXPECT_FALSE(pressed(Key::Right));
}

TEST_F(WindowAppTest, IconFromAPngAndAWarningForAFileThatIsNone) {
    const auto dir = std::filesystem::temp_directory_path() / "runaway_icon_test";
    std::filesystem::create_directories(dir);
    Image icon;
    icon.width = icon.height = 16;
    icon.rgba.assign(16 * 16 * 4, 200);
    ASSERT_TRUE(Screenshot::writePng((dir / "icon.png").string(), icon));
    { std::ofstream((dir / "not.png").string()) << "not a picture"; }
    CaptureLogSink log;
    EXPECT_TRUE(app->window().setIcon((dir / "icon.png").string()));
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
    EXPECT_FALSE(app->window().setIcon((dir / "not.png").string()));
    EXPECT_FALSE(app->window().setIcon((dir / "absent.png").string()));
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_TRUE(app->step());
    std::filesystem::remove_all(dir);
}

// A loading screen (widgets over a plain sky) loads the next scene in the background; the new
// scene's world must not be shown under the loading screen's widgets in the frame the switch
// takes effect: every frame shown is all one scene or all the other.
TEST(WindowAppSceneSwitch, NoFrameShowsTheNextScenesWorldUnderTheLoadingScreen) {
    struct StartLoad : Script {
        void start() override { node()->engine()->scenes().loadSceneAsync("Game"); }
    };
    Engine engine;
    const auto dir = std::filesystem::temp_directory_path() / ("runaway-switch-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    WindowAppOptions o = gltest::offscreenOptions(270, 480);
    constexpr int kFrames = 10;
    for (int k = 1; k <= kFrames; ++k)
        o.screenshots.push_back({k / 60.0, (dir / ("frame" + std::to_string(k) + ".png")).string()});
    o.frames = kFrames;
    std::string error;
    auto app = WindowApp::create(engine, o, error);
    if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    engine.scenes().registerScene("Loading", [](Engine& e) {
        e.createNode(Camera::kMainCameraName)->addComponent<Camera>()->setBackgroundColor({0.2f, 0.3f, 0.9f, 1});
        Node* canvas = e.createNode("Canvas");
        canvas->addComponent<UiCanvas>();
        Node* bar = canvas->createChild("Bar");  // a white band across the bottom
        bar->addComponent<UiRect>()->place({0.5f, 0.1f}, {1080, 300});
        bar->addComponent<Sprite>("white");
        canvas->addComponent<StartLoad>();
    });
    const std::vector<SceneManager::Step> preload(3, [] {});
    engine.scenes().registerScene(
        "Game",
        [](Engine& e) {
            gltest::addCameraAndSun(e);
            // A red wall filling the view.
            gltest::addBox(e, "Wall", {0, 1, 5}, {40, 40, 1},
                           std::make_shared<Material>("Red", Color{0.9f, 0.05f, 0.05f, 1}));
        },
        preload);
    ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
    EXPECT_EQ(app->run(), kFrames);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Game");
    EXPECT_EQ(app->framesNotShown(), 1);

    int loading = 0, game = 0;
    for (int k = 1; k <= kFrames; ++k) {
        SCOPED_TRACE(k);
        Image img = Screenshot::readPng((dir / ("frame" + std::to_string(k) + ".png")).string());
        ASSERT_EQ(img.width, 270);
        const uint8_t* band = img.pixel(135, 480 - 48);  // rows top first
        const uint8_t* middle = img.pixel(135, 200);
        const bool white = band[0] > 230 && band[1] > 230 && band[2] > 230;
        const bool red = middle[0] > 120 && middle[1] < 70 && middle[2] < 70;
        const bool redUnderBand = band[0] > 120 && band[1] < 70 && band[2] < 70;
        EXPECT_FALSE(white && red) << "the loading screen over the next scene";
        if (white && !red) ++loading;
        if (red && redUnderBand) ++game;
    }
    // The frames of the three preload steps and the one that shows the load complete show the
    // loading screen; the switch frame's picture is taken at the next frame shown, the new
    // scene's first.
    EXPECT_EQ(loading, 4);
    EXPECT_EQ(game, kFrames - 4);
    std::filesystem::remove_all(dir);
}
