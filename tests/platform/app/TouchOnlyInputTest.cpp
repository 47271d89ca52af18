// Touch-only input, as a phone has: SDL's finger events are the pointer (the first finger, a
// second ignored) and no key, mouse or pad event reaches the game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/app/SdlInput.h"
#include "platform/app/WindowApp.h"
#include "platform/render/GlTestScene.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(TouchOnlyInput, FingersAreThePointerAndNothingElseReachesTheGame) {
    Engine engine;
    std::string error;
    auto app = WindowApp::create(engine, gltest::offscreenOptions(), error);
    if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    app->input().setTouchOnly(true);
    app->step();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const InputState& in = engine.input();
    EXPECT_TRUE(in.touchOnly);

    // A click, a key and mouse motion: none of it is input now.
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    key(SDL_KEYDOWN, SDLK_UP);
    mouse(SDL_MOUSEMOTION, 300, 300);
    app->step();
    EXPECT_FALSE(in.pointerDown);
    EXPECT_FALSE(in.pointerHeld);
    EXPECT_TRUE(in.keysPressed.none());
    mouse(SDL_MOUSEBUTTONUP, 100, 100);
    key(SDL_KEYUP, SDLK_UP);
    app->step();

    // The first finger presses and drags; a second one down meanwhile changes nothing.
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.75f);
    finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);
    app->step();
    EXPECT_TRUE(in.pointerDown);
    EXPECT_EQ(in.pointerPosition, (Vector2{270, 240}));
    finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    mouse(SDL_MOUSEMOTION, 10, 10);
    app->step();
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, (Vector2{270, 720}));
    finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
    app->step();
    EXPECT_TRUE(in.pointerHeld) << "the second finger's lift is not the pointer's";
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    app->step();
    EXPECT_TRUE(in.pointerUp);
    EXPECT_FALSE(in.pointerHeld);

    // With touch-only off the mouse is the pointer again.
    app->input().setTouchOnly(false);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    app->step();
    EXPECT_TRUE(in.pointerDown);
    EXPECT_FALSE(in.touchOnly);
}
