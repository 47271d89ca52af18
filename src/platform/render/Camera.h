#pragma once
// A perspective camera on its node, looking along the node's +z. The game's main camera is the
// node "Main Camera"; Camera::main() finds its camera in the current engine.
#include "platform/render/Color.h"
#include "platform/scene/Component.h"

namespace platform {

class RenderWorld;

enum class CameraClear { SolidColor, Skybox, DepthOnly, Nothing };

class Camera : public Component {
public:
    static constexpr const char* kMainCameraName = "Main Camera";

    // Vertical field of view in degrees, kept in (0, 179].
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees);
    float nearClipPlane() const { return near_; }
    float farClipPlane() const { return far_; }
    // Keeps 0 < near < far.
    void setClipPlanes(float nearPlane, float farPlane);
    const Color& backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c) { background_ = c; }
    CameraClear clearFlags() const { return clear_; }
    void setClearFlags(CameraClear c) { clear_ = c; }
    // Cameras draw in ascending depth (UI cameras on top).
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }
    // The node layers this camera draws: renderers on a node whose layer's bit (1 << layer) is
    // clear are left out. Every layer unless set.
    unsigned cullingMask() const { return cullingMask_; }
    void setCullingMask(unsigned mask) { cullingMask_ = mask; }

    // The enabled camera on the active node named "Main Camera" in the current engine, or null.
    static Camera* main();

protected:
    void onAttach() override;
    void onDetach() override;

private:
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    Color background_{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClear clear_ = CameraClear::SolidColor;
    float depth_ = 0.0f;
    unsigned cullingMask_ = ~0u;
    RenderWorld* world_ = nullptr;
};

}  // namespace platform
