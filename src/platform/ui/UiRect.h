#pragma once
// Where a widget sits: the layout component of a UI node, and its rectangle on the screen.
//
// Screen space (the same as the input's): pixels, origin at the bottom left, y up. The UI's
// world space is that screen space at z = 0, so world corners and pointer positions compare
// directly (divide by the screen size for 0..1 viewport coordinates).
//
// Layout, done by the UI system at the end of a frame in which something it shows changed, top
// down from each canvas (only the rects that moved, when nothing came or went):
//   anchors  anchorMin/anchorMax are fractions of the parent's rect (0,0 its bottom left, 1,1 its
//            top right); equal anchors pin a point, different ones stretch with the parent.
//   offsets  offsetMin/offsetMax are added to the anchored bottom-left and top-right corners,
//            in reference units (the canvas scales them to pixels).
//   node     the node's local position (x, y; reference units) moves the rect and its subtree,
//            its local scale (x, y) scales both about the pivot, so move, scale and punch tweens
//            work on widgets as on any node. Rotation is not applied.
// A UI node is a node with a UiRect below a node with a UiCanvas (or the canvas node itself).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class UiCanvas;
class Widget;

struct ScreenRect {
    float x = 0, y = 0;  // bottom-left corner
    float width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

class UiRect final : public Component {
public:
    // The layer the UI camera's event mask selects (bit 1 << layer); 5 ("UI") unless set.
    static constexpr int kDefaultLayer = 5;

    const Vector2& anchorMin() const { return anchorMin_; }
    const Vector2& anchorMax() const { return anchorMax_; }
    const Vector2& offsetMin() const { return offsetMin_; }
    const Vector2& offsetMax() const { return offsetMax_; }
    const Vector2& pivot() const { return pivot_; }
    void setAnchors(Vector2 min, Vector2 max);
    void setOffsets(Vector2 min, Vector2 max);
    void setPivot(Vector2 pivot);

    // Shorthands. Pinned at `anchor` (a point of the parent, 0..1), `size` reference units big,
    // its pivot at the anchor moved by `offset`.
    void place(Vector2 anchor, Vector2 size, Vector2 offset = {0, 0}, Vector2 pivot = {0.5f, 0.5f});
    // Stretched over the parent, inset by `inset` reference units on every side.
    void fill(float inset = 0);

    int layer() const { return layer_; }
    // 0..31; anything else is clamped.
    void setLayer(int layer);

    // --- results of the last layout (end of the previous frame) ---
    // Screen pixels. Zero size until laid out.
    const ScreenRect& screenRect() const { return rect_; }
    // The rect's four corners in the UI's world space, in the order bottom-left, top-left,
    // top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;
    // Product of the alphas of the panels on this node and above it.
    float alpha() const { return alpha_; }
    // Laid out and drawn in the last frame: active, under a canvas, alpha above zero.
    bool visible() const { return visible_; }
    // The canvas this rect was laid out under (null when none).
    UiCanvas* canvas() const { return canvas_; }
    // Pixels per reference unit of the canvas it was laid out under.
    float scale() const { return scale_; }
    // The canvas on this rect's node, when the node is the root of a UI tree.
    UiCanvas* ownCanvas() const { return rootOf_; }

protected:
    void onAttach() override;
    void onDetach() override;
    // The node moved, scaled, came or went, or changed parent: tells the UI system.
    void onNodeChanged() override;

private:
    friend class UiSystem;
    friend class Widget;
    friend class UiCanvas;
    // The layout's inputs of this rect changed: it and its subtree are placed again.
    void moved();
    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f};
    Vector2 offsetMin_{-50, -50}, offsetMax_{50, 50};
    Vector2 pivot_{0.5f, 0.5f};
    int layer_ = kDefaultLayer;

    ScreenRect rect_;
    float alpha_ = 1;
    float scale_ = 1;
    bool visible_ = false;
    UiCanvas* canvas_ = nullptr;
    // What the last layout placed this rect in, so that a moved rect is placed again from here.
    ScreenRect parentRect_;
    float parentAlpha_ = 1;
    Vector2 placedAt_, placedScale_;  // the node's local x, y and scale it was placed with
    bool queued_ = false;             // in the UI system's list of moved rects
    // The node as the UI system last heard of it: a change of either is a change of what shows.
    Node* lastParent_ = nullptr;
    bool lastActive_ = false;

    // What the layout needs of this node every frame, kept here so that it does not search the
    // node's components: its widgets in the order they were added, and the canvas when the node
    // is the root of a UI tree.
    std::vector<Widget*> widgets_;
    UiCanvas* rootOf_ = nullptr;
};

}  // namespace platform
