#pragma once
// The render settings of the current engine's scene, as scripts reach them: fog and ambient
// light. They belong to the engine, not to one scene: a scene that wants fog (or none) says so
// when it starts.
#include "platform/render/Color.h"
#include "platform/render/RenderWorld.h"

namespace platform {

class RenderSettings {
public:
    static bool fog();
    static void setFog(bool on);
    static Color fogColor();
    static void setFogColor(const Color& c);
    static FogMode fogMode();
    static void setFogMode(FogMode mode);
    static float fogDensity();
    static void setFogDensity(float density);
    static float fogStartDistance();
    static void setFogStartDistance(float d);
    static float fogEndDistance();
    static void setFogEndDistance(float d);
    static Color ambientLight();
    static void setAmbientLight(const Color& c);

    // The whole set (defaults when no engine runs).
    static RenderSettingsData& data();
};

}  // namespace platform
