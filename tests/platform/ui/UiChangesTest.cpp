// The layout and the draw list are made again only as far as something changed: every change
// below must leave what a whole layout from scratch would make (the system's own check compares
// the two after every frame), and a frame without changes must do no work.
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDraw.h"

using namespace platform;
using uitest::UiFixture;

namespace {

// A widget of a game's own, drawing a field of its own: set() tells the system, poke() does not.
class Lamp : public Widget {
public:
    // changed() is what makes the system draw the widget again; without it the list of an earlier
    // frame stays in use.
    void set(const Color& c) {
        shade_ = c;
        changed();
    }
    void poke(const Color& c) { shade_ = c; }

protected:
    void draw(UiDraw& d, float alpha) override {
        // The inherited alpha is multiplied in, so a shade alpha of 0.8 under an alpha of 0.5 is
        // drawn at 0.4.
        d.rect(rect()->screenRect(), {shade_.r, shade_.g, shade_.b, shade_.a * alpha});
    }

private:
    Color shade_ = Color::white();
};

// A board (panel and backdrop) with one widget of each kind, a group without a rect of its own,
// and a second canvas over the first.
struct Screen {
    // Declared first, so the engine and UI exist before the constructor body builds nodes in them.
    UiFixture f;
    Node *board, *title, *icon, *button, *slider, *toggle, *group, *inner, *lamp, *top;
    Screen() {
        // Starts off so that the later "touch only" step is a real change; each step in the table
        // has to cause work.
        f.engine.input().touchOnly = false;
        // The two languages give different texts for the same key, so switching between them
        // changes what is drawn.
        f.ui().localization().setTable("en", {{"title", "Title"}});
        f.ui().localization().setTable("xx", {{"title", "Titel"}});
        f.ui().localization().setLanguage("en");
        board = f.node("Board", {0.5f, 0.5f}, {800, 1200});
        board->addComponent<Sprite>("panel", Sprite::Type::Sliced);
        board->addComponent<Panel>(1.0f);
        title = f.node("Title", {0.5f, 0.9f}, {600, 100}, board);
        // The label starts empty: its text comes from the Localize beside it, which looks up
        // "title" and gives "Title" in "en".
        title->addComponent<Label>("", 48, Color::white())->setEffect(TextEffect::Shadow);
        title->addComponent<Localize>("title");
        icon = f.node("Icon", {0.2f, 0.7f}, {120, 120}, board);
        icon->addComponent<Sprite>("icon_diamond");
        button = f.node("Button", {0.5f, 0.6f}, {400, 120}, board);
        button->addComponent<Button>("button", "button_pressed");
        slider = f.node("Slider", {0.5f, 0.45f}, {500, 40}, board);
        slider->addComponent<Slider>()->setValue(0.3f);
        toggle = f.node("Toggle", {0.5f, 0.35f}, {120, 80}, board);
        toggle->addComponent<Toggle>(true);
        group = board->createChild("Group");  // no rect: its children hang on the board's
        inner = f.node("Inner", {0.8f, 0.2f}, {100, 100}, group);
        inner->addComponent<Sprite>("icon_diamond");
        lamp = f.node("Lamp", {0.2f, 0.2f}, {100, 100}, board);
        lamp->addComponent<Lamp>();
        Node* overlay = f.engine.createNode("Overlay");
        // Order 5 puts this canvas over the fixture's, which stands at 0, until the "canvas order"
        // step lifts that one to 9.
        overlay->addComponent<UiCanvas>()->setSortOrder(5);
        top = overlay->createChild("Top");
        top->addComponent<UiRect>()->place({0.5f, 0.1f}, {300, 80});
        top->addComponent<Label>("Over", 30, Color::black());
        // Turned on before the first frame, so that every frame the tests run is compared with a
        // whole layout.
        f.ui().setCheckLayout(true);
        // Lays out and draws everything once. Tests that read the stats straight after
        // construction see the counts of this full frame.
        f.frame();
    }
    UiRect* rect(Node* n) { return n->getComponent<UiRect>(); }
    // On the button, in the next frame.
    void pointer(uitest::PointerScript::Act act) {
        f.pointer.next = act;
        f.pointer.at = rect(button)->screenRect().center();
    }
};

}  // namespace

TEST(UiChanges, EveryChangeIsLaidOutAndDrawnAsAWholeLayoutWould) {
    Screen s;
    // Guards against an empty scene, where the two layouts would agree without proving anything.
    ASSERT_GT(s.f.ui().stats().quads, 10);
    ASSERT_EQ(s.f.ui().layoutMismatches(), 0);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // Fetched once and used by the lambdas below. The icon's pointer is good until the "destroyed"
    // step, so steps that use the icon must stay above it.
    auto* label = s.title->getComponent<Label>();
    auto* icon = s.icon->getComponent<Sprite>();
    auto* button = s.button->getComponent<Button>();
    auto* slider = s.slider->getComponent<Slider>();
    auto* toggle = s.toggle->getComponent<Toggle>();
    auto* panel = s.board->getComponent<Panel>();
    // The steps build on each other and their order matters: each starts from the state the ones
    // before left. The fill amount needs the Filled type set just before it, "touch only" needs a
    // focused widget, and a release needs its press. A step that sets a value already in place
    // would do no work and fail.
    const Change changes[] = {
        {"label text", [&] { label->setText("Another title"); }},
        {"label size", [&] { label->setFontSize(30); }},
        {"label alignment", [&] { label->setAlignment(HorizontalAlign::Left, VerticalAlign::Top); }},
        {"label wrap", [&] { label->setWrap(true); }},
        {"label effect", [&] { label->setEffect(TextEffect::Outline, Color::black(), 3); }},
        {"label colour",
         [&] {
             label->setColor({1, 0, 0, 1});
         }},
        {"language", [&] { s.f.ui().localization().setLanguage("xx"); }},
        {"sprite name", [&] { icon->setSpriteName("button"); }},
        {"sprite type", [&] { icon->setType(Sprite::Type::Filled); }},
        {"sprite fill", [&] { icon->setFillAmount(0.4f); }},
        {"sprite aspect", [&] { icon->setPreserveAspect(true); }},
        {"sprite colour",
         [&] {
             icon->setColor({0, 1, 0, 0.5f});
         }},
        {"button looks", [&] { button->setLooks("panel"); }},
        {"button off", [&] { button->setInteractable(false); }},
        {"button on", [&] { button->setInteractable(true); }},
        {"focus", [&] { s.f.ui().setFocus(button); }},
        {"touch only", [&] { s.f.engine.input().touchOnly = true; }},
        {"keys again", [&] { s.f.engine.input().touchOnly = false; }},
        {"focus moved", [&] { s.f.ui().setFocus(slider); }},
        {"press", [&] { s.pointer(uitest::PointerScript::Act::Press); }},
        {"release", [&] { s.pointer(uitest::PointerScript::Act::Release); }},
        {"slider value", [&] { slider->setValue(0.8f); }},
        {"slider looks", [&] { slider->setLooks("bar_back", "bar_fill", "toggle_on"); }},
        {"toggle", [&] { toggle->setIsOn(false); }},
        {"toggle looks", [&] { toggle->setLooks("toggle_off", "toggle_on"); }},
        {"own widget",
         [&] {
             s.lamp->getComponent<Lamp>()->set({0, 0, 1, 1});
         }},
        {"panel faded", [&] { panel->setAlpha(0.5f); }},
        {"panel out", [&] { panel->setAlpha(0); }},
        {"panel in", [&] { panel->setAlpha(0.7f); }},
        {"anchors",
         [&] {
             s.rect(s.icon)->setAnchors({0.1f, 0.6f}, {0.3f, 0.8f});
         }},
        {"offsets",
         [&] {
             s.rect(s.icon)->setOffsets({-10, -10}, {10, 10});
         }},
        {"pivot",
         [&] {
             s.rect(s.board)->setPivot({0, 0});
         }},
        {"place",
         [&] {
             s.rect(s.board)->place({0.5f, 0.4f}, {700, 1000});
         }},
        {"fill", [&] { s.rect(s.inner)->fill(5); }},
        {"node moved",
         [&] {
             // Moves the node itself and not its anchors or offsets, so the system has to notice
             // changes of the transform as well as those made through UiRect.
             s.board->setLocalPosition({40, -30, 0});
         }},
        {"node scaled",
         [&] {
             s.board->setLocalScale({1.2f, 0.9f, 1});
         }},
        {"child moved",
         [&] {
             // The inner node hangs under a group without a rect, so the change has to be found
             // through a parent that the layout has nothing to place for.
             s.inner->setLocalPosition({-20, 0, 0});
         }},
        {"group hidden", [&] { s.group->setActive(false); }},
        {"group shown", [&] { s.group->setActive(true); }},
        {"widget off", [&] { icon->setEnabled(false); }},
        {"widget on", [&] { icon->setEnabled(true); }},
        {"panel off", [&] { panel->setEnabled(false); }},
        {"reparented", [&] { s.inner->setParent(s.button); }},
        {"added",
         [&] {
             // A node made after the first layout must be picked up by the next frame without a
             // full rebuild being asked for.
             s.f.node("New", {0.5f, 0.1f}, {200, 60}, s.board)->addComponent<Sprite>("button");
         }},
        {"destroyed",
         [&] {
             Node::destroy(s.icon);
             // The loop's own frame is then the first one laid out without the icon, and that is
             // the frame whose work is counted.
             s.f.frame();  // gone at the end of this frame, after its layout
         }},
        {"canvas reference",
         [&] {
             s.f.canvas->setReferenceResolution({720, 1280});
         }},
        {"canvas match", [&] { s.f.canvas->setMatchWidthOrHeight(1); }},
        {"canvas floor", [&] { s.f.canvas->setMinimumScale(2); }},
        {"canvas order", [&] { s.f.canvas->setSortOrder(9); }},
        {"canvas off", [&] { s.f.canvas->setEnabled(false); }},
        {"canvas on", [&] { s.f.canvas->setEnabled(true); }},
        {"safe area",
         [&] {
             s.f.ui().setSafeArea({0, 80, 0, 40});
         }},
        {"screen size", [&] { s.f.engine.input().screenWidth = 1440; }},
    };
    for (const auto& c : changes) {
        // Compared per step, so one bad step is reported by its name and doesn't fail all those
        // after it.
        const int before = s.f.ui().layoutMismatches();
        c.make();
        s.f.frame();
        EXPECT_EQ(s.f.ui().layoutMismatches(), before) << c.what;
        const UiStats& st = s.f.ui().stats();
        // Either count will do: a colour change redraws without placing a rect, for instance.
        // Without this check a change that was ignored by mistake could pass unseen.
        EXPECT_TRUE(st.rectsLaidOut > 0 || st.widgetsRedrawn > 0) << c.what << " did no work";
        s.f.frame();
        // The second frame shows that the change has settled; something marked as changed over and
        // over would still do work here.
        EXPECT_EQ(s.f.ui().stats().rectsLaidOut + s.f.ui().stats().widgetsRedrawn, 0) << "after " << c.what;
    }
    // Also catches a mismatch in the second frame of a step, which the next step's starting count
    // would otherwise hide.
    EXPECT_EQ(s.f.ui().layoutMismatches(), 0);
}

TEST(UiChanges, AFrameWithoutChangesDoesNothingAndAMoveOnlyPlacesItsSubtree) {
    Screen s;
    // A copy, because the stats are those of the latest frame and the full frame's numbers are
    // needed for comparison further down.
    const UiStats whole = s.f.ui().stats();
    // The sum is 2 + 1 + 7 + 1 = 11. The group has no rect and isn't counted; the inner sprite's
    // rect is one of the seven.
    EXPECT_EQ(whole.rectsLaidOut, 11) << "two canvases, the board and its seven rects, the top label";
    s.f.frame();
    UiStats st = s.f.ui().stats();
    EXPECT_EQ(st.rectsLaidOut, 0);
    EXPECT_EQ(st.widgetsRedrawn, 0);
    EXPECT_EQ(st.labelsShaped, 0);
    EXPECT_EQ(st.quads, whole.quads) << "the list of the last frame stays";
    EXPECT_EQ(st.widgetsDrawn, whole.widgetsDrawn);

    // The same values again change nothing.
    s.title->getComponent<Label>()->setText("Title");
    // These are the values Screen gave the icon, so the setter has to compare before it marks
    // anything as changed.
    s.rect(s.icon)->place({0.2f, 0.7f}, {120, 120});
    s.f.canvas->setSortOrder(0);
    s.f.frame();
    EXPECT_EQ(s.f.ui().stats().rectsLaidOut + s.f.ui().stats().widgetsRedrawn, 0);

    // A text: no rect placed, the list drawn again, one label shaped.
    s.title->getComponent<Label>()->setText("Changed");
    s.f.frame();
    st = s.f.ui().stats();
    EXPECT_EQ(st.rectsLaidOut, 0);
    // The draw list is made again as a whole, so the count equals all widgets drawn, while shaping
    // is kept per label: the unchanged "Over" label isn't shaped again.
    EXPECT_EQ(st.widgetsRedrawn, whole.widgetsDrawn);
    EXPECT_EQ(st.labelsShaped, 1);

    // A group's child moved: that rect alone; a node moved with what is inside it.
    s.inner->setLocalPosition({10, 0, 0});
    s.f.frame();
    // The parent group and the siblings stay as they are, since a move affects just the node and
    // what is below it.
    EXPECT_EQ(s.f.ui().stats().rectsLaidOut, 1);
    Node* sub = s.f.node("Sub", {0.5f, 0.5f}, {20, 20}, s.inner);
    sub->addComponent<Sprite>("icon_diamond");
    // Lets the new node have its first layout, so that the next count holds nothing but the
    // scaling.
    s.f.frame();
    s.inner->setLocalScale({2, 2, 1});
    s.f.frame();
    // Inner and Sub: the child's place on screen depends on its parent's scale, so both are placed
    // again.
    EXPECT_EQ(s.f.ui().stats().rectsLaidOut, 2);
    // A rect out of sight moves without work.
    s.group->setActive(false);
    // Hiding the group causes work of its own. This frame takes it, leaving the next to show what
    // the move alone costs.
    s.f.frame();
    s.inner->setLocalPosition({0, 50, 0});
    s.f.frame();
    EXPECT_EQ(s.f.ui().stats().rectsLaidOut + s.f.ui().stats().widgetsRedrawn, 0);
    EXPECT_EQ(s.f.ui().layoutMismatches(), 0);
}

TEST(UiChanges, TheCheckFindsADrawnChangeThatToldNoOne) {
    Screen s;
    CaptureLogSink log;
    // The mismatch logged here is intended, so it is kept off the console and looked for in the
    // sink.
    Log::setConsoleEnabled(false);
    auto* lamp = s.lamp->getComponent<Lamp>();
    lamp->poke({1, 0, 0, 1});
    s.f.frame();
    // The kept list still has the white lamp while the whole layout draws it red, so this frame
    // counts one mismatch.
    EXPECT_EQ(s.f.ui().layoutMismatches(), 1);
    EXPECT_TRUE(log.contains("something changed without telling the UI system"));
    lamp->set({0, 1, 0, 1});
    s.f.frame();
    // The counter adds up over frames and isn't reset: staying at 1 means that set() brought the
    // kept list and the whole layout together again.
    EXPECT_EQ(s.f.ui().layoutMismatches(), 1);
    Log::setConsoleEnabled(true);
}
