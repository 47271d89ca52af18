#include "frontend/Confetti.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace frontend {

namespace {

constexpr platform::ParticleColor kColours[] = {
    {1.0f, 0.32f, 0.3f, 1}, {1.0f, 0.82f, 0.2f, 1}, {0.3f, 0.65f, 1.0f, 1}, {0.35f, 0.9f, 0.45f, 1}};

platform::ParticleEffect confetti(platform::ParticleColor c, float scale) {
    platform::ParticleEffect e;
    e.shape = platform::ParticleShape::Square;
    e.blend = platform::ParticleBlend::Alpha;
    e.lifeMin = 1.0f, e.lifeMax = 1.5f;
    e.speedMin = 0.05f * scale, e.speedMax = 0.35f * scale;
    e.direction = {0, -1, 0};
    e.spread = 0.5f;  // down, not across: in a run they keep to their side
    e.spawnExtent = {0.03f * scale, 0.12f * scale, 0.03f * scale};
    e.gravity = {0, -1.6f * scale, 0};
    e.drag = 1.8f;  // paper floats
    e.sizeStart = e.sizeEnd = 0.035f * scale;
    e.colorStart = c;
    e.colorEnd = {c.r, c.g, c.b, 0.0f};
    return e;
}

}  // namespace

void celebrate(platform::Engine& engine, bool inRun) {
    platform::Camera* cam = platform::Camera::main();
    if (!cam || !cam->node()) return;
    auto& particles = engine.system<platform::ParticleSystem>();
    // At a distance where the view is `scale` high, the confetti's sizes and speeds scale with it.
    const float ahead = cam->nearClipPlane() * 4.0f + 2.0f;
    const float scale = 2.0f * ahead * std::tan(cam->fieldOfView() * 0.5f * platform::kDeg2Rad);
    const platform::Node::Pose pose = cam->node()->drawnPose();
    const platform::Vector3 forward = pose.rotation * platform::Vector3::forward();
    const platform::Vector3 up = pose.rotation * platform::Vector3::up();
    const platform::Vector3 right = pose.rotation * platform::Vector3::right();
    const int carrier = particles.carrier(cam->node());
    // The view's width at that distance: the outer fifths are measured on it (a phone held
    // upright sees much less across than up and down).
    const float aspect = static_cast<float>(platform::Input::screenWidth()) /
                         static_cast<float>(std::max(1, platform::Input::screenHeight()));
    const float wide = scale * aspect;
    for (int i = 0; i < 4; ++i) {
        platform::ParticleEffect e = confetti(kColours[i], scale);
        const int id = particles.defineEffect("Confetti" + std::to_string(i), e);
        // Across the top of the view (in a run, its outer fifths only, where the road is not).
        for (int k = 0; k < 10; ++k) {
            const float u = static_cast<float>(k) / 9.0f + static_cast<float>(i) * 0.025f;  // 0..1
            const float across =
                inRun ? (u < 0.5f ? -0.47f + u * 0.24f : 0.35f + (u - 0.5f) * 0.24f) * wide : (u - 0.5f) * wide * 0.9f;
            particles.burst(id, pose.position + forward * ahead + up * (scale * 0.45f) + right * across, 2, {},
                            carrier);
        }
    }
}

}  // namespace frontend
