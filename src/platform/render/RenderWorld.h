#pragma once
// What there is to draw in an engine: the renderers, cameras and lights attached to its nodes
// (they register themselves), and the scene's render settings. The OpenGL renderer reads it;
// headless nothing draws, but the data is the same.
#include <vector>

#include "platform/render/Color.h"
#include "platform/scene/Engine.h"

namespace platform {

class MeshRenderer;
class OverlayList;
class Camera;
class DirectionalLight;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettingsData {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;       // exponential modes
    float fogStartDistance = 0.0f;  // linear mode
    float fogEndDistance = 300.0f;
    Color ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
};

class RenderWorld : public EngineSystem {
public:
    explicit RenderWorld(Engine& engine) : engine_(engine) {}
    ~RenderWorld() override;

    // Registered components, in attach order; disabled or inactive ones included (the renderer
    // skips them).
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<DirectionalLight*>& lights() const { return lights_; }

    RenderSettingsData& settings() { return settings_; }
    const RenderSettingsData& settings() const { return settings_; }

    Engine& engine() { return engine_; }

    // Drawn on top of every camera by the overlay pass (the widget toolkit's draw list); the
    // one who sets it clears it before the list goes.
    const OverlayList* overlay() const { return overlay_; }
    void setOverlay(const OverlayList* list) { overlay_ = list; }

    // --- used by the components ---
    void add(MeshRenderer* r) { renderers_.push_back(r); }
    void remove(MeshRenderer* r);
    void add(Camera* c) { cameras_.push_back(c); }
    void remove(Camera* c);
    void add(DirectionalLight* l) { lights_.push_back(l); }
    void remove(DirectionalLight* l);

private:
    Engine& engine_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<DirectionalLight*> lights_;
    RenderSettingsData settings_;
    const OverlayList* overlay_ = nullptr;
};

}  // namespace platform
