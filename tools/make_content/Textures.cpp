// The track's textures, drawn in code like the rest of the content: small images in the flat
// low-poly look, a little grain so a surface does not read as plastic, nothing photographic.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Content.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/render/Screenshot.h"

namespace content {
namespace {

// Smooth noise on a grid of `cells` × `cells` that wraps at both edges, so the image tiles.
class TileNoise {
public:
    TileNoise(int cells, uint64_t seed) : cells_(cells), values_(static_cast<size_t>(cells * cells)) {
        platform::Random rng(seed);
        for (float& v : values_) v = rng.value();
    }
    // u, v in [0, 1).
    float at(float u, float v) const {
        const float x = u * static_cast<float>(cells_), y = v * static_cast<float>(cells_);
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
        const float a = cell(x0, y0), b = cell(x0 + 1, y0), c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }

private:
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    float cell(int x, int y) const {
        x = ((x % cells_) + cells_) % cells_;
        y = ((y % cells_) + cells_) % cells_;
        return values_[static_cast<size_t>(y * cells_ + x)];
    }
    int cells_;
    std::vector<float> values_;
};

uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

bool writeRoadTexture(const std::filesystem::path& file) {
    // u runs along the road, one image per kRoadTextureLength units; v across it, from one
    // edge to the other. Fewer texels along than across: seen down the road, the image is
    // squeezed along it, and a mipmap level chosen for that squeeze keeps the lines sharp.
    constexpr int kAlong = 32, kAcross = 256;
    const float halfWidth = kRoadHalfWidth;
    const TileNoise grain(16, 901), patches(4, 902), wear(8, 903);
    platform::Image img;
    img.width = kAlong;
    img.height = kAcross;
    img.rgba.resize(static_cast<size_t>(kAlong) * kAcross * 4);
    platform::Random speckle(904);
    for (int y = 0; y < kAcross; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / kAcross;
        const float z = (v - 0.5f) * 2 * halfWidth;  // across the road, 0 on the centre line
        for (int x = 0; x < kAlong; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kAlong;
            const float along = u * kRoadTextureLength;
            // Asphalt: a blue-grey with fine grain, lighter and darker patches, and a worn, darker
            // band where the runners' feet fall in each lane.
            float shade = 1.0f + 0.07f * (grain.at(u, v) - 0.5f) + 0.10f * (patches.at(u, v) - 0.5f) +
                          0.05f * (speckle.value() - 0.5f);
            for (float lane : kLaneCentres) {
                const float d = std::abs(z - lane) / 4.5f;
                if (d < 1) shade -= 0.06f * (1 - d * d);
            }
            float r = 0.22f * shade, g = 0.23f * shade, b = 0.27f * shade;
            // Paint, a little worn: dashed lines between the lanes, solid ones along the kerbs.
            float paint = 0;
            for (float line : {-kLaneLine, kLaneLine})
                if (std::abs(z - line) < 0.45f && std::fmod(along, kDashPeriod) < kDashLength) paint = 1;
            for (float line : {-kEdgeLine, kEdgeLine})
                if (std::abs(z - line) < 0.35f) paint = 0.85f;
            if (paint > 0) {
                const float worn = std::clamp(1.0f - 0.5f * (wear.at(u, v) - 0.35f), 0.7f, 1.0f) * paint;
                r += (0.95f - r) * worn;
                g += (0.92f - g) * worn;
                b += (0.75f - b) * worn;
            }
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * kAlong + x) * 4];
            p[0] = byte(r), p[1] = byte(g), p[2] = byte(b), p[3] = 255;
        }
    }
    return platform::Screenshot::writePng(file.string(), img);
}

}  // namespace content
