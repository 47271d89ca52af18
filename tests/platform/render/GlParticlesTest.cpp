// Particles as the GL renderer draws them, on whatever context this machine gives.
#include <gtest/gtest.h>

#include "platform/app/WindowApp.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// Draws particles through the real renderer in a 200 by 200 offscreen window and checks the pixels
// and draw calls that result. A test defines an effect with square(), bursts it into the engine's
// ParticleSystem, then calls frame() to step, render and read back. The engine is declared before
// the app built on it, so the app is destroyed first.
class GlParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = WindowApp::create(engine, gltest::offscreenOptions(200, 200), error);
        // The skip also keeps the test body from running with a null app.
        if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
        gltest::addCameraAndSun(engine);
    }
    // The explicit render comes after step(), so the pixels and stats() both describe this last
    // pass.
    Image frame() {
        app->step();
        int w, h;
        app->window().drawableSize(w, h);
        app->renderer().render(engine.system<RenderWorld>(), w, h);
        return app->renderer().readPixels(w, h);
    }
    // One big still square of `color`, 10 m ahead of the camera, that lives long.
    int square(ParticleColor color, ParticleShape shape = ParticleShape::Square) {
        ParticleEffect e;
        e.shape = shape;
        e.speedMin = e.speedMax = 0.0f;
        e.gravity = {};
        e.lifeMin = e.lifeMax = 100.0f;
        e.sizeStart = e.sizeEnd = 3.0f;
        e.colorStart = e.colorEnd = color;
        // The name follows the shape, so a test using two shapes registers two distinct effects.
        return engine.system<ParticleSystem>().defineEffect(shape == ParticleShape::Square ? "square" : "other", e);
    }
    const uint8_t* centre(const Image& img) { return img.pixel(img.width / 2, img.height / 2); }
    Engine engine;
    std::unique_ptr<WindowApp> app;
};

TEST_F(GlParticlesTest, AParticleFacesTheCameraBlendsOverTheSceneAndHidesBehindWhatIsNearer) {
    auto& ps = engine.system<ParticleSystem>();
    const int red = square({1, 0, 0, 1});
    ps.burst(red, {0, 1, 0}, 1);
    Image img = frame();
    const uint8_t* c = centre(img);
    EXPECT_GT(c[0], 230);
    EXPECT_LT(c[1], 20);
    // Its edge: about 3 m wide at 10 m, well inside a 60-degree view; the corners show the sky.
    const uint8_t* corner = img.pixel(5, 5);
    EXPECT_LT(corner[0], 150);

    // A box between the camera and the particle covers it.
    gltest::addBox(engine, "Wall", {0, 1, -5}, {1, 1, 0.2f}, std::make_shared<Material>("Green", Color{0, 1, 0, 1}));
    img = frame();
    // Fetched again because the old pointer referred to the image just replaced.
    c = centre(img);
    EXPECT_LT(c[0], 60);
    EXPECT_GT(c[1], 60);
}

TEST_F(GlParticlesTest, HalfSeeThroughParticlesMixWithWhatIsBehindAndEachMaterialIsOneDrawCall) {
    auto& ps = engine.system<ParticleSystem>();
    Image sky = frame();
    // Read before any burst, so later counts show only what particles add.
    const int base = app->renderer().stats().drawCalls;
    const int red = square({1, 0, 0, 0.5f});
    ps.burst(red, {0, 1, 0}, 1);
    Image img = frame();
    const uint8_t* s = centre(sky);
    const uint8_t* c = centre(img);
    // Half red plus half sky: a sky red of 60 would give (255 + 60) / 2 = 157.
    EXPECT_NEAR(c[0], (255 + s[0]) / 2, 12);
    EXPECT_NEAR(c[2], s[2] / 2, 12);
    EXPECT_EQ(app->renderer().stats().drawCalls, base + 1);
    ps.burst(red, {0.5f, 1, 1}, 40);
    ps.burst(square({0, 0, 1, 1}, ParticleShape::SoftDot), {-1, 1, 0}, 30);
    frame();
    // 41 red squares share one call and 30 soft dots take the second.
    EXPECT_EQ(app->renderer().stats().drawCalls, base + 2);
}

}  // namespace
