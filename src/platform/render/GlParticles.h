#pragma once
// Draws the particle system's quads for one camera: one upload of every instance, then one
// instanced draw per material. Quads face the camera; their shapes are drawn in the fragment
// shader (no textures to keep). They are depth-tested against the scene but write no depth, so
// they never hide one another or what is drawn after them. Needs a current OpenGL context.
#include <string>

#include "platform/particles/ParticleSystem.h"
#include "platform/render/GlShader.h"

namespace platform {

struct CameraView;

class GlParticles {
public:
    GlParticles() = default;
    ~GlParticles();
    GlParticles(const GlParticles&) = delete;
    GlParticles& operator=(const GlParticles&) = delete;

    bool init(GlslDialect dialect, std::string& error);
    // Forgets the GL objects without a GL call: the context that held them is gone.
    void abandon() {
        shader_.abandon();
        vao_ = buffer_ = 0;
        capacity_ = 0;
    }
    // Draw calls made.
    int draw(const ParticleSystem& system, const CameraView& view, const Vector3& right, const Vector3& up);
    // One quad of every material, off the screen's corner, so each blend is set up once.
    void warmUp();

    static const GlShader::Source& source();

private:
    int drawList(const float* viewProjection, const Vector3& right, const Vector3& up);

    GlShader shader_;
    int uViewProjection_ = -1, uRight_ = -1, uUp_ = -1, uShape_ = -1;
    unsigned vao_ = 0, buffer_ = 0;
    size_t capacity_ = 0;  // bytes
    ParticleDrawList list_;
};

}  // namespace platform
