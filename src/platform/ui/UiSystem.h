#pragma once
// The widget toolkit of one engine: engine.system<UiSystem>(). It lays out every UI tree (see
// UiRect and UiCanvas), draws it into a GL-free overlay list that the renderer draws over the
// cameras, and routes the pointer and the keys to the widgets (see Widget).
//
// In the frame:
//   input update  (before any script) the pointer press is hit-tested against the rects of the
//                 last frame, top widget first; a press on a widget is captured, so the game's
//                 touch input does not see it; drags and the release go to that widget.
//                 Arrows / D-pad move the focus between focusable widgets (to the nearest in
//                 that direction), Enter / gamepad A submits the focused one, Escape / gamepad
//                 B presses the topmost cancel button or else raises onBack. Keys reach only
//                 widgets a finger could press: none behind a dialog's backdrop or an overlay.
//                 Clicks and value changes run their handlers here.
//   end of frame  layout, then the draw list is rebuilt in place (no allocation once warm), but
//                 only as far as something changed since the last frame: every setter of a
//                 widget, rect, panel or canvas, the nodes' transforms, activity and parents,
//                 and the screen, safe area, atlas and fonts tell the system. A frame in which
//                 nothing changed lays out and draws nothing; one in which rects moved places
//                 only those and what is inside them, then draws the list again; one in which
//                 something came, went, showed or hid lays out everything.
// It knows nothing of any game: sprite names, language tables and the stored-settings key of
// the language all come from the caller.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/OverlayList.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiLocalization.h"
#include "platform/ui/UiRect.h"

namespace platform {

class Widget;
class UiCanvas;
class UiCamera;
class UiRect;
class Localize;
class UiFonts;
class UiDraw;

struct UiStats {
    int widgetsDrawn = 0;  // widgets on show (in the draw list)
    int labelsShaped = 0;  // labels shaped again in the last frame
    int quads = 0;
    int batches = 0;  // the overlay's draw calls for the UI
    // The work of the last frame: rects placed, and widgets drawn into the list again.
    int rectsLaidOut = 0;
    int widgetsRedrawn = 0;
};

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    // After the tweens (10), so the layout sees this frame's tweened positions and alphas.
    int order() const override { return 20; }
    void inputUpdate() override;
    void endOfFrame(float dt) override;

    Engine& engine() { return engine_; }
    UiAtlas& atlas() { return *atlas_; }
    UiLocalization& localization() { return localization_; }
    // The sprites in assets/ui (ui_atlas.png and ui_atlas.json), loaded when the system starts,
    // as are the language tables in assets/ui/lang.
    bool loadDefaultAtlas();
    // Font files in fallback order (each glyph from the first that has it). Unless set: DejaVu
    // Sans, then Droid Sans Fallback for CJK, from the system's font folders.
    void setFonts(const std::vector<std::filesystem::path>& files);
    UiFonts& fonts() { return *fonts_; }

    // Lays out and draws what changed, now (the end of every frame does it too).
    void layoutNow();
    // After every layout, lays everything out again from scratch and compares the rects and
    // the draw list: a change that reached no setter shows as a logged error and a count. On in
    // debug builds; for tests.
    void setCheckLayout(bool on) { checking_ = on; }
    int layoutMismatches() const { return mismatches_; }
    // A display cutout: the pixels at each edge (from the left, top, right and bottom) that no
    // widget may use. Every canvas lays out inside what remains, scaled to fit it.
    struct SafeArea {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    void setSafeArea(SafeArea insets);
    const SafeArea& safeArea() const { return safeArea_; }
    const OverlayList& drawList() const { return list_; }
    // Off, the layout still places, shows, shapes and hit-tests every widget but adds nothing to
    // the draw list: for runs that nothing draws (headless).
    void setDrawing(bool on);
    bool drawing() const { return drawing_; }
    const UiStats& stats() const { return stats_; }

    // The top widget at a screen point that would take a press there, or null.
    Widget* hitTest(Vector2 point) const;
    // Whether a finger could press `w` now: it was drawn in the last frame, takes events, and
    // the top widget at the centre of its rect is it or one on a node inside it (no backdrop
    // or overlay lies over it).
    bool reachable(const Widget* w) const;
    Widget* pressedWidget() const { return pressed_; }
    Widget* focused() const { return focused_; }
    // Null clears the focus; a widget that cannot take focus is ignored.
    void setFocus(Widget* widget);
    // Escape, gamepad B or the gamepad's back button.
    UiEvent<> onBack;

    // The centre of the rect of the node at `path` (engine.find), when it is visible: where a
    // scripted click presses.
    std::optional<Vector2> clickPoint(std::string_view path) const;
    // {"panels":[visible panel paths],"labels":{path:text},"sliders":{path:value},
    //  "toggles":{path:bool},"focus":path or null}, in draw order.
    void appendTrace(std::string& out) const;

    // --- used by the components ---
    // The change signals: something came, went, showed or hid (everything is laid out again);
    // a rect's layout inputs changed (it and its subtree are placed again); a widget looks
    // different (the list is drawn again).
    void structureChanged() { structureChanged_ = true; }
    void rectMoved(UiRect* r);
    void lookChanged() { lookChanged_ = true; }
    void add(UiRect* r);
    void remove(UiRect* r);
    void add(Widget* w);
    void remove(Widget* w);
    void add(UiCanvas* c);
    void remove(UiCanvas* c);
    void add(UiCamera* c);
    void remove(UiCamera* c);
    void add(Localize* l);
    void remove(Localize* l);
    const std::vector<Localize*>& localizers() const { return localizers_; }
    uint32_t eventMask() const;

private:
    SafeArea safeArea_;
    void layoutAll();
    bool layoutMoved();
    void drawAgain();
    // Places the node's rect and its subtree. With `all`, also lists and draws what shows;
    // without, only places rects that showed in the last layout, and gives false as soon as
    // something would show or hide (the caller then lays out everything).
    bool layoutNode(Node* node, const ScreenRect& parent, float parentAlpha, float scale, UiCanvas* canvas, bool all);
    void drawWidget(UiDraw& draw, Widget* w, float alpha);
    void check();
    bool takesEvents(const Widget* w) const;
    void handlePointer();
    void handleKeys();
    void moveFocus(int dx, int dy);

    Engine& engine_;
    std::unique_ptr<UiAtlas> atlas_;
    std::unique_ptr<UiFonts> fonts_;
    UiLocalization localization_;
    OverlayList list_;
    UiStats stats_;
    std::vector<Widget*> widgets_;
    std::vector<UiCanvas*> canvases_;
    std::vector<UiCamera*> cameras_;
    std::vector<Localize*> localizers_;
    std::vector<Widget*> drawn_;    // last layout's visible widgets, in draw order
    std::vector<UiRect*> laidOut_;  // last layout's visible rects (visible_ set), in tree order
    std::vector<UiRect*> moved_;    // rects to place again (queued_ set)
    std::vector<UiCanvas*> sorted_;
    Widget* pressed_ = nullptr;
    Widget* focused_ = nullptr;
    bool atlasTried_ = false;
    bool drawing_ = true;
    bool structureChanged_ = true;
    bool lookChanged_ = true;
    // What the last layout was made for.
    int screenWidth_ = -1, screenHeight_ = -1;
    uint32_t atlasGeneration_ = 0;
    bool touchOnly_ = false;
#ifdef NDEBUG
    bool checking_ = false;
#else
    bool checking_ = true;
#endif
    int mismatches_ = 0;
    struct Placed {
        UiRect* rect;
        ScreenRect screen, parent;
        float alpha, parentAlpha, scale;
        UiCanvas* canvas;
    };
    std::vector<Placed> checkRects_;
    std::vector<Widget*> checkDrawn_;
    std::vector<OverlayVertex> checkVertices_;
    std::vector<OverlayBatch> checkBatches_;
};

}  // namespace platform
