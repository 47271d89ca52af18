#pragma once
// What a widget draws with: sprites, flat rectangles and labels into the frame's overlay list,
// at the rect the layout gave it. Widgets get one in their draw(); nothing else needs it.
#include <string_view>

#include "platform/render/Color.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"

namespace platform {

class OverlayList;
class UiAtlas;
class UiFonts;
class Label;

class UiDraw {
public:
    // With `emit` false nothing is added to the list; labels are still shaped (their size is read).
    UiDraw(OverlayList& list, UiAtlas& atlas, UiFonts& fonts, bool emit = true)
        : list_(list), atlas_(atlas), fonts_(fonts), emit_(emit) {}

    // `scale`: pixels per reference unit (nine-slice borders are in reference units).
    void sprite(std::string_view name, const ScreenRect& rect, const Color& color, float scale,
                Sprite::Type type = Sprite::Type::Simple, float fill = 1, bool preserveAspect = false);
    void rect(const ScreenRect& rect, const Color& color);
    void label(Label& label, const ScreenRect& rect, float scale, float alpha);

    UiAtlas& atlas() { return atlas_; }

private:
    OverlayList& list_;
    UiAtlas& atlas_;
    UiFonts& fonts_;
    bool emit_;
};

}  // namespace platform
