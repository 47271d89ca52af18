// make_ui_atlas [OUT]: draws the UI's sprites (buttons in their states, nine-slice panels, bars,
// toggles, icons, countdown digits) and packs them into OUT/ui_atlas.png with its index
// OUT/ui_atlas.json (default OUT: assets/ui). Deterministic: the same program writes the same
// bytes. Flat, bright shapes with a darker lip underneath, like the game's low-poly look.
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/render/Screenshot.h"
#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiFonts.h"

namespace {

// Straight alpha, not premultiplied, with components from 0 to 1. The default is fully
// transparent, which is how each sample point starts.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};
// Takes 0xRRGGBB: 0xFF9F1C gives r = 1, g = 159/255 = 0.62 and b = 28/255 = 0.11.
Rgba hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}
// A k below 1 darkens and one above 1 lightens, capped so that a bright channel cannot pass 1.
// Alpha is kept.
Rgba shade(Rgba c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }
// t is not clamped here, so the caller must keep it within 0 to 1.
Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A sample point's colour is built up layer by layer, each painted over the last.
struct Px {
    Rgba c;
    // Source-over blending for straight alpha: the colours are weighted by their coverage and
    // divided by the combined alpha. White at 0.25 over an opaque face gives a = 1 and a quarter
    // white plus three quarters face. When both layers are fully transparent, as in the gaps
    // between the rays, it returns before dividing by zero.
    void over(Rgba s) {
        const float a = s.a + c.a * (1 - s.a);
        if (a <= 0) return;
        c = {(s.r * s.a + c.r * c.a * (1 - s.a)) / a, (s.g * s.a + c.g * c.a * (1 - s.a)) / a,
             (s.b * s.a + c.b * c.a * (1 - s.a)) / a, a};
    }
};
using Painter = std::function<void(float x, float y, Px& p)>;

// The pixels are RGBA bytes, row by row from the top, w * h * 4 in all. The border widths are not
// used in drawing; main copies them into the JSON index.
struct Sprite {
    std::string name;
    int w = 0, h = 0;
    int border[4] = {0, 0, 0, 0};  // left, bottom, right, top
    std::vector<uint8_t> rgba;
};

// Runs the painter at 16 points in each pixel and averages the results. Painters get positions in
// sprite pixels with y growing downwards, and the one border value is used for all four sides.
Sprite render(std::string name, int w, int h, const Painter& paint, int border = 0) {
    Sprite s;
    s.name = std::move(name);
    s.w = w;
    s.h = h;
    for (int& b : s.border) b = border;
    s.rgba.resize(static_cast<size_t>(w) * h * 4);
    constexpr int kSs = 4;  // 4 × 4 samples a pixel: smooth edges
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < kSs; ++j)
                for (int i = 0; i < kSs; ++i) {
                    // Each sample point starts transparent and has its layers resolved before
                    // averaging, so an edge pixel mixes finished colours.
                    Px p;
                    paint(x + (i + 0.5f) / kSs, y + (j + 0.5f) / kSs, p);
                    // Colour is summed weighted by alpha, so transparent samples do not darken an
                    // edge. With 8 of 16 samples opaque red, r = 8 and a = 8, giving full red at
                    // alpha 8/16, stored as 128.
                    r += p.c.r * p.c.a;
                    g += p.c.g * p.c.a;
                    b += p.c.b * p.c.a;
                    a += p.c.a;
                }
            uint8_t* o = &s.rgba[(static_cast<size_t>(y) * w + x) * 4];
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            // A pixel with no coverage has no colour to recover, so it becomes white at alpha 0
            // instead of dividing by zero.
            o[0] = byte(a > 0 ? r / a : 1);
            o[1] = byte(a > 0 ? g / a : 1);
            o[2] = byte(a > 0 ? b / a : 1);
            o[3] = byte(a / (kSs * kSs));
        }
    return s;
}

// --- shapes: signed distances (negative inside) and polygons ---

float roundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    // Measures the distance to a box shrunk by r on each side, then subtracts r to round the
    // corners. For a 96-pixel square with r = 26, hx is 22: the centre gives -22 - 26 = -48, and
    // the corner (0, 0) gives 36.8 - 26 = 10.8, outside. The radius should not exceed half the
    // shorter side, or the inner box turns negative.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Projects the point on the line and clamps it to the two ends, which gives the stroke round
    // caps of radius r. The ends must differ, since their squared distance is the divisor.
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - r;
}
// Even-odd test: each edge crossed to the right of the point flips the answer. The last point
// joins back to the first, so outlines are listed without repeating it. An empty list gives false.
bool inPolygon(float x, float y, const std::vector<std::pair<float, float>>& pts) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const auto [xi, yi] = pts[i];
        const auto [xj, yj] = pts[j];
        // Comparing both ends with the same strict test counts a shared corner once and skips
        // horizontal edges, so yj - yi is never zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// --- the looks ---

// A chunky rounded face over a darker lip, a light band on top and a thin dark rim.
Painter chunky(Rgba base, float r, float lip, bool pressed) {
    // Captures by value, because the painter is called after chunky has returned.
    return [=](float x, float y, Px& p) {
        // The size is fixed, so this look fits 96 × 96 sprites; another size passed to render
        // would cut it off or leave a gap.
        const float W = 96, H = 96;
        // With a lip of 10, pressing moves the top edge down by 6 while the face still ends at 86,
        // so the button looks pushed in without changing the sprite's size.
        const float top = pressed ? lip * 0.6f : 0;
        if (roundRect(x, y, 0, top, W, H, r) < 0) p.over(shade(base, 0.55f));
        if (roundRect(x, y, 0, top, W, H - lip + top * 0.0f - (pressed ? 0 : 0), r) < 0) {
            // The light band ends at 86 * 0.45 = 38.7, or 44.7 when pressed, so it moves down with
            // the top edge.
            Rgba face = y < (H - lip) * 0.45f + top ? shade(base, 1.12f) : base;
            if (pressed) face = shade(face, 0.9f);
            p.over(face);
        }
        // Keeps a 2.5-pixel band just inside the whole silhouette. It is painted last so that it
        // outlines the face and the lip together.
        const float rim = roundRect(x, y, 0, top, W, H, r);
        if (rim < 0 && rim > -2.5f) p.over(shade(base, 0.45f));
    };
}

// Sized for 128 × 128 sprites. The layers go from the back forwards: shadow, rim, face, then a
// light band along the top.
Painter panelLook(Rgba face, Rgba rimColor, float r) {
    return [=](float x, float y, Px& p) {
        const float S = 128;
        // The shadow reaches y = 128 but the rim stops at 120, so 8 pixels of it stay visible
        // below.
        if (roundRect(x, y, 0, 6, S, S, r) < 0) p.over(hex(0x000000, 0.25f));  // soft drop under it
        if (roundRect(x, y, 0, 0, S, S - 8, r) < 0) p.over(rimColor);
        // Insetting by 6 and taking 6 off the radius keeps both corners on the same centre, so the
        // rim has an even width round the curve.
        if (roundRect(x, y, 6, 6, S - 6, S - 14, r - 6) < 0) p.over(face);
        if (roundRect(x, y, 6, 6, S - 6, S - 14, r - 6) < 0 && y < 40) p.over(hex(0xFFFFFF, 0.25f));
    };
}

// White icon shapes (inside(x, y) in a 96 × 96 box) with a soft shadow below.
Painter icon(std::function<bool(float, float)> inside, Rgba color = hex(0xFFFFFF)) {
    return [=](float x, float y, Px& p) {
        // Testing y - 4 moves the shape 4 pixels down. It has to be painted before the icon, which
        // then covers most of it.
        if (inside(x, y - 4)) p.over(hex(0x1B2340, 0.35f));
        if (inside(x, y)) p.over(color);
    };
}

bool speaker(float x, float y) {
    return inPolygon(x, y, {{16, 36}, {32, 36}, {52, 18}, {52, 78}, {32, 60}, {16, 60}}) ||
           roundRect(x, y, 14, 34, 34, 62, 4) < 0;
}
bool waves(float x, float y) {
    const float d = std::hypot(x - 50, y - 48);
    // Keeps two rings round (50, 48), at radii 14 to 20 and 26 to 32, and cuts them to a wedge
    // opening to the right so that they read as arcs leaving the speaker.
    return x > 58 && ((d > 14 && d < 20) || (d > 26 && d < 32)) && std::fabs(y - 48) < (x - 48) * 1.25f;
}
bool slash(float x, float y) { return segment(x, y, 18, 18, 78, 78, 5) < 0; }
bool note(float x, float y) {
    return circle(x, y, 30, 70, 11) < 0 || circle(x, y, 66, 62, 11) < 0 || segment(x, y, 39, 70, 39, 22, 4) < 0 ||
           segment(x, y, 75, 62, 75, 14, 4) < 0 || inPolygon(x, y, {{35, 18}, {79, 10}, {79, 24}, {35, 32}});
}

// Takes the glyph's alpha from the font atlas, centres it in a 128 × 160 sprite and recolours it.
// The references to the glyph and its page are used within this call, as render runs the painter
// before it returns.
Sprite digit(platform::UiFonts& fonts, platform::UiAtlas& atlas, char c) {
    const auto& g = fonts.glyph(static_cast<uint32_t>(c), 128);
    const platform::OverlayTexture& page = atlas.page(g.page);
    const int W = 128, H = 160, ox = (W - g.width) / 2, oy = (H - g.height) / 2;
    auto alpha = [&](int x, int y) -> float {
        x -= ox;
        y -= oy;
        // Outside the glyph's box the answer must be 0, because the neighbouring page pixels may
        // belong to another glyph.
        if (x < 0 || y < 0 || x >= g.width || y >= g.height) return 0;
        return page.rgba[(static_cast<size_t>(g.y + y) * page.width + g.x + x) * 4 + 3] / 255.0f;
    };
    auto sample = [&](float fx, float fy) {
        // The outline looks up to 9 pixels past the sprite's edge, where positions are negative;
        // floor keeps the steps even there, while a plain cast would round towards zero.
        const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
        return alpha(x, y);
    };
    return render(std::string("count_") + c, W, H, [&](float x, float y, Px& p) {
        // Outline: the glyph grown by 9 pixels; then the face, yellow at the top to orange below.
        float grown = 0;
        // Looks for the glyph in 24 directions, 15 degrees apart, at a distance of 9 pixels, and
        // stops at the first hit.
        for (int k = 0; k < 24 && grown < 0.5f; ++k) {
            const float a = k * 6.2831853f / 24;
            grown = std::max(grown, sample(x + 9 * std::cos(a), y + 9 * std::sin(a)));
        }
        // The ring alone could miss the middle of a stroke wider than itself, so the point under
        // the sample counts as well.
        grown = std::max(grown, sample(x, y));
        if (sample(x, y + 6) > 0.5f || grown > 0.5f) p.over(hex(0x1B2340, 0.9f));
        // The gradient runs over the glyph's own height, not the sprite's: halfway down the digit
        // the two colours mix equally.
        if (sample(x, y) > 0.5f) p.over(mix(hex(0xFFE14D), hex(0xFF8A1F), std::clamp((y - oy) / g.height, 0.0f, 1.0f)));
    });
}

// --- the game's own pictures: menu ornaments, extra icons, loading tips and the loading runner ---

bool gear(float x, float y) {
    const float d = std::hypot(x - 48, y - 48), a = std::atan2(y - 48, x - 48);
    // The cosine of eight times the angle peaks eight times a turn, giving eight teeth. At angle 0
    // it is 1, so a tooth reaches radius 38; at 22.5 degrees it is -1 and the edge drops to 30.
    const float teeth = std::cos(a * 8) > 0.2f ? 38 : 30;
    return d < teeth && d > 12;
}
bool house(float x, float y) {
    // The doorway is subtracted from the outline, so it stays see-through in the icon.
    return inPolygon(x, y, {{48, 12}, {86, 46}, {76, 46}, {76, 84}, {20, 84}, {20, 46}, {10, 46}}) &&
           !(roundRect(x, y, 40, 58, 56, 84, 2) < 0);
}
bool podium(float x, float y) {
    return roundRect(x, y, 10, 46, 34, 84, 3) < 0 || roundRect(x, y, 36, 24, 60, 84, 3) < 0 ||
           roundRect(x, y, 62, 56, 86, 84, 3) < 0;
}
// A running figure in one of five phases (the legs and arms swing).
bool runner(float x, float y, int phase) {
    // Phases are 72 degrees apart, so phase 5 would equal phase 0 and the five frames loop evenly.
    const float t = phase * 6.2831853f / 5;
    const float hipX = 40, hipY = 52, shoulderX = 46, shoulderY = 30;
    // The legs swing opposite ways by up to 0.9 radians, and each arm moves against a leg. Phase 0
    // has both legs straight down; phase 1 gives sin 72° * 0.9 = 0.86, about 49 degrees.
    const float legA = std::sin(t) * 0.9f, legB = -legA, armA = -legA * 0.8f;
    // Angle 0 hangs straight down, as y grows downwards, and a positive angle swings to the right.
    // The 0.4 added to both arms below holds them forward of the body.
    auto limb = [&](float ox, float oy, float ang, float len, float r) {
        return segment(x, y, ox, oy, ox + std::sin(ang) * len, oy + std::cos(ang) * len, r) < 0;
    };
    return circle(x, y, 50, 16, 9) < 0 || segment(x, y, shoulderX, shoulderY, hipX, hipY, 6) < 0 ||
           limb(hipX, hipY, legA, 28, 5.5f) || limb(hipX, hipY, legB, 28, 5.5f) ||
           limb(shoulderX, shoulderY, armA + 0.4f, 20, 4.5f) || limb(shoulderX, shoulderY, -armA + 0.4f, 20, 4.5f);
}

// A cut gem's outline and its six facets (the diamond icon's), in a 96-pixel box.
const std::vector<std::pair<float, float>> kGemOutline = {{24, 22}, {72, 22}, {88, 40}, {48, 86}, {8, 40}};
using GemColours = std::array<unsigned, 7>;  // the body, then the facets left to right, top row first
constexpr GemColours kBlueGem = {0x1E9FD8, 0xA8F0FF, 0x7DE3FF, 0x4CCBF2, 0x5AD4F5, 0x2DB6E8, 0x178BC4};
constexpr GemColours kGoldGem = {0xE8A317, 0xFFF4B8, 0xFFE57A, 0xFFD23F, 0xFFDD66, 0xF5B921, 0xCC8A12};
// Works in the 96-pixel box of kGemOutline; callers scale or move their point into it first.
// Outside the outline nothing is painted, so layers already in p stay.
void gem(float x, float y, const GemColours& c, Px& p) {
    if (!inPolygon(x, y, kGemOutline)) return;
    p.over(hex(c[0]));
    // The facets share their edges and together fill the outline. The body colour beneath them
    // covers any point that rounding leaves in no facet. Moving a corner means changing it in the
    // outline and in each facet that uses it.
    const std::vector<std::pair<float, float>> facets[6] = {
        {{24, 22}, {48, 22}, {36, 40}, {8, 40}}, {{48, 22}, {72, 22}, {60, 40}, {36, 40}},
        {{72, 22}, {88, 40}, {60, 40}},          {{8, 40}, {36, 40}, {48, 86}},
        {{36, 40}, {60, 40}, {48, 86}},          {{60, 40}, {88, 40}, {48, 86}}};
    for (int i = 0; i < 6; ++i)
        if (inPolygon(x, y, facets[i])) p.over(hex(c[static_cast<size_t>(i) + 1]));
}

// The HUD's timers for the shield and double diamonds, beside the magnet's horseshoe.
void addPowerUpIcons(std::vector<Sprite>& sprites) {
    // The shield: a see-through blue bubble with a shine, a white-and-gold crest inside it.
    sprites.push_back(render("icon_shield", 96, 96, [](float x, float y, Px& p) {
        // Negative inside the bubble, from -40 at the centre to 0 at the edge; the fill, the rim
        // and the early return all read it.
        const float d = circle(x, y, 48, 46, 40);
        if (circle(x, y, 48, 50, 40) < 0) p.over(hex(0x1B2340, 0.3f));
        if (d >= 0) return;
        // The bubble is thinner in the middle: alpha is 0.55 at the centre, 0.725 halfway out and
        // 0.9 at the edge.
        p.over(hex(0x8ED8FF, 0.55f + 0.35f * std::clamp((d + 40) / 40, 0.0f, 1.0f)));
        // Paints what lies outside a circle of the same size moved 8 pixels up and left, which
        // leaves a crescent.
        if (circle(x, y, 40, 38, 40) > 0) p.over(hex(0x2F86E0, 0.45f));  // the shaded side, lower right
        if (d > -4) p.over(hex(0x2F9BFF));
        const std::vector<std::pair<float, float>> crest = {{31, 30}, {65, 30}, {65, 50}, {57, 63},
                                                            {48, 70}, {39, 63}, {31, 50}};
        const std::vector<std::pair<float, float>> inner = {{37, 36}, {59, 36}, {59, 50}, {53, 59},
                                                            {48, 63}, {43, 59}, {37, 50}};
        if (inPolygon(x, y - 3, crest)) p.over(hex(0x1B2340, 0.35f));
        if (inPolygon(x, y, crest)) p.over(hex(0xFFFFFF));
        if (inPolygon(x, y, inner)) p.over(hex(0xFFC93C));
        if (inPolygon(x, y, inner) && x < 48) p.over(hex(0xFFE57A));
        // The shine: a curved streak high on the left.
        const float arc = std::hypot(x - 48, y - 46);
        if (arc > 29 && arc < 34 && x < 44 && y < 40 && y > 14) p.over(hex(0xFFFFFF, 0.9f));
        if (circle(x, y, 62, 22, 3.5f) < 0) p.over(hex(0xFFFFFF, 0.9f));
    }));
    // Double diamonds: a gold gem behind a blue one, and a round white badge low on the right
    // for the HUD's "x2" (drawn as text over it, the same in every language).
    sprites.push_back(render("icon_double", 96, 96, [](float x, float y, Px& p) {
        // Maps a sprite position back into the gem's 96-pixel box, so a scale below 1 draws the
        // gem smaller round the given centre. The back gem's right corner, at 88 in the box, lands
        // at 64 + 40 * 0.66 = 90.4.
        auto at = [](float v, float centre, float scale) { return (v - centre) / scale + 48; };
        const float bx = at(x, 64, 0.66f), by = at(y, 28, 0.66f), fx = at(x, 38, 0.82f), fy = at(y, 54, 0.82f);
        // The shift of 4 is applied before scaling, so both gems drop a shadow of the same depth.
        // Both shadows go down before either gem, so neither falls on the other gem.
        if (inPolygon(bx, at(y - 4, 28, 0.66f), kGemOutline) || inPolygon(fx, at(y - 4, 54, 0.82f), kGemOutline))
            p.over(hex(0x1B2340, 0.3f));
        gem(bx, by, kGoldGem, p);
        // A dark edge where the front gem lies over the back one, so the two read apart.
        if (inPolygon(bx, by, kGemOutline) && inPolygon(at(x, 38, 0.92f), at(y, 54, 0.92f), kGemOutline))
            p.over(hex(0x1B2340, 0.8f));
        gem(fx, fy, kBlueGem, p);
        if (circle(x, y, 75, 76, 20) < 0) p.over(hex(0x1B2340, 0.35f));
        // A dark disc of radius 20 under a white one of 17.5 leaves a 2.5-pixel ring round the
        // badge.
        if (circle(x, y, 75, 74, 20) < 0) p.over(hex(0x1B2340));
        if (circle(x, y, 75, 74, 17.5f) < 0) p.over(hex(0xFFFFFF));
    }));
}

// The outfits' hats, for their rows on the outfits page: a red cap with its visor out to the
// right, and a gold crown with three gems.
void addHatIcons(std::vector<Sprite>& sprites) {
    sprites.push_back(render("icon_cap", 64, 64, [](float x, float y, Px& p) {
        // The dome is the upper part of a disc, cut at y = 42, and the bar from 38 to 46 overlaps
        // it so that no gap shows between them.
        auto cap = [](float x, float y) {
            return (y <= 42 && circle(x, y, 28, 42, 22) < 0) || roundRect(x, y, 6, 38, 60, 46, 3) < 0;
        };
        if (cap(x, y - 3)) p.over(hex(0x1B2340, 0.35f));
        // Past this point the sample is on the cap, so the details below need no clipping of their
        // own.
        if (!cap(x, y)) return;
        p.over(hex(0xE53935));
        if (y > 38 && x > 40) p.over(hex(0xB71C1C));  // the visor, in shade
        // Keeps a 6-pixel band inside the dome's edge, on its left side, as a highlight.
        if (x < 22 && y < 38 && circle(x, y, 28, 42, 22) > -6) p.over(hex(0xFF6F60));
        if (circle(x, y, 28, 19, 3) < 0) p.over(hex(0xFFFFFF));
        if (roundRect(x, y, 32, 26, 40, 34, 1.5f) < 0) p.over(hex(0xFFFFFF));
    }));
    sprites.push_back(render("icon_crown", 64, 64, [](float x, float y, Px& p) {
        const std::vector<std::pair<float, float>> outline = {{8, 52},  {6, 20},  {20, 34}, {32, 10},
                                                              {44, 34}, {58, 20}, {56, 52}};
        if (inPolygon(x, y - 3, outline)) p.over(hex(0x1B2340, 0.35f));
        if (!inPolygon(x, y, outline)) return;
        p.over(hex(0xFFC93C));
        // The left half is lit down to y = 44, where the darker base band takes over at full
        // width. The jewels follow, so they lie over both tones.
        if (x < 32 && y < 44) p.over(hex(0xFFE57A));
        if (y > 44) p.over(hex(0xE8A317));
        if (circle(x, y, 32, 40, 5) < 0) p.over(hex(0xE53935));
        for (float cx : {16.0f, 48.0f})
            if (circle(x, y, cx, 42, 3.5f) < 0) p.over(hex(0x2F9BFF));
    }));
}

void addGameSprites(std::vector<Sprite>& sprites) {
    sprites.push_back(render("icon_settings", 96, 96, icon(gear)));
    sprites.push_back(render("icon_home", 96, 96, icon(house)));
    sprites.push_back(render("icon_rank", 96, 96, icon(podium, hex(0xFFD23F))));
    // A round button for the corner buttons.
    sprites.push_back(render("button_round", 96, 96, [](float x, float y, Px& p) {
        // The dark disc sits 6 pixels below the face and shows as a lip under it.
        if (circle(x, y, 48, 52, 44) < 0) p.over(hex(0x1D3F8F));
        if (circle(x, y, 48, 46, 44) < 0) p.over(y < 40 ? hex(0x56B0FF) : hex(0x2F9BFF));
        const float rim = circle(x, y, 48, 46, 44);
        if (rim < 0 && rim > -2.5f) p.over(hex(0x1D3F8F));
    }));
    sprites.push_back(render("button_round_pressed", 96, 96, [](float x, float y, Px& p) {
        if (circle(x, y, 48, 52, 44) < 0) p.over(hex(0x1D3F8F));
        // The face drops 4 pixels and loses 1 of radius while the dark disc stays put, so the
        // visible lip at the bottom shrinks from 6 pixels to 3.
        if (circle(x, y, 48, 50, 43) < 0) p.over(hex(0x2A8AE6));
    }));
    // Sun rays behind a title: soft wedges fading out from the centre.
    sprites.push_back(render("rays", 192, 192, [](float x, float y, Px& p) {
        // d is scaled to reach 1 at the middle of each side, so the return below leaves the
        // corners empty.
        const float d = std::hypot(x - 96, y - 96) / 96, a = std::atan2(y - 96, x - 96);
        if (d > 1) return;
        // Twelve wedges, 30 degrees apart. The threshold of 0.25 makes each about 12.6 degrees
        // wide, so the gaps are wider than the rays.
        const float wedge = std::cos(a * 12) > 0.25f ? 1.0f : 0.0f;
        p.over(hex(0xFFFFFF, wedge * (1 - d) * 0.9f));
    }));
    sprites.push_back(render("glow", 96, 96, [](float x, float y, Px& p) {
        const float d = std::hypot(x - 48, y - 48) / 48;
        // Squaring the fade makes it fall quickly: halfway out the alpha is 0.25 rather than 0.5.
        if (d < 1) p.over(hex(0xFFFFFF, (1 - d) * (1 - d)));
    }));
    // Loading tips: the four swipes around a runner, and a heart bought with a diamond.
    sprites.push_back(render("tip_swipe", 160, 112, [](float x, float y, Px& p) {
        if (roundRect(x, y, 0, 0, 160, 112, 18) < 0) p.over(hex(0x4FB4FF));
        // (dx, dy) must be a unit vector, and (px, py) is the same vector turned a quarter. The
        // tip lies 16 ahead of the centre, the head spreads 12 to each side, and the shaft is 10
        // wide and runs 10 back. For arrow(80, 16, 0, -1) the tip is at (80, 0) and the shaft ends
        // at y = 26.
        auto arrow = [&](float cx, float cy, float dx, float dy) {
            const float px = -dy, py = dx;
            return inPolygon(x, y,
                             {{cx + dx * 16, cy + dy * 16},
                              {cx + px * 12, cy + py * 12},
                              {cx + px * 5, cy + py * 5},
                              {cx + px * 5 - dx * 10, cy + py * 5 - dy * 10},
                              {cx - px * 5 - dx * 10, cy - py * 5 - dy * 10},
                              {cx - px * 5, cy - py * 5},
                              {cx - px * 12, cy - py * 12}});
        };
        const bool a = arrow(80, 16, 0, -1) || arrow(80, 96, 0, 1) || arrow(30, 56, -1, 0) || arrow(130, 56, 1, 0);
        if (a) p.over(hex(0xFFFFFF));
        // Multiplying by 1.7 draws the figure at about 0.59 of its size, with the middle of its
        // 96-pixel box on the card's centre. Phase 1 has the legs at their widest.
        if (runner((x - 80) * 1.7f + 48, (y - 56) * 1.7f + 48, 1)) p.over(hex(0x1B2340));
    }));
    sprites.push_back(render("tip_revive", 160, 112, [](float x, float y, Px& p) {
        if (roundRect(x, y, 0, 0, 160, 112, 18) < 0) p.over(hex(0xFF9F9A));
        const float hx = (x - 56) / 30, hy = (y - 60) / 30;
        // The heart curve (x² + y² - 1)³ - x²y³, negative inside. It expects y upwards, hence -hy.
        // One unit is 30 pixels, and the centre gives -1, inside.
        const float heart = std::pow(hx * hx + hy * hy - 1, 3) - hx * hx * std::pow(-hy, 3);
        if (heart < 0) p.over(hex(0xEB2F2F));
        if (inPolygon(x, y, {{104, 34}, {136, 34}, {146, 48}, {120, 84}, {94, 48}})) p.over(hex(0x7DE3FF));
        if (inPolygon(x, y, {{94, 48}, {146, 48}, {120, 84}})) p.over(hex(0x1E9FD8));
    }));
    // The first-run guide's gestures: a bold arrow each way and a pointing hand, white with a
    // dark rim so they read over the road and the sky alike.
    auto arrowUp = [](float x, float y) {
        // Drawn in a 96-pixel box with at least 6 pixels free on every side, which leaves room for
        // the 5-pixel rim added below.
        return inPolygon(x, y, {{48, 6}, {88, 48}, {64, 48}, {64, 90}, {32, 90}, {32, 48}, {8, 48}});
    };
    const struct {
        const char* name;
        int turn;  // quarter turns clockwise from up
    } arrows[] = {{"arrow_up", 0}, {"arrow_right", 1}, {"arrow_down", 2}, {"arrow_left", 3}};
    for (const auto& a : arrows)
        sprites.push_back(render(a.name, 64, 64, [arrowUp, turn = a.turn](float x, float y, Px& p) {
            // Into the up arrow's frame: turn the point back, about the centre.
            float u = x - 32, v = y - 32;
            // Each step is a quarter turn anticlockwise, undoing one clockwise turn of the arrow.
            // For arrow_right the point (20, 0), right of the centre, becomes (0, -20), above it,
            // where the up arrow has its tip.
            for (int k = 0; k < turn; ++k) {
                const float t = u;
                u = v;
                v = -t;
            }
            const float ax = u * 96.0f / 64 + 48, ay = v * 96.0f / 64 + 48;
            bool rim = false;
            // Grows the shape by testing a 5 × 5 grid of offsets and stopping at the first hit.
            // The 5 units are in the 96-pixel box, so the rim is about 3.3 pixels wide in the
            // 64-pixel sprite.
            for (float dx = -5; dx <= 5 && !rim; dx += 2.5f)
                for (float dy = -5; dy <= 5 && !rim; dy += 2.5f) rim = arrowUp(ax + dx, ay + dy);
            if (rim) p.over(hex(0x1B2340, 0.9f));
            if (arrowUp(ax, ay)) p.over(hex(0xFFFFFF));
        }));
    // A union of overlapping parts in a 96-pixel box. They share one colour, so no seams show
    // between them, and the rim follows the joint outline.
    auto hand = [](float x, float y) {
        const bool finger = roundRect(x, y, 40, 4, 56, 54, 8) < 0;
        const bool palm = roundRect(x, y, 26, 44, 78, 92, 14) < 0;
        const bool knuckles = roundRect(x, y, 56, 38, 70, 60, 7) < 0 || roundRect(x, y, 68, 42, 80, 64, 6) < 0;
        const bool thumb = segment(x, y, 30, 62, 14, 46, 7) < 0;
        return finger || palm || knuckles || thumb;
    };
    sprites.push_back(render("hand", 72, 72, [hand](float x, float y, Px& p) {
        // The 96-pixel drawing is scaled into 72 pixels, so the 4-unit rim comes out 3 pixels
        // wide.
        const float hx = x * 96.0f / 72, hy = y * 96.0f / 72;
        bool rim = false;
        for (float dx = -4; dx <= 4 && !rim; dx += 2)
            for (float dy = -4; dy <= 4 && !rim; dy += 2) rim = hand(hx + dx, hy + dy);
        if (rim) p.over(hex(0x1B2340, 0.9f));
        if (hand(hx, hy)) p.over(hex(0xFFE2C4));
    }));
    // The names count from 1 and the phases from 0. Each name goes into the JSON index exactly as
    // spelled here.
    for (int i = 0; i < 5; ++i)
        sprites.push_back(render("Laod_Animation_" + std::to_string(i + 1), 96, 96, [i](float x, float y, Px& p) {
            if (runner(x, y + 4, i)) p.over(hex(0x1B2340, 0.3f));
            if (runner(x, y, i)) p.over(hex(0xFFFFFF));
        }));
}

}  // namespace

// Draws every sprite into memory first, then packs, copies and writes, so a packing failure leaves
// the output folder untouched. Sprites may be added in any order, but each needs its own name.
int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "assets/ui";
    std::vector<Sprite> sprites;
    const Rgba orange = hex(0xFF9F1C), green = hex(0x3DD16B), blue = hex(0x2F9BFF), red = hex(0xF0433A),
               grey = hex(0xA7ADB8);
    struct Look {
        const char* name;
        Rgba color;
    } buttons[] = {{"button", orange}, {"button_green", green}, {"button_blue", blue}, {"button_red", red}};
    for (const auto& b : buttons) {
        // The border of 34 is wider than the corner radius of 26, so the rounded corners lie
        // wholly inside the fixed corner slices.
        sprites.push_back(render(b.name, 96, 96, chunky(b.color, 26, 10, false), 34));
        sprites.push_back(render(std::string(b.name) + "_pressed", 96, 96, chunky(b.color, 26, 10, true), 34));
    }
    sprites.push_back(render("button_disabled", 96, 96, chunky(grey, 26, 10, false), 34));
    // A border of 48 holds the 34-pixel corners and also the light band, which ends at y = 40.
    sprites.push_back(render("panel", 128, 128, panelLook(hex(0xFFF8EC), hex(0x3B4A7A), 34), 48));
    sprites.push_back(render("panel_blue", 128, 128, panelLook(hex(0x4FB4FF), hex(0x1D3F8F), 34), 48));
    sprites.push_back(render(
        "panel_dark", 64, 64,
        [](float x, float y, Px& p) {
            if (roundRect(x, y, 0, 0, 64, 64, 20) < 0) p.over(hex(0x101828, 0.72f));
        },
        24));
    sprites.push_back(render(
        "white", 8, 8, [](float, float, Px& p) { p.over(hex(0xFFFFFF)); }, 0));
    // Bars: a dark well with a light rim, a bright fill, a round handle.
    sprites.push_back(render(
        "bar_back", 64, 40,
        [](float x, float y, Px& p) {
            // The radius and the borders are half the height, so the ends are semicircles. Top and
            // bottom borders use up all 40 rows, and the 24 middle columns are left to stretch.
            if (roundRect(x, y, 0, 0, 64, 40, 20) < 0) p.over(hex(0x1B2340, 0.85f));
            if (roundRect(x, y, 0, 0, 64, 40, 20) < 0 && roundRect(x, y, 0, 0, 64, 40, 20) > -3)
                p.over(hex(0xFFFFFF, 0.6f));
        },
        20));
    sprites.push_back(render(
        "bar_fill", 64, 40,
        [](float x, float y, Px& p) {
            // Inset by 4 pixels on each side, with the radius reduced to match, so the fill laid
            // over bar_back at the same size leaves an even margin.
            if (roundRect(x, y, 4, 4, 60, 36, 16) < 0) p.over(y < 17 ? hex(0xB8F55A) : hex(0x6CD63A));
        },
        20));
    sprites.push_back(render("bar_handle", 64, 64, [](float x, float y, Px& p) {
        if (circle(x, y, 32, 35, 26) < 0) p.over(hex(0x1B2340, 0.35f));
        if (circle(x, y, 32, 31, 26) < 0) p.over(hex(0x3B4A7A));
        if (circle(x, y, 32, 31, 22) < 0) p.over(hex(0xFFFFFF));
    }));
    // Returns a painter for either state, holding its own copy of the flag. The knob's centres, 30
    // and 128 - 30 = 98, mirror each other.
    auto toggle = [](bool on) {
        return [on](float x, float y, Px& p) {
            const Rgba c = on ? hex(0x3DD16B) : hex(0xA7ADB8);
            if (roundRect(x, y, 0, 4, 128, 64, 30) < 0) p.over(shade(c, 0.6f));
            if (roundRect(x, y, 0, 0, 128, 60, 30) < 0) p.over(c);
            const float kx = on ? 98 : 30;
            if (circle(x, y, kx, 33, 24) < 0) p.over(hex(0x1B2340, 0.3f));
            if (circle(x, y, kx, 30, 24) < 0) p.over(hex(0xFFFFFF));
        };
    };
    sprites.push_back(render("toggle_on", 128, 64, toggle(true)));
    sprites.push_back(render("toggle_off", 128, 64, toggle(false)));

    // Icons, 96 × 96.
    sprites.push_back(render("icon_pause", 96, 96, icon([](float x, float y) {
                                 return roundRect(x, y, 22, 16, 40, 80, 5) < 0 ||
                                        roundRect(x, y, 56, 16, 74, 80, 5) < 0;
                             })));
    sprites.push_back(render("icon_play", 96, 96, icon([](float x, float y) {
                                 return inPolygon(x, y, {{28, 14}, {80, 48}, {28, 82}});
                             })));
    sprites.push_back(
        render("icon_back", 96, 96, icon([](float x, float y) {
                   return inPolygon(x, y, {{14, 48}, {46, 18}, {46, 36}, {82, 36}, {82, 60}, {46, 60}, {46, 78}});
               })));
    sprites.push_back(render("icon_close", 96, 96, icon([](float x, float y) {
                                 return segment(x, y, 22, 22, 74, 74, 8) < 0 || segment(x, y, 74, 22, 22, 74, 8) < 0;
                             })));
    sprites.push_back(
        render("icon_sound", 96, 96, icon([](float x, float y) { return speaker(x, y) || waves(x, y); })));
    sprites.push_back(render("icon_sound_off", 96, 96, icon([](float x, float y) {
                                 // slash(x, y + 9) is the same bar moved 9 pixels up. Cutting it
                                 // from the speaker leaves a clear gap along the upper side of the
                                 // white bar, which would otherwise merge with the white shape.
                                 // icon_music_off uses the same cut.
                                 return (speaker(x, y) && !slash(x, y + 9)) || slash(x, y);
                             })));
    sprites.push_back(render("icon_music", 96, 96, icon(note)));
    sprites.push_back(render("icon_music_off", 96, 96,
                             icon([](float x, float y) { return (note(x, y) && !slash(x, y + 9)) || slash(x, y); })));
    sprites.push_back(render("icon_store", 96, 96, icon([](float x, float y) {
                                 const float d = std::hypot(x - 48, y - 36);
                                 // Keeps the upper part of a ring. It runs down to y = 38, past
                                 // the bag's top at 34, so the two join.
                                 const bool handle = y < 38 && d > 13 && d < 20;
                                 return handle || inPolygon(x, y, {{16, 34}, {80, 34}, {74, 84}, {22, 84}});
                             })));
    sprites.push_back(render("icon_record", 96, 96,
                             icon(
                                 [](float x, float y) {
                                     const bool cup = y >= 14 && y < 44 && std::fabs(x - 48) < 26 - 0.0f * y;
                                     // The lower part of a disc with the cup's half-width of 26,
                                     // starting 4 pixels above the cup's end so that the sides run
                                     // on without a step.
                                     const bool bowl = circle(x, y, 48, 40, 26) < 0 && y >= 40;
                                     const float dh = std::hypot(x - 20, y - 32), dh2 = std::hypot(x - 76, y - 32);
                                     // Two rings, kept where they stick out beyond the cup's
                                     // sides; the limits at 24 and 72 overlap the cup by 2 pixels.
                                     const bool handles =
                                         (dh > 8 && dh < 14 && x < 24) || (dh2 > 8 && dh2 < 14 && x > 72);
                                     return cup || bowl || handles || roundRect(x, y, 42, 60, 54, 74, 2) < 0 ||
                                            roundRect(x, y, 28, 72, 68, 84, 4) < 0;
                                 },
                                 hex(0xFFD23F))));
    sprites.push_back(render(
        "icon_video", 96, 96, icon([](float x, float y) {
            return roundRect(x, y, 12, 28, 62, 70, 8) < 0 || inPolygon(x, y, {{60, 44}, {86, 28}, {86, 70}, {60, 54}});
        })));
    // The gem: low-poly facets in the diamonds' cyan.
    sprites.push_back(render("icon_diamond", 96, 96, [](float x, float y, Px& p) {
        // The outline is laid down both 4 pixels up and 4 pixels down, so a dark edge shows above
        // the gem as well as below it.
        if (inPolygon(x, y + 4, kGemOutline) || inPolygon(x, y - 4, kGemOutline)) p.over(hex(0x1B2340, 0.3f));
        gem(x, y, kBlueGem, p);
    }));
    // The magnet: a red horseshoe with steel tips.
    sprites.push_back(render("icon_magnet", 96, 96, [](float x, float y, Px& p) {
        auto shape = [](float x, float y) {
            const float d = std::hypot(x - 48, y - 44);
            // Half a ring below y = 44 and two straight arms above it. The arms' edges at 14, 36,
            // 60 and 82 are 48 ± 34 and 48 ± 12, so they meet the ring exactly.
            return (y >= 44 && d > 12 && d < 34) || (y < 44 && y > 12 && ((x > 14 && x < 36) || (x > 60 && x < 82)));
        };
        if (shape(x, y - 4)) p.over(hex(0x1B2340, 0.3f));
        if (!shape(x, y)) return;
        p.over(y < 26 ? hex(0xE8ECF2) : hex(0xEB2F2F));
        // The highlight follows the left outer edge: a strip down the arm, then the outer 6 pixels
        // of the bend.
        if (y >= 26 && x < 48 && (x < 22 || (y > 44 && std::hypot(x - 48, y - 44) > 28))) p.over(hex(0xFF6A5C));
    }));

    // A working atlas for glyphs, separate from the sheet written below; digit copies what it
    // needs out of its pages.
    platform::UiAtlas glyphAtlas;
    platform::UiFonts fonts(glyphAtlas);
    // The countdown digits take their shapes from this installed font, so another version of it
    // can change the sheet.
    fonts.setFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    for (char c : {'1', '2', '3'}) sprites.push_back(digit(fonts, glyphAtlas, c));
    addGameSprites(sprites);
    addPowerUpIcons(sprites);
    addHatIcons(sprites);

    // Pack, tallest first, into a sheet narrower than a UI page, with two pixels between sprites.
    std::vector<stbrp_rect> rects(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        // The id leads from a packed rectangle back to its sprite, which the copy loop relies on.
        rects[i].id = static_cast<int>(i);
        // Room for one empty pixel on each side. A 96-pixel sprite takes 98, so two side by side
        // are 2 pixels apart and a sprite at the sheet's edge is 1 pixel in.
        rects[i].w = sprites[i].w + 2;
        rects[i].h = sprites[i].h + 2;
    }
    const int W = 1016, Hmax = 720;  // leaves room in a UI page for the white texel
    // One node per column of the sheet; with fewer, the packer may round widths up or run out of
    // nodes.
    std::vector<stbrp_node> nodes(W);
    stbrp_context ctx;
    stbrp_init_target(&ctx, W, Hmax, nodes.data(), static_cast<int>(nodes.size()));
    if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) {
        std::fprintf(stderr, "make_ui_atlas: the sprites do not fit %dx%d\n", W, Hmax);
        return 1;
    }
    // The sheet is cut to the lowest rectangle's end, so its height follows the sprites and stays
    // within Hmax.
    int H = 0;
    for (const auto& r : rects) H = std::max(H, r.y + r.h);
    platform::Image sheet;
    sheet.width = W;
    sheet.height = H;
    // Zero bytes make the background and the gaps fully transparent.
    sheet.rgba.assign(static_cast<size_t>(W) * H * 4, 0);
    // Sorted by name, so the order of the JSON does not depend on the order of drawing. A repeated
    // name would replace the earlier entry, though both sprites would be on the sheet.
    std::map<std::string, std::string> index;
    for (const auto& r : rects) {
        const Sprite& s = sprites[static_cast<size_t>(r.id)];
        // Skips the empty pixel at the left and top, so the index gives the sprite's own corner
        // and not the padded one.
        const int x = r.x + 1, y = r.y + 1;
        // Copied row by row, because a sprite's rows are s.w pixels long and the sheet's are W.
        for (int row = 0; row < s.h; ++row)
            std::copy_n(&s.rgba[static_cast<size_t>(row) * s.w * 4], static_cast<size_t>(s.w) * 4,
                        &sheet.rgba[(static_cast<size_t>(y + row) * W + x) * 4]);
        char buf[200];
        std::snprintf(buf, sizeof buf, "{\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d, \"border\": [%d, %d, %d, %d]}", x,
                      y, s.w, s.h, s.border[0], s.border[1], s.border[2], s.border[3]);
        index[s.name] = buf;
    }
    std::filesystem::create_directories(out);
    if (!platform::Screenshot::writePng((out / "ui_atlas.png").string(), sheet)) return 1;
    // Binary mode keeps the line ends the same on every platform.
    std::ofstream json(out / "ui_atlas.json", std::ios::binary | std::ios::trunc);
    json << "{\n  \"image\": \"ui_atlas.png\",\n  \"sprites\": {\n";
    // Counts the entries written, so that the last one gets no comma, which JSON does not allow.
    size_t n = 0;
    for (const auto& [name, entry] : index)
        json << "    \"" << name << "\": " << entry << (++n < index.size() ? ",\n" : "\n");
    json << "  }\n}\n";
    std::printf("make_ui_atlas: %zu sprites, %dx%d, in %s\n", sprites.size(), W, H, out.string().c_str());
    return json ? 0 : 1;
}
