// Labels: shaping, wrapping, the CJK fallback, missing glyphs, and the atlas the glyphs go to.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiFonts.h"

using namespace platform;

namespace {

// Puts each label in a node of its own at the centre of the canvas. Labels may overlap, as the
// tests read widths, line counts and shape counts, not pixels. On the fixture's default screen a
// font size of 40 is 40 pixels.
struct TextFixture : uitest::UiFixture {
    Label* add(const char* name, const std::string& text, Vector2 size = {1000, 200}, int fontSize = 40) {
        return node(name, {0.5f, 0.5f}, size)->addComponent<Label>(text, fontSize);
    }
};

}  // namespace

// Widths are compared with one another rather than with fixed numbers, which would depend on the
// font. Doubling the size should double the width, give or take 8 %, and the empty label must
// measure exactly 0.
TEST(UiText, WidthsGrowWithTheTextAndFollowTheFontSize) {
    TextFixture f;
    if (f.ui().fonts().faceCount() < 2) GTEST_SKIP() << "fonts not installed (scripts/setup-deps)";
    auto* a = f.add("A", "Hello");
    auto* b = f.add("B", "Hello, world");
    auto* c = f.add("C", "Hello", {1000, 200}, 80);
    auto* empty = f.add("D", "");
    f.frame();
    EXPECT_GT(a->textWidth(), 60.0f);
    EXPECT_GT(b->textWidth(), a->textWidth() * 1.8f);
    EXPECT_NEAR(c->textWidth(), a->textWidth() * 2, a->textWidth() * 0.08f);
    EXPECT_EQ(empty->textWidth(), 0.0f);
    EXPECT_EQ(a->lineCount(), 1);
}

// A line break in the text counts even with wrapping off, and an empty line counts as a line, so
// the third case has four. In the last case a Chinese character is about as wide as the font size:
// ten of 40 pixels fit into 400, and 23 characters make lines of 10, 10 and 3.
TEST(UiText, WrapsAtSpacesWithinTheWidthAndAnywhereBetweenChineseCharacters) {
    TextFixture f;
    if (f.ui().fonts().faceCount() < 2) GTEST_SKIP() << "fonts not installed (scripts/setup-deps)";
    struct Case {
        const char* text;
        float width;
        bool wrap;
        int minLines, maxLines;  // the exact breaks depend on the font's advances
    } cases[] = {
        {"one two three four five six seven eight", 300, true, 3, 4},
        {"one two three four five six seven eight", 300, false, 1, 1},
        {"first\nsecond\n\nfourth", 1000, false, 4, 4},
        {"Averyveryverylongwordwithoutanyspace", 200, true, 4, 6},  // no space: broken where it overflows
        {"标签会在其矩形的宽度处自动换行每一行都保持对齐", 400, true, 3, 3},
    };
    for (const auto& c : cases) {
        auto* l = f.add(c.text, c.text, {c.width, 400});
        l->setWrap(c.wrap);
        f.frame();
        EXPECT_GE(l->lineCount(), c.minLines) << c.text;
        EXPECT_LE(l->lineCount(), c.maxLines) << c.text;
        if (c.wrap) {
            // The bound holds for the long word as well, so it must really be broken and not just
            // stick out of its rect. The half pixel allows for rounding.
            EXPECT_LE(l->textWidth(), c.width + 0.5f) << c.text;
        }
        l->node()->setActive(false);
    }
}

TEST(UiText, ChineseComesFromTheFallbackFontAndAMissingGlyphIsABoxLoggedOnce) {
    TextFixture f;
    auto& fonts = f.ui().fonts();
    if (fonts.faceCount() < 2) GTEST_SKIP() << "fonts not installed (scripts/setup-deps)";
    // Face 0 is asked first and serves Latin text; only a character it lacks goes on to face 1.
    EXPECT_EQ(fonts.glyph('A', 32).face, 0);
    const auto& zh = fonts.glyph(0x4E2D, 32);  // 中
    EXPECT_EQ(zh.face, 1);
    EXPECT_FALSE(zh.missing);
    EXPECT_GT(zh.width, 10);
    CaptureLogSink log;
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows: written as one, \\xB8b would be a single escape.
    auto* l = f.add("L",
                    "a\xF0\x9F\x9B\xB8"
                    "b\xF0\x9F\x9B\xB8");  // U+1F6F8 twice
    auto* m = f.add("M", "\xF0\x9F\x9B\xB8");
    f.frame();
    EXPECT_GT(m->textWidth(), 5.0f) << "the box takes room";
    EXPECT_TRUE(fonts.glyph(0x1F6F8, 40).missing);
    // The character is drawn three times in two labels and looked up once more directly, yet only
    // the first miss may log.
    int logged = 0;
    for (const auto& e : log.entries) logged += e.text == "UiFonts: no font has U+1F6F8; drawn as a box";
    EXPECT_EQ(logged, 1);
    // Two boxes plus the letters a and b must be wider than two boxes alone.
    EXPECT_GT(l->textWidth(), m->textWidth() * 2);
    // Broken UTF-8 reads as replacement characters, not as a crash or a hang.
    // One bad sequence is one U+FFFD: the cut-short "\xE2\x82" is one, and a sequence cut at the end too.
    auto* broken = f.add("Broken", std::string("ok\xC3\x28\xE2\x82 \xFF\xF0\x9F", 10));
    // The same text with the replacements written out. C3 is not followed by a continuation byte,
    // so it gives one and the bracket after it survives; E2 82 gives one, FF gives one, and F0 9F
    // at the end gives one. Equal widths show that neither more nor fewer were made.
    auto* same = f.add("Same", "ok\uFFFD(\uFFFD \uFFFD\uFFFD");
    f.frame();
    EXPECT_EQ(broken->lineCount(), 1);
    EXPECT_FLOAT_EQ(broken->textWidth(), same->textWidth());
}

// Two separate savings are checked: a glyph is rasterised once for all labels that use it, and a
// label is shaped again only when its text or its pixel size changes.
TEST(UiText, GlyphsAreRasterisedOnceAndSteadyLabelsAreNotShapedAgain) {
    TextFixture f;
    if (f.ui().fonts().faceCount() < 2) GTEST_SKIP() << "fonts not installed (scripts/setup-deps)";
    auto* a = f.add("A", "Score 12345");
    auto* b = f.add("B", "12345 Score");
    f.frame();
    const size_t rasterised = f.ui().fonts().rasterised();
    const uint32_t shapedA = a->shapeCount(), shapedB = b->shapeCount();
    EXPECT_EQ(shapedA, 1u);
    for (int i = 0; i < 5; ++i) {
        a->setText("Score 12345");  // the same text: nothing to do
        f.frame();
    }
    EXPECT_EQ(a->shapeCount(), shapedA);
    EXPECT_EQ(b->shapeCount(), shapedB);
    // The stat covers the last frame alone, unlike shapeCount(), which keeps adding up over the
    // label's life.
    EXPECT_EQ(f.ui().stats().labelsShaped, 0);
    a->setText("Score 54321");  // new order, same glyphs
    f.frame();
    EXPECT_EQ(a->shapeCount(), shapedA + 1);
    EXPECT_EQ(f.ui().stats().labelsShaped, 1);
    EXPECT_EQ(f.ui().fonts().rasterised(), rasterised);
    // A new screen size scales the canvas: shaped again at the new pixel size.
    f.engine.input().screenWidth = 540;
    // Half the reference size in both directions gives a scale of 0.5, so the font goes from 40 to
    // 20 pixels. The count is two above the start: one for the new text, one for the new size.
    f.engine.input().screenHeight = 960;
    f.frame();
    EXPECT_EQ(a->shapeCount(), shapedA + 2);
}

TEST(UiAtlas, GlyphsFillThePageAroundTheSpritesThenOpenAnother) {
    UiAtlas atlas;
    EXPECT_EQ(atlas.pageCount(), 1u);
    const OverlayTexture* page = nullptr;
    int x = 0, y = 0;
    int placed = 0;
    std::vector<std::array<int, 2>> spots;
    // The limit on placed ends the loop if a second page never opens; the page count below then
    // fails instead of the test hanging.
    while (atlas.pageCount() == 1 && placed < 10000) {
        ASSERT_TRUE(atlas.allocate(60, 60, page, x, y));
        // The region that opened the second page is left out, since its coordinates belong to that
        // page and could match a spot on the first without overlapping it.
        if (atlas.pageCount() == 1) spots.push_back({x, y});
        ++placed;
    }
    EXPECT_EQ(atlas.pageCount(), 2u);
    EXPECT_GT(placed, 200);  // 1024² holds about 16 × 16 of them with their gaps
    // No two regions overlap (each keeps a one-texel gap).
    for (size_t i = 0; i < spots.size(); ++i)
        for (size_t j = i + 1; j < spots.size(); ++j)
            EXPECT_TRUE(std::abs(spots[i][0] - spots[j][0]) >= 62 || std::abs(spots[i][1] - spots[j][1]) >= 62);
    // A region exactly as wide as a page is refused too, because the gap around it no longer fits.
    EXPECT_FALSE(atlas.allocate(UiAtlas::kPageSize, 10, page, x, y)) << "larger than a page";
}

// Loads the same atlas twice, once in full and once as names and rectangles only, so that the full
// one can serve as the yardstick for the other before and after its pixels are decoded.
TEST(UiAtlas, AnIndexAloneKeepsTheSpritesWithoutPixelsUntilTheyAreAskedFor) {
    const auto dir = platform::Resources::assetsRoot() / "ui";
    UiAtlas full, index;
    ASSERT_TRUE(full.loadSprites(dir / "ui_atlas.png", dir / "ui_atlas.json"));
    ASSERT_TRUE(index.loadSpriteIndex(dir / "ui_atlas.png", dir / "ui_atlas.json"));
    EXPECT_FALSE(index.hasPixels());
    EXPECT_TRUE(index.whitePage()->rgba.empty()) << "nothing decoded, nothing filled";
    ASSERT_GT(full.spriteCount(), 0u);
    EXPECT_EQ(index.spriteCount(), full.spriteCount());
    const AtlasSprite* a = full.sprite("button");
    const AtlasSprite* b = index.sprite("button");
    ASSERT_TRUE(a && b);
    const auto rectOf = [](const AtlasSprite* s) { return std::array<int, 4>{s->x, s->y, s->width, s->height}; };
    EXPECT_EQ(rectOf(b), rectOf(a));
    // Glyphs still find room on pages without pixels.
    const OverlayTexture* page = nullptr;
    int x = 0, y = 0;
    EXPECT_TRUE(index.allocate(12, 12, page, x, y));

    // Asked for, the pixels are those a full load gives, and glyphs start over.
    const uint32_t before = index.generation();
    // Loading the pixels drops the glyph regions handed out so far, such as the 12 × 12 one above.
    // The changed generation is the sign that stored coordinates no longer hold.
    ASSERT_TRUE(index.ensurePixels());
    EXPECT_TRUE(index.hasPixels());
    EXPECT_NE(index.generation(), before);
    // Compares the whole page byte for byte, so the glyph region allocated earlier must not have
    // left a trace in it.
    EXPECT_EQ(index.whitePage()->rgba, full.whitePage()->rgba);
    EXPECT_EQ(index.whiteU(), full.whiteU());
}

TEST(UiAtlas, AUiThatDoesNotDrawNeverDecodesTheAtlasAndOneThatDrawsDoes) {
    uitest::UiFixture f;
    // Has to come before the first frame, as a single frame with drawing on would already decode
    // the atlas.
    f.ui().setDrawing(false);
    Node* n = f.node("Box", {0.5f, 0.5f}, {100, 100});
    n->addComponent<Sprite>("button");
    n->addComponent<Label>("Hello");
    f.frame();
    EXPECT_TRUE(n->getComponent<UiRect>()->visible());
    EXPECT_FALSE(f.ui().atlas().hasPixels());
    f.ui().setDrawing(true);
    f.frame();
    EXPECT_TRUE(f.ui().atlas().hasPixels());
    EXPECT_GT(f.ui().stats().quads, 1);
}

TEST(UiAtlas, SpritesByNameUnknownOnesLogOnceAndBrokenFilesLeaveNoSprites) {
    uitest::UiFixture f;
    UiAtlas& atlas = f.ui().atlas();
    ASSERT_GT(atlas.spriteCount(), 20u) << "assets/ui/ui_atlas.* are committed";
    const AtlasSprite* button = atlas.sprite("button");
    ASSERT_NE(button, nullptr);
    EXPECT_GT(button->borderLeft, 0) << "buttons are nine-sliced";
    for (const char* name : {"button_pressed", "button_disabled", "panel", "bar_back", "bar_fill", "toggle_on",
                             "icon_diamond", "icon_magnet", "icon_pause", "icon_sound", "icon_music", "icon_store",
                             "icon_record", "count_1", "count_2", "count_3"})
        EXPECT_TRUE(atlas.hasSprite(name)) << name;

    // The sink is in place before the sprite is first looked up and stays until the end, so it
    // also catches the message about the broken files.
    CaptureLogSink log;
    Node* n = f.node("Unknown", {0.5f, 0.5f}, {100, 100});
    n->addComponent<Sprite>("no_such_sprite");
    f.frame();
    f.frame();
    // Two frames were run, so the name was wanted more than once, while the message below may
    // appear only once.
    EXPECT_EQ(f.ui().stats().quads, 0) << "an unknown sprite draws nothing";
    int logged = 0;
    for (const auto& e : log.entries) logged += e.text == "UiAtlas: no sprite 'no_such_sprite'";
    EXPECT_EQ(logged, 1);

    const auto dir = std::filesystem::temp_directory_path() / "ui_atlas_test";
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before loadSprites() reads it.
    std::ofstream(dir / "bad.json") << "{\"sprites\": [1, 2";
    std::ofstream(dir / "bad.png") << "not a png";
    UiAtlas broken;
    EXPECT_FALSE(broken.loadSprites(dir / "bad.png", dir / "bad.json"));
    EXPECT_TRUE(log.contains("UiAtlas: [" + (dir / "bad.json").string() + "] is not a sprite index"));
    EXPECT_EQ(broken.spriteCount(), 0u);
    const OverlayTexture* page = nullptr;
    int x = 0, y = 0;
    EXPECT_TRUE(broken.allocate(10, 10, page, x, y)) << "glyphs still have a page";
    // A fresh page is transparent white to its last pixel, so filtered glyph edges fade, not darken.
    const std::vector<uint8_t>& rgba = broken.whitePage()->rgba;
    ASSERT_EQ(rgba.size(), size_t{UiAtlas::kPageSize} * UiAtlas::kPageSize * 4);
    // Each offset is a multiple of 4 and so points at a red byte: pixel 1000 of the first row, the
    // second pixel of row 512, and the last pixel of the page. A fill that stopped early would
    // miss the later ones.
    for (size_t at : {size_t{4} * 1000, rgba.size() / 2 + 4, rgba.size() - 4}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(rgba[at], 255);
        EXPECT_EQ(rgba[at + 1], 255);
        EXPECT_EQ(rgba[at + 2], 255);
        EXPECT_EQ(rgba[at + 3], 0);
    }
    std::filesystem::remove_all(dir);
}
