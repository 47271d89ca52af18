/*
 * Builds small scenes, runs whole frames and checks what the UI system makes of them: rectangles,
 * hit tests, pointer and key input, focus, panel alpha and the draw list. A test puts nodes on the
 * fixture's canvas and calls frame() so that the rects exist, then feeds presses or keys and reads
 * the widgets' events and the system's stats. A change of layout or text needs another frame()
 * before it is read. Positions are screen pixels with y running up; the default screen is 1080 ×
 * 1920, where one canvas unit is one pixel.
 */
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/scene/Script.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiFonts.h"

using namespace platform;
using uitest::UiFixture;

namespace {

// What the game's touch input would see of the pointer, frame by frame.
class TouchWatcher : public Script {
public:
    // These count frames, so a press held for several frames keeps raising helds. A sum of zero
    // means that no part of a gesture got through to the game, not even its release.
    int downs = 0, ups = 0, helds = 0;
    void update() override {
        downs += Input::pointerDown();
        ups += Input::pointerUp();
        helds += Input::pointerHeld();
    }
};

// The hundredth of a pixel leaves room for float rounding in scaled layouts, where a factor such
// as 1.1456 has no exact value.
void expectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

}  // namespace

TEST(UiLayout, AnchorsHoldAtThreeAspectRatios) {
    struct Case {
        int w, h;
        float scale;  // match 0.5 between width and height
    } cases[] = {{1080, 1920, 1.0f}, {1080, 2520, 1.1456439f}, {1920, 1080, 1.0f}};
    for (const auto& c : cases) {
        UiFixture f(c.w, c.h);
        // Top-right corner button, bottom bar stretched with 20-unit margins, centred dialog.
        Node* corner = f.node("Pause", {1, 1}, {100, 100});
        // With the pivot at the rect's own top-right corner, the -20 offset is the gap to the
        // screen's edge. The left edge is then 20 + 100 = 120 units in from the right; with a
        // centred pivot it would be 70.
        corner->getComponent<UiRect>()->place({1, 1}, {100, 100}, {-20, -20}, {1, 1});
        Node* bar = f.canvasNode->createChild("Bar");
        auto* br = bar->addComponent<UiRect>();
        // Anchors at both bottom corners make the width follow the screen, and the offsets count
        // from those anchors: 20 in from either side, and from 20 up to 80, which gives the height
        // of 60 units.
        br->setAnchors({0, 0}, {1, 0});
        br->setOffsets({20, 20}, {-20, 80});
        Node* dialog = f.node("Dialog", {0.5f, 0.5f}, {600, 400});
        f.frame();
        // The canvas supplies the scale for the rects below, so they test the layout alone; the
        // next line is what ties that scale to the worked-out number.
        const float s = f.canvas->scaleFor(static_cast<float>(c.w), static_cast<float>(c.h));
        EXPECT_NEAR(s, c.scale, 1e-4f) << c.w << "x" << c.h;
        const float W = static_cast<float>(c.w), H = static_cast<float>(c.h);
        expectRect(corner->getComponent<UiRect>()->screenRect(), W - 120 * s, H - 120 * s, 100 * s, 100 * s);
        expectRect(br->screenRect(), 20 * s, 20 * s, W - 40 * s, 60 * s);
        expectRect(dialog->getComponent<UiRect>()->screenRect(), W / 2 - 300 * s, H / 2 - 200 * s, 600 * s, 400 * s);
        // World corners: bottom-left, top-left, top-right, bottom-right, in screen pixels.
        auto wc = br->worldCorners();
        EXPECT_NEAR(wc[0].x, 20 * s, 0.01f);
        EXPECT_NEAR(wc[1].y, 80 * s, 0.01f);
        EXPECT_NEAR(wc[2].x, W - 20 * s, 0.01f);
        EXPECT_NEAR(wc[3].y, 20 * s, 0.01f);
    }
}

// The position moves the centre from (540, 960) to (640, 910), and the scale of 2 grows the 200 ×
// 100 rect about that centre to 400 × 200, so its bottom-left corner lands at (440, 810). The
// inner margin of 10 units becomes 20 pixels on each side, which leaves 360 × 160.
TEST(UiLayout, NodePositionAndScaleMoveTheRectAndItsChildren) {
    UiFixture f;
    Node* box = f.node("Box", {0.5f, 0.5f}, {200, 100});
    Node* inner = box->createChild("Inner");
    inner->addComponent<UiRect>()->fill(10);
    box->setLocalPosition({100, -50, 0});
    box->setLocalScale({2, 2, 1});
    f.frame();
    expectRect(box->getComponent<UiRect>()->screenRect(), 540 + 100 - 200, 960 - 50 - 100, 400, 200);
    // Children lay out in the scaled rect, their offsets scaled too.
    expectRect(inner->getComponent<UiRect>()->screenRect(), 440 + 20, 810 + 20, 360, 160);
}

// The button spans 390 to 690 across and 900 to 1020 up, so (700, 1500) is off it and (560, 970)
// on it. The press stays the button's until the release: pressed() drops while the pointer is
// away, but coming back before letting go still clicks.
TEST(UiInput, APressOnAButtonIsCapturedAndNeverReachesTheTouchInput) {
    UiFixture f;
    auto* watcher = f.engine.createNode("Game")->addComponent<TouchWatcher>();
    Node* b = f.node("Button", {0.5f, 0.5f}, {300, 120});
    auto* button = b->addComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    f.frame();  // laid out
    f.press({540, 960});
    EXPECT_TRUE(button->pressed());
    f.move({700, 1500});  // a drag that would be a swipe
    EXPECT_FALSE(button->pressed());
    f.move({560, 970});
    f.release({560, 970});
    EXPECT_EQ(clicks, 1);
    // Ups and helds matter as much as downs: if the capture ended at the button's edge, the game
    // would see the rest of the drag.
    EXPECT_EQ(watcher->downs + watcher->ups + watcher->helds, 0);
    // A press that misses every widget is the game's.
    f.press({100, 100});
    f.release({100, 300});
    EXPECT_EQ(watcher->downs, 1);
    EXPECT_EQ(watcher->ups, 1);
    EXPECT_EQ(clicks, 1);
    // Released off the button: no click, and still not the game's.
    f.press({540, 960});
    f.release({100, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(watcher->downs, 1);
    EXPECT_EQ(watcher->ups, 1);
}

// Back spans 340 to 740 across and Front 440 to 640. The centre therefore lies on both, while x =
// 540 + 150 = 690 finds Back alone.
TEST(UiInput, TheTopWidgetTakesThePressAndTheLayerMaskDecides) {
    UiFixture f;
    Node* back = f.node("Back", {0.5f, 0.5f}, {400, 400});
    auto* under = back->addComponent<Button>();
    Node* front = f.node("Front", {0.5f, 0.5f}, {200, 200});  // drawn later: on top
    auto* over = front->addComponent<Button>();
    front->getComponent<UiRect>()->setLayer(8);
    // This node covers the centre too, over its parent. If its sprite took presses, the checks
    // below that expect Back at the centre would get the sprite instead.
    Node* child = f.node("Child", {0.5f, 0.5f}, {50, 50}, back);  // child of the lower one
    auto* label = child->addComponent<Sprite>("nothing");         // not a raycast target
    (void)label;
    f.frame();
    EXPECT_EQ(f.ui().hitTest({540, 960}), over);
    EXPECT_EQ(f.ui().hitTest({540 + 150, 960}), under);
    EXPECT_EQ(f.ui().hitTest({10, 10}), nullptr);

    auto* cam = f.engine.createNode("UICamera")->addComponent<UiCamera>();
    // No frame is run between a change of the mask and the next hit test, so the mask has to count
    // at the moment of the call and not only at the next layout.
    cam->setEventReceiverMask(UiCamera::layerBit(UiRect::kDefaultLayer));
    EXPECT_EQ(f.ui().hitTest({540, 960}), under) << "layer 8 is deaf, the one below takes it";
    cam->setEventReceiverMask(UiCamera::layerBit(8));
    EXPECT_EQ(f.ui().hitTest({540 + 150, 960}), nullptr);
    cam->node()->setActive(false);
    EXPECT_EQ(f.ui().hitTest({540 + 150, 960}), under) << "no active UI camera: every layer";

    // An inactive or faded-out node is neither drawn nor hit.
    front->setActive(false);
    f.frame();
    EXPECT_EQ(f.ui().hitTest({540, 960}), under);
    // An alpha of 0 takes Back and its child out of the hit test, and with Front inactive nothing
    // is left at the centre.
    back->addComponent<Panel>(0.0f);
    f.frame();
    EXPECT_EQ(f.ui().hitTest({540, 960}), nullptr);
}

// A rect's alpha is the product of the panels from the top of the tree down to it. The leaf has no
// panel of its own and gets 0.5 × 0.5 = 0.25, while the outer rect sees only its own 0.5.
TEST(UiPanels, AlphaMultipliesDownTheTreeAndFadeTweensDriveIt) {
    UiFixture f;
    Node* outer = f.node("Outer", {0.5f, 0.5f}, {500, 500});
    auto* p1 = outer->addComponent<Panel>(0.5f);
    Node* inner = f.node("Inner", {0.5f, 0.5f}, {100, 100}, outer);
    inner->addComponent<Panel>(0.5f);
    Node* leaf = f.node("Leaf", {0.5f, 0.5f}, {10, 10}, inner);
    f.frame();
    EXPECT_FLOAT_EQ(leaf->getComponent<UiRect>()->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(outer->getComponent<UiRect>()->alpha(), 0.5f);

    TweenParams params;
    params.time = 1.0f;
    params.ease = Ease::Linear;
    Tween::fadeTo(outer, 1.0f, params);
    // Thirty frames are about half of the one-second fade, so the outer alpha is halfway from 0.5
    // to 1, at 0.75, and the leaf at 0.75 × 0.5 = 0.375. One frame moves the outer alpha by about
    // 0.0083, so the tolerances allow for roughly two frames of slip.
    for (int i = 0; i < 30; ++i) f.frame();
    EXPECT_NEAR(p1->alpha(), 0.75f, 0.02f);
    EXPECT_NEAR(leaf->getComponent<UiRect>()->alpha(), 0.375f, 0.01f);
    // Seventy frames in all run past the end of the fade. The tween must stop on its target
    // without overshooting, which is why the comparison is tight here.
    for (int i = 0; i < 40; ++i) f.frame();
    EXPECT_FLOAT_EQ(p1->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(leaf->getComponent<UiRect>()->alpha(), 0.5f);
}

TEST(UiWidgets, SliderToggleAndButtonRaiseTheirEvents) {
    UiFixture f;
    Node* s = f.node("Slider", {0.5f, 0.5f}, {1000, 50});
    auto* slider = s->addComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.add([&](float v) { values.push_back(v); });
    Node* t = f.node("Toggle", {0.5f, 0.2f}, {100, 100});
    auto* toggle = t->addComponent<Toggle>();
    std::vector<bool> states;
    toggle->onValueChanged.add([&](bool on) { states.push_back(on); });
    Node* b = f.node("Button", {0.5f, 0.8f}, {200, 100});
    auto* button = b->addComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    f.frame();

    // The slider runs from x = 40 to x = 1040, so 290 gives 250 / 1000 = 0.25 and 790 gives 0.75.
    // The press itself already sets a value, and the release at the clamped end adds no fourth
    // event.
    f.press({540 - 250, 960});  // a quarter along
    f.move({540 + 250, 960});
    f.move({2000, 960});  // beyond the end: clamped
    f.release({2000, 960});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.25f, 1e-4f);
    EXPECT_NEAR(values[1], 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(values[2], 1.0f);
    // A NaN must not stick: the call after it still has to clamp -3 to the lower end of the range.
    slider->setValue(std::nanf(""));
    slider->setValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);

    // The toggle's centre is at 0.2 × 1920 = 384. It starts off, so two clicks report true, then
    // false.
    for (int i = 0; i < 2; ++i) {
        f.press({540, 384});
        f.release({540, 384});
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    // Passing false as the second argument changes the state silently, so the list keeps the two
    // entries from the clicks.
    toggle->setIsOn(true, false);
    EXPECT_EQ(states.size(), 2u);

    button->setInteractable(false);
    f.press({540, 1536});
    f.release({540, 1536});
    EXPECT_EQ(clicks, 0) << "a disabled button swallows the press and does nothing";
    button->setInteractable(true);
    f.press({540, 1536});
    f.release({540, 1536});
    EXPECT_EQ(clicks, 1);
}

// Presses one key on the next frame.
struct KeyScript : InputSource {
    // Holds a single press. The poll hands it over and clears it, so a later frame sees no key
    // unless the test sets one again.
    Key key = Key::Unknown;
    void poll(Engine&, InputState& s) override {
        if (key != Key::Unknown) s.pressKey(key);
        key = Key::Unknown;
    }
};

// The focus goes Mid, Top, Mid, Right, Mid, Volume. Each step has a widget straight in line with
// the arrow, so the path does not depend on how diagonal neighbours are ranked.
TEST(UiFocus, ArrowsMoveTheFocusEnterClicksEscapeIsBack) {
    UiFixture f;
    KeyScript keys;
    f.engine.setInputSource(&keys);
    auto* top = f.node("Top", {0.5f, 0.7f}, {300, 100})->addComponent<Button>();
    auto* mid = f.node("Mid", {0.5f, 0.5f}, {300, 100})->addComponent<Button>();
    auto* right = f.node("Right", {0.9f, 0.5f}, {100, 100})->addComponent<Button>();
    auto* slider = f.node("Volume", {0.5f, 0.3f}, {600, 50})->addComponent<Slider>();
    int topClicks = 0, backs = 0;
    top->onClick.add([&] { ++topClicks; });
    f.ui().onBack.add([&] { ++backs; });
    f.frame();
    auto press = [&](Key k) {
        keys.key = k;
        f.frame();
    };
    press(Key::Down);
    EXPECT_EQ(f.ui().focused(), nullptr) << "navigation waits for a first focus";
    f.ui().setFocus(mid);
    press(Key::Up);
    EXPECT_EQ(f.ui().focused(), top);
    press(Key::Return);
    EXPECT_EQ(topClicks, 1);
    press(Key::Down);
    press(Key::Right);
    EXPECT_EQ(f.ui().focused(), right);
    press(Key::Left);
    press(Key::Down);
    EXPECT_EQ(f.ui().focused(), slider);
    press(Key::Right);
    EXPECT_NEAR(slider->value(), 0.1f, 1e-5f) << "left/right step a focused slider";
    press(Key::Escape);
    EXPECT_EQ(backs, 1);
}

TEST(UiFocus, TheFocusedWidgetOfEveryKindIsDrawnWithARingAroundIt) {
    UiFixture f;
    f.ui().loadDefaultAtlas();
    Widget* widgets[] = {f.node("Button", {0.3f, 0.7f}, {300, 100})->addComponent<Button>(),
                         f.node("Toggle", {0.7f, 0.7f}, {120, 120})->addComponent<Toggle>(),
                         f.node("Slider", {0.5f, 0.3f}, {600, 50})->addComponent<Slider>()};
    // What is drawn outside a widget's rect, by side: the ring shows on all four.
    auto outside = [&](const Widget* w) {
        const ScreenRect& r = w->rect()->screenRect();
        int sides[4] = {0, 0, 0, 0};
        for (const OverlayVertex& v : f.ui().drawList().vertices()) {
            // The ring is looked for in a band from 1 to 40 pixels outside the rect. The first
            // pixel is left out so that the widget's own edge vertices do not count, and the limit
            // keeps the neighbours out: Button ends at x = 474 and Toggle starts at 696.
            const bool across = v.y > r.y - 40 && v.y<r.yMax() + 40, along = v.x> r.x - 40 && v.x < r.xMax() + 40;
            if (across && v.x < r.x - 1 && v.x > r.x - 40) sides[0] = 1;
            if (across && v.x > r.xMax() + 1 && v.x < r.xMax() + 40) sides[1] = 1;
            if (along && v.y < r.y - 1 && v.y > r.y - 40) sides[2] = 1;
            if (along && v.y > r.yMax() + 1 && v.y < r.yMax() + 40) sides[3] = 1;
        }
        return sides[0] + sides[1] + sides[2] + sides[3];
    };
    for (Widget* w : widgets) {
        SCOPED_TRACE(w->node()->name());
        // The unfocused frame shows that the widget's own drawing stays inside its rect; without
        // it, the four sides found below could not be put down to the ring.
        f.ui().setFocus(nullptr);
        f.frame();
        EXPECT_EQ(outside(w), 0);
        f.ui().setFocus(w);
        f.frame();
        EXPECT_EQ(outside(w), 4);
        for (Widget* other : widgets)
            if (other != w) {
                EXPECT_EQ(outside(other), 0) << other->node()->name();
            }
        // A widget that cannot be used now has no focus and shows none.
        w->setInteractable(false);
        f.frame();
        EXPECT_EQ(outside(w), 0);
        // Made usable again so that in later rounds this widget shows no ring because another has
        // the focus, not because it is disabled.
        w->setInteractable(true);
    }
}

TEST(UiFocus, GamepadASubmitsAndBIsBackWithoutMovingTheFocus) {
    UiFixture f;
    struct PadScript : InputSource {
        std::vector<Key> keys;
        void poll(Engine&, InputState& s) override {
            // All the keys go into one frame, since the test depends on a button and an arrow
            // arriving together.
            for (Key k : keys) s.pressKey(k);
            keys.clear();
        }
    } pad;
    f.engine.setInputSource(&pad);
    auto* top = f.node("Top", {0.5f, 0.7f}, {300, 100})->addComponent<Button>();
    auto* low = f.node("Low", {0.5f, 0.3f}, {300, 100})->addComponent<Button>();
    int clicks = 0, backs = 0;
    low->onClick.add([&] { ++clicks; });
    f.ui().onBack.add([&] { ++backs; });
    f.frame();
    f.ui().setFocus(low);
    // Top lies above Low, so the Up would move the focus if it were taken as navigation. The A in
    // the same frame has to win, and the click must land on Low.
    pad.keys = {Key::Up, Key::GamepadA};  // how the event pump reports the A button
    f.frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.ui().focused(), low);
    pad.keys = {Key::Down, Key::GamepadB};
    f.frame();
    EXPECT_EQ(backs, 1);
    // The counterpart to the A press: this proves that Top can be reached from Low, so the focus
    // stayed put earlier because of the button and not for lack of a neighbour.
    pad.keys = {Key::Up};  // the D-pad alone navigates
    f.frame();
    EXPECT_EQ(f.ui().focused(), top);
}

// A dialog over a menu: the menu's buttons lie behind the dialog's backdrop, and an overlay
// canvas can lie over both. Keys reach only what a finger could press.
TEST(UiFocus, KeysReachOnlyWhatAFingerCouldPressAndEscapePressesTheTopCancelButton) {
    // The buttons stand in one column, by height: Play 1536, Close 960, Ok 672, Quit 384. The
    // dialog comes later in the tree than Play and Quit and fills the screen, so its backdrop
    // covers both of them.
    UiFixture f;
    KeyScript keys;
    f.engine.setInputSource(&keys);
    auto* play = f.node("Play", {0.5f, 0.8f}, {300, 100})->addComponent<Button>();
    auto* quit = f.node("Quit", {0.5f, 0.2f}, {300, 100})->addComponent<Button>();
    Node* dialog = f.node("Dialog", {0.5f, 0.5f}, {1080, 1920});
    dialog->addComponent<Sprite>("white")->setRaycastTarget(true);  // the backdrop takes the taps
    Node* closeNode = dialog->createChild("Close");
    closeNode->addComponent<UiRect>()->place({0.5f, 0.5f}, {300, 100});
    auto* close = closeNode->addComponent<Button>();
    Node* okNode = dialog->createChild("Ok");
    okNode->addComponent<UiRect>()->place({0.5f, 0.35f}, {300, 100});
    auto* ok = okNode->addComponent<Button>();
    int plays = 0, quits = 0, closes = 0, backs = 0;
    play->onClick.add([&] { ++plays; });
    quit->onClick.add([&] { ++quits; });
    close->onClick.add([&] {
        ++closes;
        dialog->setActive(false);
    });
    f.ui().onBack.add([&] { ++backs; });
    f.frame();
    auto press = [&](Key k) {
        keys.key = k;
        f.frame();
    };
    EXPECT_FALSE(f.ui().reachable(play));
    EXPECT_TRUE(f.ui().reachable(close));
    f.ui().setFocus(close);
    press(Key::Up);  // the menu's button above lies behind the backdrop
    EXPECT_EQ(f.ui().focused(), close);
    press(Key::Down);
    EXPECT_EQ(f.ui().focused(), ok);
    press(Key::Down);
    EXPECT_EQ(f.ui().focused(), ok);
    // The focus can be set on a covered button, so reachability has to be checked again when a key
    // arrives. From Quit's height the nearest reachable button upwards is Ok.
    f.ui().setFocus(quit);  // a focus left behind the dialog: Enter presses nothing there
    press(Key::Return);
    EXPECT_EQ(quits, 0);
    press(Key::Up);
    EXPECT_EQ(f.ui().focused(), ok);

    // Escape presses the cancel button on top, and raises no back as well.
    close->setCancel(true);
    press(Key::Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(backs, 0);
    // Close's handler has hidden the dialog during the key press. Another frame is run before
    // reachable() is asked, so that the answer comes from a layout without the backdrop.
    f.frame();
    EXPECT_TRUE(f.ui().reachable(play));
    f.ui().setFocus(play);
    press(Key::Return);
    EXPECT_EQ(plays, 1);
    // A cancel button under an overlay is not pressed: the back goes to whoever listens.
    dialog->setActive(true);
    Node* overlay = f.canvasNode->createChild("Overlay");
    overlay->addComponent<UiCanvas>()->setSortOrder(1);
    overlay->addComponent<UiRect>()->fill();
    overlay->addComponent<Sprite>("white")->setRaycastTarget(true);
    f.frame();
    press(Key::Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(backs, 1);
}

TEST(UiLayout, ACanvasInsideAnotherIsDrawnOnceOverItAndWidgetsOfAGoneNodeAreNot) {
    UiFixture f;
    Node* back = f.node("Back", {0.5f, 0.5f}, {400, 400});
    back->addComponent<Sprite>("white");
    // A canvas below the first canvas's tree, drawn over it by its own sort order.
    Node* overlay = f.canvasNode->createChild("Overlay");
    overlay->addComponent<UiCanvas>()->setSortOrder(1);
    Node* front = overlay->createChild("Front");
    front->addComponent<UiRect>()->place({0.5f, 0.5f}, {100, 100});
    auto* frontSprite = front->addComponent<Sprite>("white");
    Node* gone = f.node("Gone", {0.2f, 0.2f}, {50, 50});
    gone->addComponent<Sprite>("white");
    gone->addComponent<Panel>(0.5f);
    f.frame();
    // Widgets are counted, not nodes: the sprites of Back and Front, and the sprite and panel of
    // Gone. If the overlay were drawn both as a canvas and as a child of the first one, Front
    // would count twice and make it five.
    EXPECT_EQ(f.ui().stats().widgetsDrawn, 4);
    // The overlay's rect is the screen, not a rect anchored in its parent's.
    expectRect(overlay->getComponent<UiRect>()->screenRect(), 0, 0, 1080, 1920);
    EXPECT_EQ(f.ui().hitTest({540, 960}), nullptr);  // sprites take no presses unless asked
    frontSprite->setRaycastTarget(true);
    back->getComponent<Sprite>()->setRaycastTarget(true);
    f.frame();
    // Both sprites take presses now and both cover the centre, so the canvas's sort order decides.
    EXPECT_EQ(f.ui().hitTest({540, 960}), frontSprite);
    Node::destroy(gone);
    f.frame();
    f.frame();
    EXPECT_EQ(f.ui().stats().widgetsDrawn, 2);
}

// With drawing off (a headless run) the widgets are still laid out, shaped and pressed; only the
// draw list stays empty.
TEST(UiLayout, WithDrawingOffWidgetsAreLaidOutAndPressedButNothingIsDrawn) {
    UiFixture f;
    Node* b = f.node("Button", {0.5f, 0.5f}, {300, 120});
    auto* button = b->addComponent<Button>();
    b->addComponent<Sprite>("button_blue");
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    auto* label = f.node("Label", {0.5f, 0.2f}, {600, 100})->addComponent<Label>("Hello", 40);
    f.frame();
    // Kept for the last line of the test, which is why the label's text has to go back to
    // \"Hello\" before the counts are compared.
    const int drawnQuads = f.ui().stats().quads;
    EXPECT_GT(drawnQuads, 0);

    f.ui().setDrawing(false);
    label->setText("Hello, world");
    f.frame();
    EXPECT_EQ(f.ui().stats().quads, 0);
    EXPECT_EQ(f.ui().drawList().quadCount(), 0u);
    // The count goes by layout and not by quads: the Button, the Sprite and the Label are still
    // three.
    EXPECT_EQ(f.ui().stats().widgetsDrawn, 3);
    EXPECT_TRUE(b->getComponent<UiRect>()->visible());
    // Without fonts there is nothing to measure, so only this check is left out and the rest of
    // the test still runs.
    if (f.ui().fonts().faceCount() > 0) {
        EXPECT_GT(label->textWidth(), 100.0f) << "still shaped";
    }
    f.press({540, 960});
    f.release({540, 960});
    EXPECT_EQ(clicks, 1);

    f.ui().setDrawing(true);
    label->setText("Hello");
    f.frame();
    EXPECT_EQ(f.ui().stats().quads, drawnQuads);
}
