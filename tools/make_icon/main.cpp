// Draws the game's window icon, in the flat low-poly look of the rest of the content: a road
// running to the horizon between green verges under a dusk sky, a diamond above it.
//   make_icon [out.png]   (default: assets/icon.png beside the checkout)
// Deterministic: the same file every time, so it is committed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/render/Screenshot.h"

namespace {

struct Colour {
    float r, g, b;
};

struct Point {
    float x, y;
};

// Inside a convex polygon given counter-clockwise or clockwise.
bool inside(const Point* p, int n, float x, float y) {
    bool pos = false, neg = false;
    for (int i = 0; i < n; ++i) {
        const Point a = p[i], b = p[(i + 1) % n];
        const float c = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        pos = pos || c > 0;
        neg = neg || c < 0;
    }
    return !(pos && neg);
}

Colour shade(float x, float y) {
    // In units of the icon: x, y in [0, 1], y down.
    const float horizon = 0.56f;
    const float radius = 0.2f;  // rounded corners
    const float cx = std::clamp(x, radius, 1 - radius), cy = std::clamp(y, radius, 1 - radius);
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) return {-1, 0, 0};

    Colour c;
    if (y < horizon) {
        const float t = y / horizon;
        c = {0.16f + 0.80f * t, 0.20f + 0.45f * t, 0.45f + 0.05f * t};  // indigo to amber
    } else {
        c = {0.25f, 0.55f, 0.22f};  // verges
        if (static_cast<int>((y - horizon) * 40) % 2) c = {0.22f, 0.50f, 0.20f};
    }
    const Point road[4] = {{0.47f, horizon}, {0.53f, horizon}, {0.92f, 1.0f}, {0.08f, 1.0f}};
    if (inside(road, 4, x, y)) {
        c = {0.30f, 0.30f, 0.34f};
        // Lane marks, closer together towards the horizon.
        const float depth = (y - horizon) / (1 - horizon);
        const float half = 0.03f + 0.4f * depth;
        for (float lane : {-1.0f / 3, 1.0f / 3})
            if (std::fabs(x - 0.5f - lane * half * 1.1f) < 0.004f + 0.012f * depth &&
                static_cast<int>(std::sqrt(depth) * 12) % 2 == 0)
                c = {0.92f, 0.88f, 0.70f};
    }
    // The diamond: a crown and a pavilion, lit from the upper left.
    const Point crownL[4] = {{0.36f, 0.30f}, {0.43f, 0.22f}, {0.50f, 0.22f}, {0.50f, 0.30f}};
    const Point crownR[4] = {{0.50f, 0.22f}, {0.57f, 0.22f}, {0.64f, 0.30f}, {0.50f, 0.30f}};
    const Point pavL[3] = {{0.36f, 0.30f}, {0.50f, 0.30f}, {0.50f, 0.50f}};
    const Point pavR[3] = {{0.50f, 0.30f}, {0.64f, 0.30f}, {0.50f, 0.50f}};
    if (inside(crownL, 4, x, y)) c = {0.70f, 0.95f, 1.00f};
    if (inside(crownR, 4, x, y)) c = {0.45f, 0.85f, 0.98f};
    if (inside(pavL, 3, x, y)) c = {0.25f, 0.65f, 0.95f};
    if (inside(pavR, 3, x, y)) c = {0.12f, 0.45f, 0.85f};
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : std::string(RUNAWAY_SOURCE_DIR) + "/assets/icon.png";
    constexpr int kSize = 128, kSub = 4;  // 4 × 4 samples a pixel
    platform::Image img;
    img.width = img.height = kSize;
    img.rgba.assign(kSize * kSize * 4, 0);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Colour c = shade((px + (sx + 0.5f) / kSub) / kSize, (py + (sy + 0.5f) / kSub) / kSize);
                    if (c.r < 0) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += 1;
                }
            uint8_t* p = &img.rgba[(static_cast<size_t>(py) * kSize + px) * 4];
            const float n = kSub * kSub;
            if (a > 0) {
                p[0] = static_cast<uint8_t>(std::lround(255 * r / a));
                p[1] = static_cast<uint8_t>(std::lround(255 * g / a));
                p[2] = static_cast<uint8_t>(std::lround(255 * b / a));
            }
            p[3] = static_cast<uint8_t>(std::lround(255 * a / n));
        }
    if (!platform::Screenshot::writePng(out, img)) return 1;
    std::printf("make_icon: wrote %s\n", out.c_str());
    return 0;
}
