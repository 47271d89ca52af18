/*
 * Serves the clock and the global random generator through installed pointers, each with a
 * built-in fallback so that calls work before anything is installed. The pointers are not owned:
 * the object must outlive its use, or null be installed to return to the fallback. Values set on
 * the fallback are not carried over to a state installed later.
 */
#include "platform/core/Time.h"

#include "platform/core/Random.h"

namespace platform {
namespace {
TimeState* installedTime = nullptr;
Random* installedRandom = nullptr;
}  // namespace

void installTime(TimeState* state) { installedTime = state; }
void installRandom(Random* random) { installedRandom = random; }

TimeState& Time::state() {
    if (installedTime) return *installedTime;
    static TimeState fallback;
    return fallback;
}

double Time::time() {
    const TimeState& s = state();
    // Scripts can call the same function from frame and fixed-step code and get the matching
    // clock.
    return s.inFixedStep ? s.fixedTime : s.time;
}
double Time::unscaledTime() { return state().unscaledTime; }
double Time::fixedTime() { return state().fixedTime; }
float Time::deltaTime() {
    const TimeState& s = state();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::setFixedDeltaTime(float seconds) {
    // Zero, negative and NaN steps are ignored and the old step stays.
    if (seconds > 0) state().fixedDeltaTime = seconds;
}
float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
int Time::targetFrameRate() { return state().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { state().targetFrameRate = fps; }
unsigned long long Time::frameCount() { return state().frameCount; }

Random& Random::global() {
    if (installedRandom) return *installedRandom;
    static Random fallback;
    return fallback;
}

}  // namespace platform
