#pragma once
// A small scene for the renderer tests and the render benchmark: a camera at (0, 1, -10)
// looking along +z, a sun, a grey ground and boxes, all built in code.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/WindowApp.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

namespace gltest {

// A unit cube centred on the origin, four vertices per face so the faces stay flat.
inline std::shared_ptr<platform::Mesh> boxMesh() {
    using platform::Vector3;
    auto m = std::make_shared<platform::Mesh>();
    m->name = "Box";
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        Vector3 u = std::abs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 v = Vector3::cross(n, u);
        uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (int k = 0; k < 4; ++k) {
            float a = (k == 1 || k == 2) ? 0.5f : -0.5f, b = (k >= 2) ? 0.5f : -0.5f;
            m->positions.push_back(n * 0.5f + u * a + v * b);
            m->normals.push_back(n);
        }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->ensureSubMesh();
    m->recalculateBounds();
    return m;
}

inline platform::MeshRenderer* addBox(platform::Engine& engine, const std::string& name, platform::Vector3 at,
                                      platform::Vector3 size, std::shared_ptr<platform::Material> material,
                                      std::shared_ptr<const platform::Mesh> mesh = nullptr) {
    platform::Node* n = engine.createNode(name);
    n->setLocalPosition(at);
    n->setLocalScale(size);
    return n->addComponent<platform::MeshRenderer>(
        mesh ? mesh : boxMesh(), std::vector<std::shared_ptr<platform::Material>>{std::move(material)});
}

inline platform::Camera* addCameraAndSun(platform::Engine& engine) {
    platform::Node* cam = engine.createNode(platform::Camera::kMainCameraName);
    cam->setLocalPosition({0, 1, -10});
    auto* camera = cam->addComponent<platform::Camera>();
    camera->setBackgroundColor({0.25f, 0.45f, 0.85f, 1});
    platform::Node* sun = engine.createNode("Sun");
    sun->setLocalEulerAngles({50, 30, 0});
    sun->addComponent<platform::DirectionalLight>();
    return camera;
}

// The default test scene: ground, a red box to the right of the view's centre, a few others.
inline void buildScene(platform::Engine& engine) {
    using platform::Color;
    using platform::Material;
    addCameraAndSun(engine);
    auto grey = std::make_shared<Material>("Ground", Color{0.5f, 0.5f, 0.5f, 1});
    addBox(engine, "Ground", {0, -0.5f, 20}, {40, 1, 80}, grey);
    addBox(engine, "Red", {2, 1, 0}, {2, 2, 2}, std::make_shared<Material>("Red", Color{0.9f, 0.05f, 0.05f, 1}));
    auto green = std::make_shared<Material>("Green", Color{0.1f, 0.7f, 0.2f, 1});
    auto mesh = boxMesh();
    for (int i = 0; i < 6; ++i)
        addBox(engine, "Green" + std::to_string(i), {-3.0f + (i % 2) * 1.5f, 0.5f, 4.0f + 3.0f * i}, {1, 1, 1}, green,
               mesh);
}

// Offscreen window options for tests (nothing shown, nothing waited for). With RUNAWAY_GLES=1
// (the "Gles." run of the pixel tests) the context is OpenGL ES 3.0, as on a phone.
inline platform::WindowAppOptions offscreenOptions(int width = 540, int height = 960) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Mesa's software renderer rasterises on the test's own thread: the leak checker's
    // stop-the-world at exit trips over its worker threads otherwise.
    setenv("LP_NUM_THREADS", "0", 0);
    platform::WindowAppOptions o;
    o.window.width = width;
    o.window.height = height;
    o.window.hidden = true;
    o.window.vsync = false;
    const char* gles = std::getenv("RUNAWAY_GLES");
    o.window.gles = gles && std::string(gles) == "1";
    o.fixedFrameSeconds = 1.0 / 60.0;
    o.audio = false;
    return o;
}

}  // namespace gltest
