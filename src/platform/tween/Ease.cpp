/*
 * Computes the tween curves as pure functions of progress, keeping no state between calls. Both
 * functions clamp t first, so progress past either end holds the end value; ease then picks a
 * formula by curve, while punch has a single one.
 */
#include "platform/tween/Ease.h"

#include <cmath>

#include "platform/core/Math.h"

namespace platform {

float ease(Ease type, float t) {
    t = clamp01(t);
    switch (type) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // The second half mirrors the first: t = 0.75 gives 1 − 0.5 × 0.5 / 2 = 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return (1 - std::cos(kPi * t)) / 2;
        // The exponential curves are pinned at both ends: 2^-10 would otherwise leave a step.
        case Ease::InExpo: return t <= 0 ? 0 : (t >= 1 ? 1 : std::exp2(10 * t - 10));
        case Ease::OutExpo: return t >= 1 ? 1 : (t <= 0 ? 0 : 1 - std::exp2(-10 * t));
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            // Both halves give 0.5 at t = 0.5, so the curve does not jump there.
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
    }
    // Reached only by a value outside the enumerators, which then moves linearly.
    return t;
}

float punch(float t) {
    t = clamp01(t);
    return (1 - t) * std::sin(6 * kPi * t);
}

}  // namespace platform
