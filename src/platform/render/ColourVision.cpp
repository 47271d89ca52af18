/*
 * Simulates a colour deficiency and measures how different two colours look. Both start from sRGB
 * values and decode them to linear light first, since the matrices and the Lab conversion work on
 * linear values. The image version runs each pixel through the single-colour one and needs no
 * state.
 */
#include "platform/render/ColourVision.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Screenshot.h"

namespace platform {
namespace {

float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float toSrgb(float c) {
    // The matrices can leave the range, as pure green gives protan red 1.052583, so this clamp
    // also protects the callers' conversion to bytes.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Machado et al. 2009, severity 1.0, on linear RGB.
constexpr float kProtan[3][3] = {
    {0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}};
// Each row of both matrices sums to about 1, so greys come out practically unchanged.
constexpr float kDeutan[3][3] = {
    {0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}};

struct Lab {
    float l, a, b;
};

Lab toLab(const Color& srgb) {
    const float r = toLinear(srgb.r), g = toLinear(srgb.g), b = toLinear(srgb.b);
    // D65 white.
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    // The cube root is replaced by a straight line near zero. White gives f = 1 and so L = 100;
    // black gives f = 16/116 and so L = 0.
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

Color ColourVision::simulate(const Color& srgb, Deficiency d) {
    const auto& m = d == Deficiency::Protanopia ? kProtan : kDeutan;
    const float in[3] = {toLinear(std::clamp(srgb.r, 0.0f, 1.0f)), toLinear(std::clamp(srgb.g, 0.0f, 1.0f)),
                         toLinear(std::clamp(srgb.b, 0.0f, 1.0f))};
    float out[3];
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
    return {toSrgb(out[0]), toSrgb(out[1]), toSrgb(out[2]), srgb.a};
}

void ColourVision::simulate(Image& image, Deficiency d) {
    // The bound skips an incomplete last pixel, and the fourth byte, alpha, is left as it was.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        uint8_t* p = &image.rgba[i];
        const Color c = simulate(Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f}, d);
        p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
        p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
        p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
    }
}

float ColourVision::deltaE(const Color& a, const Color& b) {
    const Lab p = toLab(a), q = toLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

}  // namespace platform
