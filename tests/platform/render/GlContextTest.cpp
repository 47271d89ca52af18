// What a phone's GL does to us: an OpenGL ES 3.0 context draws what the desktop one draws, and
// a context taken away and given back draws the same frame again from what the engine keeps.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>

#include "platform/app/WindowApp.h"
#include "platform/assets/Model.h"
#include "platform/assets/Resources.h"
#include "platform/render/GlOverlay.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace {

// Everything the renderer uploads: shared and single meshes, a skinned character in a hat, a mipmapped
// texture, a see-through material, the UI atlas's sprites and glyphs, and the renderer's own
// overlay rectangles.
void buildEverything(Engine& engine) {
    gltest::buildScene(engine);
    if (auto runner = Model::load(Resources::assetsRoot() / "models/characters/Prisoner.glb")) {
        Node* n = runner->instantiate(engine);
        n->setLocalPosition({-0.5f, 0, -6});
        n->setLocalEulerAngles({0, 200, 0});
        // An outfit's hat, rigid on the head joint of the skinned body.
        Node* head = n->findDescendant("Head");
        if (auto cap = Model::load(Resources::assetsRoot() / "models/characters/Cap.glb"); cap && head)
            cap->instantiate(engine, head);
    }
    auto checker = std::make_shared<Texture>();
    checker->width = checker->height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t v = ((x / 8 + y / 8) % 2) ? 230 : 40;
            checker->pixels.insert(checker->pixels.end(), {v, static_cast<uint8_t>(255 - v), 90, 255});
        }
    auto painted = std::make_shared<Material>("Painted");
    painted->setTexture("checker.png");
    painted->setTextureImage(checker);
    gltest::addBox(engine, "Painted", {-1.5f, 1.5f, 2}, {2, 2, 2}, painted);
    gltest::addBox(engine, "Glass", {0.5f, 1, -5}, {1.5f, 3, 0.2f},
                   std::make_shared<Material>("Glass", Color{0, 0, 1, 0.5f}, BlendMode::Alpha));
    Node* canvas = engine.createNode("Canvas");
    canvas->addComponent<UiCanvas>();
    Node* gem = canvas->createChild("Gem");
    gem->addComponent<UiRect>()->place({0.8f, 0.9f}, {200, 200});
    gem->addComponent<Sprite>("icon_diamond");
    Node* text = canvas->createChild("Text");
    text->addComponent<UiRect>()->place({0.5f, 0.1f}, {1000, 160});
    text->addComponent<Label>("Swipe 0123 WM@", 110, Color::black());
}

Image drawFrame(WindowApp& app, Engine& engine) {
    app.step();
    int w, h;
    app.window().drawableSize(w, h);
    app.renderer().overlay().addRect(10, 10, 60, 30, {1, 0, 1, 1});
    app.renderer().render(engine.system<RenderWorld>(), w, h);
    return app.renderer().readPixels(w, h);
}

// Mean absolute difference per channel, and the share of pixels off by more than 24 in any.
struct Difference {
    double mean = 0;
    double farOff = 0;
};
Difference compare(const Image& a, const Image& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) return {255, 1};
    size_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]});
            sum += delta;
            worst = std::max(worst, delta);
        }
        far += worst > 24;
    }
    d.mean = sum / static_cast<double>(a.rgba.size() / 4 * 3);
    d.farOff = static_cast<double>(far) / static_cast<double>(a.rgba.size() / 4);
    return d;
}

struct Shot {
    Image image;
    bool gles = false;
    GLenum error = GL_NO_ERROR;
    std::string skipped;
};

Shot shoot(bool gles) {
    Shot s;
    Engine engine;
    auto options = gltest::offscreenOptions(270, 480);
    options.window.gles = gles;
    options.window.msaaSamples = 0;  // sample patterns may differ between the two; the scene may not
    std::string error;
    auto app = WindowApp::create(engine, options, error);
    if (!app) {
        s.skipped = error;
        return s;
    }
    if (engine.system<UiSystem>().fonts().faceCount() == 0) {
        s.skipped = "fonts not installed";
        return s;
    }
    while (glGetError() != GL_NO_ERROR) {}
    buildEverything(engine);
    drawFrame(*app, engine);
    s.image = drawFrame(*app, engine);
    s.gles = app->window().gles();
    s.error = glGetError();
    return s;
}

}  // namespace

// The whole frame under ES: no call, enum or format of the renderer is refused (an ES context
// answers a desktop-only one with an error), and the picture is the desktop's.
TEST(GlContext, AnEsFrameIsTheDesktopFrameAndNoCallIsRefused) {
    Shot desktop = shoot(false);
    if (!desktop.skipped.empty()) GTEST_SKIP() << desktop.skipped;
    Shot es = shoot(true);
    if (!es.skipped.empty()) GTEST_SKIP() << "no OpenGL ES context: " << es.skipped;
    EXPECT_TRUE(es.gles);
    EXPECT_FALSE(desktop.gles);
    EXPECT_EQ(desktop.error, GL_NO_ERROR);
    EXPECT_EQ(es.error, GL_NO_ERROR);
    const Difference d = compare(desktop.image, es.image);
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LT(d.farOff, 0.005);
}

TEST(GlContext, ALostContextIsRebuiltAndDrawsTheSameFrame) {
    Engine engine;
    std::string error;
    auto app = WindowApp::create(engine, gltest::offscreenOptions(270, 480), error);
    if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    if (engine.system<UiSystem>().fonts().faceCount() == 0) GTEST_SKIP() << "fonts not installed";
    buildEverything(engine);
    drawFrame(*app, engine);
    const Image before = drawFrame(*app, engine);
    const size_t meshes = app->renderer().cachedMeshCount(), textures = app->renderer().cachedTextureCount();
    const size_t pages = app->renderer().overlay().cachedTextures();
    ASSERT_GT(meshes, 0u);
    ASSERT_GT(pages, 0u);
    bool skinned = false;
    for (MeshRenderer* r : engine.system<RenderWorld>().renderers())
        skinned = skinned || (r->mesh() && r->mesh()->skinned());
    EXPECT_TRUE(skinned) << "a skinned mesh goes through the loss too";

    ASSERT_TRUE(app->loseContext());
    EXPECT_EQ(app->contextLosses(), 1);
    EXPECT_TRUE(app->renderer().ready());
    const Image after = drawFrame(*app, engine);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(app->renderer().cachedMeshCount(), meshes);
    EXPECT_EQ(app->renderer().cachedTextureCount(), textures);
    EXPECT_EQ(app->renderer().overlay().cachedTextures(), pages);
    ASSERT_EQ(after.rgba.size(), before.rgba.size());
    size_t wrong = 0;
    for (size_t i = 0; i < before.rgba.size(); ++i) wrong += before.rgba[i] != after.rgba[i];
    EXPECT_EQ(wrong, 0u) << "no wrong pixel after the loss";

    // Glyphs that were never drawn before the loss go onto the rebuilt page too.
    engine.find("Canvas/Text")->getComponent<Label>()->setText("Tap QXZ 987");
    const Image changed = drawFrame(*app, engine);
    int dark = 0;
    for (int x = 20; x < 250; ++x) {
        const uint8_t* p = changed.pixel(x, 480 - 48);
        dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
    }
    EXPECT_GT(dark, 10);
}
