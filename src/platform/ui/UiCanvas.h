#pragma once
// The root of a UI tree: its node's rect is the whole screen, and it sets how reference units
// become pixels. Offsets and sizes are authored for `referenceResolution` (a 1080 × 1920
// portrait phone unless set); on another screen the canvas scales them by
//   2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
// so 0 keeps the width's proportion, 1 the height's and 0.5 a mix: with anchors at the edges a
// layout then holds from 9:16 to 9:21 portrait and in a landscape desktop window. The screen
// size is the input's (drawable pixels, so high-DPI displays get their real pixel count).
// Canvases draw in ascending sortOrder (then creation order), each above the one before.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class UiCanvas final : public Component {
public:
    const Vector2& referenceResolution() const { return reference_; }
    // Non-positive sizes are ignored.
    void setReferenceResolution(Vector2 size);
    float matchWidthOrHeight() const { return match_; }
    // Clamped to [0, 1].
    void setMatchWidthOrHeight(float match);
    // Never fewer pixels per reference unit than this (0, the default: no floor). In a short wide
    // window a portrait layout scaled to fit the height would shrink its text past reading; with
    // a floor it stays readable and the layout, held by its anchors, gives way instead.
    float minimumScale() const { return minimumScale_; }
    void setMinimumScale(float scale);
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int order);

    // Pixels per reference unit for a screen of this size.
    float scaleFor(float screenWidth, float screenHeight) const;

protected:
    void onAttach() override;
    void onDetach() override;
    void onEnabledChanged() override;

private:
    void changed();  // every setting changes the whole tree's layout
    Vector2 reference_{1080, 1920};
    float match_ = 0.5f;
    float minimumScale_ = 0;
    int sortOrder_ = 0;
};

}  // namespace platform
