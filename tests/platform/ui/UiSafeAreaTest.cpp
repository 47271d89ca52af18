#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

// A display cutout: every canvas lays out inside the safe area, so corner widgets keep clear of
// it and a press lands where the widget is drawn.
TEST(UiSafeArea, CanvasesLayOutInsideTheSafeAreaAndAreHitThere) {
    uitest::UiFixture f(1080, 2400);
    f.ui().setSafeArea({30, 140, 50, 90});  // left, top, right, bottom
    platform::Node* topRight = f.node("TopRight", {1, 1}, {200, 100});
    topRight->getComponent<platform::UiRect>()->place({1, 1}, {200, 100}, {-100, -50});
    platform::Node* bottomLeft = f.node("BottomLeft", {0, 0}, {200, 100});
    bottomLeft->getComponent<platform::UiRect>()->place({0, 0}, {200, 100}, {100, 50});
    platform::Node* full = f.node("Full", {0.5f, 0.5f}, {0, 0});
    full->getComponent<platform::UiRect>()->fill();
    f.frame();
    const platform::ScreenRect tr = topRight->getComponent<platform::UiRect>()->screenRect();
    const platform::ScreenRect bl = bottomLeft->getComponent<platform::UiRect>()->screenRect();
    const platform::ScreenRect all = full->getComponent<platform::UiRect>()->screenRect();
    EXPECT_NEAR(tr.x + tr.width, 1080 - 50, 0.01f);
    EXPECT_NEAR(tr.y + tr.height, 2400 - 140, 0.01f);
    EXPECT_NEAR(bl.x, 30, 0.01f);
    EXPECT_NEAR(bl.y, 90, 0.01f);
    EXPECT_NEAR(all.x, 30, 0.01f);
    EXPECT_NEAR(all.width, 1000, 0.01f);
    EXPECT_NEAR(all.height, 2170, 0.01f);
    // Scaled to the safe height's share, as for a screen of that size.
    EXPECT_NEAR(tr.height, 100 * f.canvas->scaleFor(1000, 2170), 0.01f);
    const auto at = f.ui().clickPoint("Canvas/TopRight");
    ASSERT_TRUE(at);
    EXPECT_LT(at->x, 1080 - 50);
    EXPECT_LT(at->y, 2400 - 140);
}

// Where only fingers play there is no focus to follow: the focused button draws no ring.
TEST(UiTouchOnly, TheFocusedButtonDrawsNoRing) {
    uitest::UiFixture f;
    platform::Node* n = f.node("Button", {0.5f, 0.5f}, {300, 120});
    auto* button = n->addComponent<platform::Button>("white");
    f.frame();
    f.ui().setFocus(button);
    f.frame();
    const int withRing = f.ui().stats().quads;
    f.engine.input().touchOnly = true;
    f.frame();
    EXPECT_EQ(f.ui().focused(), button);
    EXPECT_EQ(f.ui().stats().quads, withRing - 8) << "the ring's two bands of four sides";
}
