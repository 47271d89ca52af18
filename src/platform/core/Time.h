#pragma once
// The engine clock, read by scripts through static calls. Inside a fixed step, time() and
// deltaTime() give the fixed-step clock, as the motion code expects.

namespace platform {

struct TimeState {
    double time = 0;  // scaled seconds since start, at the start of the frame
    double unscaledTime = 0;
    double fixedTime = 0;  // scaled seconds at the current or last fixed step
    float deltaTime = 0;   // scaled frame time
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are clamped, so a stall cannot spiral
    int targetFrameRate = -1;              // -1: as fast as the platform presents
    unsigned long long frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static double time();
    static double unscaledTime();
    static double fixedTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float timeScale();
    static void setTimeScale(float scale);
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static unsigned long long frameCount();
    static TimeState& state();
};

}  // namespace platform
