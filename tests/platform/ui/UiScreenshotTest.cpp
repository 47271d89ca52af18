// The toolkit through the real renderer: a screen's pixels where a sprite and a label must be.
#include <gtest/gtest.h>

#include "platform/app/WindowApp.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

TEST(UiScreenshot, SpritesAndLabelsLandWhereTheirRectsAreInOneDrawCall) {
    Engine engine;
    std::string error;
    auto app = WindowApp::create(engine, gltest::offscreenOptions(540, 960), error);
    if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    if (engine.system<UiSystem>().fonts().faceCount() == 0) GTEST_SKIP() << "fonts not installed";
    Node* canvas = engine.createNode("Canvas");
    canvas->addComponent<UiCanvas>();  // 1080 × 1920 reference on a 540 × 960 window: half size
    // A red square in the bottom-left quarter, the diamond icon top right, a black label on white.
    Node* red = canvas->createChild("Red");
    red->addComponent<UiRect>()->place({0.25f, 0.25f}, {400, 400});
    red->addComponent<Sprite>("white")->setColor({1, 0, 0, 1});
    Node* gem = canvas->createChild("Gem");
    gem->addComponent<UiRect>()->place({0.75f, 0.75f}, {400, 400});
    gem->addComponent<Sprite>("icon_diamond");
    Node* paper = canvas->createChild("Paper");
    paper->addComponent<UiRect>()->place({0.5f, 0.5f}, {1000, 200});
    paper->addComponent<Sprite>("white");
    Node* text = paper->createChild("Text");
    text->addComponent<UiRect>()->fill();
    text->addComponent<Label>("WWWWWWWW", 150, Color::black());

    for (int i = 0; i < 3; ++i) app->step();
    int w, h;
    app->window().drawableSize(w, h);
    ASSERT_EQ(w, 540);
    app->renderer().render(engine.system<RenderWorld>(), w, h);
    Image img = app->renderer().readPixels(w, h);
    EXPECT_EQ(engine.system<UiSystem>().stats().batches, 1) << "sprites and glyphs share one page";
    // Image rows run from the top; the UI's y runs up.
    const uint8_t* r = img.pixel(135, 960 - 240);
    EXPECT_GT(r[0], 240);
    EXPECT_LT(r[1], 15);
    EXPECT_LT(r[2], 15);
    const uint8_t* g = img.pixel(405, 960 - 720 + 10);  // the gem's lower facets are cyan-blue
    EXPECT_GT(g[2], 150);
    EXPECT_LT(g[0], 140);
    // The label's row holds dark glyph pixels and white paper between them.
    int dark = 0, light = 0;
    for (int x = 40; x < 500; ++x) {
        const uint8_t* p = img.pixel(x, 480);
        dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
        light += p[0] > 230 && p[1] > 230 && p[2] > 230;
    }
    EXPECT_GT(dark, 40);
    EXPECT_GT(light, 40);
    // New glyphs after the page went up: only their rows are uploaded again, and they show.
    text->getComponent<Label>()->setText("@@@@@@");
    app->step();
    app->step();
    app->renderer().render(engine.system<RenderWorld>(), w, h);
    img = app->renderer().readPixels(w, h);
    int darkAgain = 0;
    for (int x = 40; x < 500; ++x) {
        const uint8_t* p = img.pixel(x, 480);
        darkAgain += p[0] < 60 && p[1] < 60 && p[2] < 60;
    }
    EXPECT_GT(darkAgain, 40);
    // Outside every widget: not the paper's white.
    const uint8_t* bg = img.pixel(270, 60);
    EXPECT_FALSE(bg[0] > 230 && bg[1] > 230 && bg[2] > 230);
}
