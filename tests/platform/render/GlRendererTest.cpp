// The OpenGL renderer on whatever context this machine gives (Mesa's software renderer with the
// SDL offscreen driver when there is no display). Skipped only when no context can be made.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <set>

#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/render/GlOverlay.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlShader.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"

using namespace platform;

// Mesa's software driver keeps about a megabyte per destroyed context that it never frees; that
// is the driver's, not ours, and would fail every sanitizer run of this program.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace {

struct Rgb {
    int r, g, b;
};

Rgb at(const Image& img, float fx, float fy) {
    const uint8_t* p = img.pixel(static_cast<int>(fx * (img.width - 1)), static_cast<int>(fy * (img.height - 1)));
    return {p[0], p[1], p[2]};
}

bool reddish(Rgb c) { return c.r > 120 && c.g < 70 && c.b < 70; }
bool bluish(Rgb c) { return c.b > 120 && c.r < 70 && c.g < 70; }
bool greenish(Rgb c) { return c.g > 120 && c.r < 70 && c.b < 70; }

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = WindowApp::create(engine, gltest::offscreenOptions(), error);
        if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    }
    // Runs a frame and reads it back.
    Image frame() {
        app->step();
        int w, h;
        app->window().drawableSize(w, h);
        app->renderer().render(engine.system<RenderWorld>(), w, h);
        return app->renderer().readPixels(w, h);
    }
    Engine engine;
    std::unique_ptr<WindowApp> app;
};

}  // namespace

TEST(GlShaders, EveryProgramCompilesAndLinksInBothDialects) {
    Engine engine;
    std::string error;
    auto app = WindowApp::create(engine, gltest::offscreenOptions(64, 64), error);
    if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    std::vector<GlslDialect> dialects = {GlShader::contextDialect()};
    // A desktop context that also takes GLSL ES 3.00 proves the sources stay in the shared subset.
    if (epoxy_is_desktop_gl() && (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_ES3_compatibility")))
        dialects.push_back(GlslDialect::Es300);
    for (GlslDialect d : dialects)
        for (const auto& src : GlShader::builtInSources()) {
            GlShader s;
            EXPECT_TRUE(s.build(src.name, src.vertex, src.fragment, d, error))
                << src.name << (d == GlslDialect::Es300 ? " (ES)" : " (desktop)") << ": " << error;
        }
    EXPECT_EQ(GlShader::withVersion("void main() {}", GlslDialect::Es300).rfind("#version 300 es\n", 0), 0u);
    GlShader broken;
    EXPECT_FALSE(broken.build("broken", "void main() { nope; }", "void main() {}", GlShader::contextDialect(), error));
    EXPECT_NE(error.find("broken vertex shader"), std::string::npos) << error;
}

TEST_F(GlRendererTest, RedBoxToTheRightOfTheViewShowsRightOfCentreUnderASkyGradient) {
    gltest::buildScene(engine);
    Image img = frame();
    ASSERT_EQ(img.width, 540);
    // The box at x = 2, 10 units ahead: +x is the right of the screen (no mirroring), centred
    // at about 0.8 of the width.
    EXPECT_TRUE(reddish(at(img, 0.80f, 0.5f)));
    EXPECT_FALSE(reddish(at(img, 0.20f, 0.5f)));
    EXPECT_FALSE(reddish(at(img, 0.5f, 0.5f)));
    // The sky: bluer at the top than just above the horizon.
    Rgb top = at(img, 0.5f, 0.02f), low = at(img, 0.5f, 0.40f);
    EXPECT_GT(top.b, top.r);
    EXPECT_NE(top.r, low.r);
    // The ground is below the horizon, grey.
    Rgb ground = at(img, 0.5f, 0.95f);
    EXPECT_NEAR(ground.r, ground.b, 30);
    EXPECT_NEAR(ground.r, ground.g, 30);
    // The lit top of the red box differs from its shaded side: lighting works.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        colours.insert(img.rgba[i] | (img.rgba[i + 1] << 8) | (img.rgba[i + 2] << 16));
    EXPECT_GT(colours.size(), 50u);
}

TEST_F(GlRendererTest, PooledBoxesSharingAMeshCostOneCallAndBoxesOutOfViewAreCulled) {
    gltest::addCameraAndSun(engine);
    auto mesh = gltest::boxMesh();
    auto red = std::make_shared<Material>("Red", Color{1, 0, 0, 1});
    auto blue = std::make_shared<Material>("Blue", Color{0, 0, 1, 1});
    for (int i = 0; i < 300; ++i)  // in view, two colours, one mesh
        gltest::addBox(engine, "In", {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10 % 5), 10.0f + i / 50},
                       {0.3f, 0.3f, 0.3f}, i % 2 ? red : blue, mesh);
    for (int i = 0; i < 50; ++i)  // behind the camera
        gltest::addBox(engine, "Behind", {0, 1, -20.0f - i}, {1, 1, 1}, red, mesh);
    frame();
    const RenderStats& s = app->renderer().stats();
    EXPECT_EQ(s.culled, 50);
    EXPECT_EQ(s.instances, 300);
    EXPECT_EQ(s.opaqueBatches, 1);
    EXPECT_EQ(s.drawCalls, 2);  // sky + the batch
}

TEST_F(GlRendererTest, SeeThroughMaterialBlendsOverTheOpaqueBoxBehindIt) {
    gltest::addCameraAndSun(engine);
    auto mesh = gltest::boxMesh();
    // Listed first, drawn last: the see-through box in front must blend over the red one.
    auto glass = std::make_shared<Material>("Glass", Color{0, 0, 1, 0.5f}, BlendMode::Alpha);
    gltest::addBox(engine, "Glass", {0, 1, -4}, {3, 3, 0.2f}, glass, mesh);
    gltest::addBox(engine, "Red", {0, 1, 0}, {4, 4, 1}, std::make_shared<Material>("Red", Color{1, 0, 0, 1}), mesh);
    Rgb c = at(frame(), 0.5f, 0.5f);
    EXPECT_GT(c.r, 60);
    EXPECT_GT(c.b, 60);
    EXPECT_EQ(app->renderer().stats().transparentDraws, 1);

    glass->setAlpha(0);  // fully faded: not drawn at all
    c = at(frame(), 0.5f, 0.5f);
    EXPECT_TRUE(reddish(c));
    EXPECT_EQ(app->renderer().stats().transparentDraws, 0);
}

TEST_F(GlRendererTest, FogTurnsDistantGeometryIntoTheFogColourOnlyWhenSwitchedOn) {
    gltest::addCameraAndSun(engine);
    gltest::addBox(engine, "Far", {0, 1, 300}, {200, 200, 1}, std::make_shared<Material>("Red", Color{1, 0, 0, 1}));
    RenderSettings::setFogColor({0.2f, 0.8f, 0.3f, 1});
    RenderSettings::setFogMode(FogMode::Linear);
    RenderSettings::setFogStartDistance(10);
    RenderSettings::setFogEndDistance(100);
    RenderSettings::setFog(false);
    EXPECT_TRUE(reddish(at(frame(), 0.5f, 0.5f)));
    RenderSettings::setFog(true);
    Rgb c = at(frame(), 0.5f, 0.5f);
    EXPECT_NEAR(c.r, 51, 6);
    EXPECT_NEAR(c.g, 204, 6);
    // The sky's horizon takes the fog colour too, so the fogged world has no seam.
    Rgb sky = at(frame(), 0.5f, 0.05f);
    EXPECT_FALSE(reddish(sky));
}

TEST_F(GlRendererTest, MeshesThatAreGoneLeaveTheCacheAndBrokenMeshesAreSkippedWithAWarning) {
    gltest::addCameraAndSun(engine);
    auto* r = gltest::addBox(engine, "Box", {0, 1, 0}, {1, 1, 1}, std::make_shared<Material>("M"));
    frame();
    EXPECT_EQ(app->renderer().cachedMeshCount(), 1u);

    auto broken = std::make_shared<Mesh>(*gltest::boxMesh());
    broken->name = "Broken";
    broken->indices.push_back(999);
    broken->indices.push_back(0);
    broken->indices.push_back(1);
    CaptureLogSink log;
    r->setMesh(broken);
    frame();
    EXPECT_TRUE(log.contains("mesh 'Broken' is not drawn"));
    EXPECT_EQ(app->renderer().stats().instances, 0);
    broken.reset();
    r->setMesh(nullptr);
    for (int i = 0; i < 240; ++i) app->renderer().render(engine.system<RenderWorld>(), 8, 8);
    EXPECT_EQ(app->renderer().cachedMeshCount(), 0u);
}

TEST_F(GlRendererTest, OverlayRectanglesAreDrawnInScreenPixelsFromTheBottomLeft) {
    gltest::addCameraAndSun(engine);
    app->renderer().overlay().addRect(0, 0, 100, 50, {1, 0, 1, 1});
    Image img = frame();  // step() renders once (with the rect), frame() renders again (without)
    (void)img;
    app->renderer().overlay().addRect(0, 0, 100, 50, {1, 0, 1, 1});
    int w, h;
    app->window().drawableSize(w, h);
    app->renderer().render(engine.system<RenderWorld>(), w, h);
    EXPECT_EQ(app->renderer().overlay().pendingRects(), 0u);
    img = app->renderer().readPixels(w, h);
    // Image rows run from the top: the rectangle sits on the bottom edge.
    const uint8_t* p = img.pixel(10, h - 10);
    EXPECT_GT(p[0], 240);
    EXPECT_LT(p[1], 20);
    EXPECT_GT(p[2], 240);
    const uint8_t* above = img.pixel(10, h - 80);
    EXPECT_FALSE(above[0] > 240 && above[1] < 20 && above[2] > 240);
}

// Opaque triangles are drawn from the front only: a quad wound counter-clockwise seen from the
// camera shows, the same quad wound the other way (facing away) does not.
TEST_F(GlRendererTest, OpaqueBackFacesAreCulled) {
    gltest::addCameraAndSun(engine);
    auto quad = [](bool facingCamera) {
        auto m = std::make_shared<Mesh>();
        const Vector3 a{-3, -2, 0}, b{3, -2, 0}, c{-3, 4, 0}, d{3, 4, 0};
        m->positions = facingCamera ? std::vector<Vector3>{a, c, b, b, c, d} : std::vector<Vector3>{a, b, c, b, d, c};
        const Vector3 n{0, 0, facingCamera ? -1.0f : 1.0f};
        m->normals.assign(6, n);
        m->colors.assign(6, Color{1, 0, 0, 1});
        m->indices = {0, 1, 2, 3, 4, 5};
        m->ensureSubMesh();
        m->recalculateBounds();
        return m;
    };
    auto red = std::make_shared<Material>("Red", Color{1, 0, 0, 1});
    MeshRenderer* front = gltest::addBox(engine, "Front", {0, 1, 0}, {1, 1, 1}, red, quad(true));
    EXPECT_TRUE(reddish(at(frame(), 0.5f, 0.5f)));
    front->node()->setActive(false);
    gltest::addBox(engine, "Back", {0, 1, 0}, {1, 1, 1}, red, quad(false));
    EXPECT_FALSE(reddish(at(frame(), 0.5f, 0.5f)));
}

// A texture on a material shows on screen the way round its UVs say, multiplied by the colour;
// a texture that replaces it is uploaded again; an untextured material beside it is drawn in its
// colour with the same shader.
TEST_F(GlRendererTest, MaterialTexturesShowTheirPatternAndUntexturedMaterialsTheirColour) {
    gltest::addCameraAndSun(engine);
    // A quad facing the camera, u left to right on the screen, v from the top down.
    auto quad = std::make_shared<Mesh>();
    quad->positions = {{-3, -2, 0}, {-3, 4, 0}, {3, -2, 0}, {3, 4, 0}};
    quad->uvs = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    quad->normals.assign(4, Vector3{0, 0, -1});
    quad->indices = {0, 1, 2, 2, 1, 3};
    quad->ensureSubMesh();
    quad->recalculateBounds();
    // Left half red, right half blue.
    auto halves = [](Color left, Color right) {
        auto t = std::make_shared<Texture>();
        t->width = t->height = 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Color& c = x < 32 ? left : right;
                t->pixels.insert(t->pixels.end(), {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                                                   static_cast<uint8_t>(c.b * 255), 255});
            }
        return t;
    };
    auto mat = std::make_shared<Material>("Painted");
    mat->setTexture("halves.png");
    mat->setTextureImage(halves({1, 0, 0, 1}, {0, 0, 1, 1}));
    MeshRenderer* painted = gltest::addBox(engine, "Painted", {0, 1, 0}, {0.5f, 0.5f, 1}, mat, quad);
    // The same quad to the left, untextured and green.
    gltest::addBox(engine, "Plain", {-2.5f, 1, 0}, {0.3f, 0.3f, 1},
                   std::make_shared<Material>("Green", Color{0, 1, 0, 1}), quad);
    Image img = frame();
    EXPECT_TRUE(reddish(at(img, 0.4f, 0.5f)));
    EXPECT_TRUE(bluish(at(img, 0.6f, 0.5f)));
    EXPECT_TRUE(greenish(at(img, 0.12f, 0.5f)));
    EXPECT_EQ(app->renderer().cachedTextureCount(), 1u);

    // Tinted by the material's colour: the red half under a black-red tint stays red, the blue
    // half goes dark.
    mat->setColor({1, 0, 0, 1});
    img = frame();
    EXPECT_TRUE(reddish(at(img, 0.4f, 0.5f)));
    Rgb dark = at(img, 0.6f, 0.5f);
    EXPECT_LT(dark.r + dark.g + dark.b, 40);

    // Another image in its place (the old one freed) is uploaded as what it is.
    mat->setColor(Color::white());
    mat->setTextureImage(halves({0, 1, 0, 1}, {1, 0, 0, 1}));
    img = frame();
    EXPECT_TRUE(greenish(at(img, 0.4f, 0.5f)));
    EXPECT_TRUE(reddish(at(img, 0.6f, 0.5f)));
    EXPECT_EQ(painted->sharedMaterial()->textureImage()->width, 64);
}
