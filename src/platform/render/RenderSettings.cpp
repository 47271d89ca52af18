/*
 * Forwards static getters and setters to the settings held by the current engine's RenderWorld.
 * Every call looks the engine up again through data(), so a change of current engine takes effect
 * at the next call.
 */
#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace platform {

RenderSettingsData& RenderSettings::data() {
    if (Engine* e = Engine::current()) return e->system<RenderWorld>().settings();
    // Being static, this set outlives the call: a value written with no engine is read back while
    // there is none, but is not carried into an engine that starts later.
    static RenderSettingsData fallback;  // no engine: keep calls harmless
    return fallback;
}

bool RenderSettings::fog() { return data().fog; }
void RenderSettings::setFog(bool on) { data().fog = on; }
Color RenderSettings::fogColor() { return data().fogColor; }
void RenderSettings::setFogColor(const Color& c) { data().fogColor = c; }
FogMode RenderSettings::fogMode() { return data().fogMode; }
void RenderSettings::setFogMode(FogMode mode) { data().fogMode = mode; }
float RenderSettings::fogDensity() { return data().fogDensity; }
void RenderSettings::setFogDensity(float density) {
    // std::max alone would let infinity through, so the finite test comes first; -0.5, NaN and
    // infinity all store 0.
    data().fogDensity = std::isfinite(density) ? std::max(0.0f, density) : 0.0f;
}
float RenderSettings::fogStartDistance() { return data().fogStartDistance; }
void RenderSettings::setFogStartDistance(float d) { data().fogStartDistance = d; }
float RenderSettings::fogEndDistance() { return data().fogEndDistance; }
void RenderSettings::setFogEndDistance(float d) { data().fogEndDistance = d; }
Color RenderSettings::ambientLight() { return data().ambientLight; }
void RenderSettings::setAmbientLight(const Color& c) { data().ambientLight = c; }

}  // namespace platform
