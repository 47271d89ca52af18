/*
 * Turns a widget's rect into textured quads on the overlay list, with screen y going up and
 * texture v going down. Both drawing calls first drop work that can't show: emission off, an alpha
 * that rounds to 0, an empty rect. A sprite is then looked up in the atlas, fitted to its aspect
 * if asked, cut by its fill and added as one quad or as up to nine slices.
 */
#include "platform/ui/UiDraw.h"

#include <algorithm>

#include "platform/render/OverlayList.h"
#include "platform/ui/UiAtlas.h"

namespace platform {
namespace {

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128. Values outside 0 to 1 are clamped.
uint8_t byte(float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); }

}  // namespace

void UiDraw::rect(const ScreenRect& r, const Color& c) {
    if (!emit_) return;
    const uint8_t rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    if (rgba[3] == 0 || r.width <= 0 || r.height <= 0) return;
    // Both corners get the same texel, so the whole quad samples plain white and shows just the
    // colour.
    const float u = atlas_.whiteU(), v = atlas_.whiteV();
    list_.addQuad(atlas_.whitePage(), r.x, r.y, r.xMax(), r.yMax(), u, v, u, v, rgba);
}

void UiDraw::sprite(std::string_view name, const ScreenRect& rIn, const Color& c, float scale, Sprite::Type type,
                    float fill, bool preserveAspect) {
    if (!emit_) return;
    const uint8_t rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    if (rgba[3] == 0 || rIn.width <= 0 || rIn.height <= 0) return;
    const AtlasSprite* s = atlas_.sprite(name);
    if (!s || !s->page) return;
    const auto pw = static_cast<float>(s->page->width), ph = static_cast<float>(s->page->height);
    ScreenRect r = rIn;
    if (preserveAspect && s->height > 0) {
        // A 200 × 100 sprite in a 300 × 100 rect has aspect 2 against 3, so the width becomes 200
        // and x moves right by 50.
        const float aspect = static_cast<float>(s->width) / static_cast<float>(s->height);
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    // Texel edges of the sprite: u left to right, v top to bottom.
    const float u0 = static_cast<float>(s->x) / pw, u3 = static_cast<float>(s->x + s->width) / pw;
    const float vT = static_cast<float>(s->y) / ph, vB = static_cast<float>(s->y + s->height) / ph;
    const bool sliced = s->borderLeft + s->borderRight + s->borderTop + s->borderBottom > 0 &&
                        (type == Sprite::Type::Sliced || type == Sprite::Type::Filled);
    if (type == Sprite::Type::Filled) {
        fill = std::clamp(fill, 0.0f, 1.0f);
        if (fill <= 0) return;
        if (!sliced) {
            // Quad and texture are cut by the same fraction, so a lower fill hides the right part
            // and doesn't squeeze the image.
            list_.addQuad(s->page, r.x, r.y, r.x + r.width * fill, r.yMax(), u0, vB, u0 + (u3 - u0) * fill, vT, rgba);
            return;
        }
        // A bar with rounded ends keeps its ends: the sliced image over the filled part.
        const float ends = static_cast<float>(s->borderLeft + s->borderRight) * scale;
        // With ends of 40 in a rect 200 wide, a fill of 0.1 gives 40, not 20, and 0.5 gives 100.
        // The inner min stops the ends from outgrowing the rect.
        r.width = std::max(std::min(ends, r.width), r.width * fill);
    }
    if (!sliced) {
        list_.addQuad(s->page, r.x, r.y, r.xMax(), r.yMax(), u0, vB, u3, vT, rgba);
        return;
    }
    // Nine slices: borders keep their size (texels × scale), shrunk evenly when the rect is smaller.
    float bl = static_cast<float>(s->borderLeft) * scale, br = static_cast<float>(s->borderRight) * scale;
    float bb = static_cast<float>(s->borderBottom) * scale, bt = static_cast<float>(s->borderTop) * scale;
    if (bl + br > r.width) {
        // Borders of 30 and 10 in a width of 20 get k = 0.5 and become 15 and 5; the middle column
        // is then empty and skipped below.
        const float k = r.width / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bb + bt > r.height) {
        const float k = r.height / (bb + bt);
        bb *= k;
        bt *= k;
    }
    const float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
    const float ys[4] = {r.y, r.y + bb, r.yMax() - bt, r.yMax()};
    // Texture cuts use the unscaled borders, so a shrunk corner still shows its whole art.
    const float us[4] = {u0, static_cast<float>(s->x + s->borderLeft) / pw,
                         static_cast<float>(s->x + s->width - s->borderRight) / pw, u3};
    const float vs[4] = {vB, static_cast<float>(s->y + s->height - s->borderBottom) / ph,
                         static_cast<float>(s->y + s->borderTop) / ph, vT};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0.01f || ys[j + 1] - ys[j] <= 0.01f) continue;
            list_.addQuad(s->page, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], rgba);
        }
}

}  // namespace platform
