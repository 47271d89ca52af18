/*
 * Draws particles as camera-facing quads, with their shapes computed in the fragment shader.
 * draw() has the particle system fill list_ and hands over to drawList(), which uploads the
 * instances together and issues one instanced call per run. warmUp() sends a made-up list down the
 * same path. Until init() has made the vertex array, draw() and warmUp() do nothing.
 */
#include "platform/render/GlParticles.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "platform/render/RenderQueue.h"

namespace platform {

namespace {

// The corner comes from the vertex id (a four-vertex strip), the rest from the instance.
const char* kParticleVertex = R"(
precision highp float;
layout(location = 0) in vec4 iCenterSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 3 ? 1.0 : -1.0, gl_VertexID >= 2 ? 1.0 : -1.0);
    vCorner = c;
    vColor = iColor;
    vec3 world = iCenterSize.xyz + (uRight * c.x + uUp * c.y) * (0.5 * iCenterSize.w);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Shapes: 0 soft dot, 1 four-pointed spark, 2 square, 3 ring.
const char* kParticleFragment = R"(
precision highp float;
in vec2 vCorner;
in vec4 vColor;
uniform int uShape;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a;
    if (uShape == 0) {
        a = 1.0 - smoothstep(0.0, 1.0, r);
    } else if (uShape == 1) {
        vec2 q = abs(vCorner);
        float arms = max(1.0 - smoothstep(0.0, 0.22, min(q.x, q.y)) , 0.0) * (1.0 - smoothstep(0.3, 1.0, max(q.x, q.y)));
        a = max(arms, 1.0 - smoothstep(0.0, 0.45, r));
    } else if (uShape == 2) {
        a = 1.0;
    } else {
        a = 1.0 - smoothstep(0.0, 0.18, abs(r - 0.78));
    }
    if (a <= 0.004) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace

const GlShader::Source& GlParticles::source() {
    static const GlShader::Source s{"particles", kParticleVertex, kParticleFragment};
    return s;
}

GlParticles::~GlParticles() {
    // Both names are zero before init() and after abandon(), so nothing is deleted then; otherwise
    // the context that made them must be current.
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool GlParticles::init(GlslDialect dialect, std::string& error) {
    if (!shader_.build("particles", kParticleVertex, kParticleFragment, dialect, error)) return false;
    uViewProjection_ = shader_.uniform("uViewProjection");
    uRight_ = shader_.uniform("uRight");
    uUp_ = shader_.uniform("uUp");
    uShape_ = shader_.uniform("uShape");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Both attributes advance once per quad instead of once per vertex. Their pointers are not set
    // here because drawList() moves them for each run.
    glVertexAttribDivisor(0, 1);
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

int GlParticles::draw(const ParticleSystem& system, const CameraView& view, const Vector3& right, const Vector3& up) {
    if (!vao_ || system.liveCount() == 0) return 0;
    system.buildDrawList(list_);
    return drawList(view.viewProjection, right, up);
}

void GlParticles::warmUp() {
    if (!vao_) return;
    // Under the identity matrix, world units are clip units: centre (0, 0, 0.5) and size 1 span
    // -0.5 to 0.5 on both axes.
    list_.instances.assign(kParticleMaterialCount, ParticleInstance{0, 0, 0.5f, 1, 1, 1, 1, 0.5f});
    list_.runs.clear();
    // Run m draws the single instance m, so each material goes through its own blend and shape
    // setup.
    for (int m = 0; m < kParticleMaterialCount; ++m) list_.runs.push_back({m, static_cast<uint32_t>(m), 1});
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    drawList(identity, {1, 0, 0}, {0, 1, 0});
    list_.instances.clear();
    list_.runs.clear();
}

int GlParticles::drawList(const float* viewProjection, const Vector3& right, const Vector3& up) {
    if (list_.runs.empty()) return 0;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const size_t bytes = list_.instances.size() * sizeof(ParticleInstance);
    // Grows to at least double, so a slowly rising count seldom enlarges the buffer: from 1000
    // bytes, a need of 1200 gives 2000, and a need of 5000 gives 5000.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Orphaned each frame so the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list_.instances.data());

    shader_.use();
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, viewProjection);
    glUniform3f(uRight_, right.x, right.y, right.z);
    glUniform3f(uUp_, up.x, up.y, up.z);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    int calls = 0;
    for (const ParticleRun& run : list_.runs) {
        // The material number packs shape * 2 + blend: material 5 is shape 2, the square, with
        // blend value 1. Reordering the blend values or the shader's shape numbers changes what
        // existing materials look like.
        const bool additive = run.material % 2 == static_cast<int>(ParticleBlend::Additive);
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(uShape_, run.material / 2);
        // No base instance in OpenGL ES 3.0: the run's first instance is where the pointers start.
        const size_t offset = static_cast<size_t>(run.first) * sizeof(ParticleInstance);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(offset));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(offset + offsetof(ParticleInstance, r)));
        // The four strip vertices have no buffer of their own; the shader derives each corner from
        // gl_VertexID 0 to 3.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(run.count));
        ++calls;
    }
    glDisable(GL_BLEND);
    // glClear leaves depth untouched while the mask is off, so it must be on again for later
    // clears. Culling stays off, and the renderer's opaque pass turns it on for itself.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return calls;
}

}  // namespace platform
