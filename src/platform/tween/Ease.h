#pragma once
// Easing curves of the tweens: map a run's progress t in [0, 1] to the share of the change
// applied, with ease(0) = 0 and ease(1) = 1.
namespace platform {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,  // the default of TweenParams: fast start, gentle arrival
    InOutExpo,
};

// t is clamped to [0, 1].
float ease(Ease type, float t);

// The punch curve: starts and ends at 0, first swings out to about 0.92 and dies away in a
// few oscillations: (1 − t) × sin(6πt).
float punch(float t);

}  // namespace platform
