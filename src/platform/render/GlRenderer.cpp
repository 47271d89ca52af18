/*
 * Draws a RenderWorld with OpenGL: cameras in depth order, then the overlay on top. For each
 * camera the queue is built, its instances are uploaded in one go, and opaque runs, sky,
 * see-through runs and particles follow in that order. Building the queue also uploads meshes,
 * because its filter asks gpuMesh() for each one, while textures are uploaded when a draw first
 * binds them. Impl holds the GL objects, both caches and a record of the program and texture in
 * use, which has to be reset whenever another pass changes them. init() must succeed before
 * render() draws, and again after contextLost().
 */
#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/GlOverlay.h"
#include "platform/render/GlParticles.h"
#include "platform/render/GlShader.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Skin.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

namespace {

// Interleaved layout of the vertex buffer, 36 bytes each. upload() describes it to attributes 0 to
// 3, so a new or retyped field needs a matching pointer there and in the shaders.
struct Vertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

// What the skinned program reads beside a skinned mesh's vertices.
struct SkinVertex {
    // One byte per joint index, so the palette limit kMaxSkinJoints must not exceed 256.
    uint8_t joints[4];
    float weights[4];
};

struct GpuMesh {
    // Weak, so the cache does not keep a mesh alive; once it has expired, the entry's buffers can
    // be released.
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0, skinVbo = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    size_t indexSize = 2;
    std::vector<SubMesh> subMeshes;
    // Stays false for a mesh that upload() refused. The entry is kept all the same, so the mesh is
    // neither checked nor warned about again every frame.
    bool valid = false;
    size_t bytes = 0;  // of its buffers
};

struct GpuTexture {
    GLuint name = 0;
    uint64_t id = 0;  // of the Texture it was made from
    // Refreshed each time a draw asks for the texture; both sweepTextures() and releaseUnused()
    // judge by it.
    unsigned long long lastFrame = 0;
    size_t bytes = 0;  // with its mipmaps
};

// Textures not drawn for this many frames give their GPU copy back.
constexpr unsigned long long kTextureKeepFrames = 600;

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

glm::vec3 toGlm(const Vector3& v) { return {v.x, v.y, v.z}; }
glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Smooth normals for meshes that came without any.
std::vector<Vector3> computeNormals(const Mesh& m) {
    std::vector<Vector3> n(m.positions.size(), Vector3{});
    // Steps through whole triangles; one or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3& a = m.positions[m.indices[i]];
        const Vector3& b = m.positions[m.indices[i + 1]];
        const Vector3& c = m.positions[m.indices[i + 2]];
        // Left-handed, clockwise from the front: (b − a) × (c − a) points out.
        Vector3 f = Vector3::cross(b - a, c - a);
        // The cross product is added without normalising it. Its length is twice the triangle's
        // area, so large faces pull a shared vertex's normal harder than small ones.
        for (int k = 0; k < 3; ++k) n[m.indices[i + k]] += f;
    }
    for (Vector3& v : n) {
        v = v.normalized();
        // A vertex that no triangle uses, or whose faces cancel out, has no direction to
        // normalise, so it gets up instead of a zero normal.
        if (v == Vector3{}) v = Vector3::up();
    }
    return n;
}

}  // namespace

// A lit mesh program (rigid or skinned) and its uniforms.
struct MeshProgram {
    GlShader shader;
    // GL ignores glUniform calls on location -1, so one set of names serves both programs even
    // where a shader lacks one of them, such as the joints in the rigid one.
    GLint uViewProjection = -1, uLightDirection = -1, uLightColor = -1, uSkyAmbient = -1, uGroundAmbient = -1,
          uCameraPosition = -1, uFogMode = -1, uFogParams = -1, uFogColor = -1, uTexture = -1, uJoints = -1;

    bool build(const GlShader::Source& src, GlslDialect dialect, std::string& error) {
        if (!shader.build(src.name, src.vertex, src.fragment, dialect, error)) return false;
        uViewProjection = shader.uniform("uViewProjection");
        uLightDirection = shader.uniform("uLightDirection");
        uLightColor = shader.uniform("uLightColor");
        uSkyAmbient = shader.uniform("uSkyAmbient");
        uGroundAmbient = shader.uniform("uGroundAmbient");
        uCameraPosition = shader.uniform("uCameraPosition");
        uFogMode = shader.uniform("uFogMode");
        uFogParams = shader.uniform("uFogParams");
        uFogColor = shader.uniform("uFogColor");
        uTexture = shader.uniform("uTexture");
        uJoints = shader.uniform("uJoints");
        return true;
    }
};

struct GlRenderer::Impl {
    MeshProgram mesh, skinned;
    GlShader sky;
    // Compared by address in useProgram(). It must be null or reassigned after any pass that uses
    // a program of its own, or the next mesh would be drawn with that one.
    const MeshProgram* current = nullptr;  // in use for the mesh passes
    GLint uInverseViewProjection = -1, uTop = -1, uHorizon = -1, uGround = -1;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint emptyVao = 0;
    GLuint white = 0;  // what untextured materials sample, so one shader serves both
    // What this code last bound to GL_TEXTURE_2D; 0 means unknown and forces the next bind.
    GLuint boundTexture = 0;
    bool ready = false;
    GlOverlay overlay;
    GlParticles particles;
    RenderStats stats;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    // Raised once per render() that gets past its early return, and the clock by which textures
    // age.
    unsigned long long frame = 0;

    // Kept between frames so that a steady scene allocates nothing.
    RenderQueue queue;
    std::vector<Camera*> cameras;

    Impl() {
        // Asking for the GPU copy uploads it on first sight, so meshes reach the GPU while the
        // queue is being built. The lambda holds this, so an Impl has to stay at one address.
        queue.setMeshFilter([this](const std::shared_ptr<const Mesh>& m) { return gpuMesh(m) != nullptr; });
    }

    // Everything GL lives here, so forgetting it all is one place: the names go, the holders stay.
    void abandon() {
        // Cleared without release(): the names belonged to the lost context, and deleting them now
        // could hit objects of a new context that were given the same numbers.
        meshes.clear();
        textures.clear();
        white = instanceBuffer = emptyVao = boundTexture = 0;
        instanceCapacity = 0;
        mesh.shader.abandon();
        skinned.shader.abandon();
        sky.abandon();
        particles.abandon();
        overlay.abandon();
        ready = false;
    }

    // Needs the context current, unless abandon() has run first and left no names here to delete.
    ~Impl() {
        for (auto& [k, g] : meshes) release(g);
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.name);
        if (white) glDeleteTextures(1, &white);
        if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    }

    static void release(GpuMesh& g) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
        if (g.skinVbo) glDeleteBuffers(1, &g.skinVbo);
        g.vao = g.vbo = g.ibo = g.skinVbo = 0;
    }

    // Returns the cached copy, uploading it on first sight, or null for a mesh that cannot be
    // drawn. The pointer outlasts later insertions, since unordered_map does not move its
    // elements, but not the erasing of its own entry.
    const GpuMesh* gpuMesh(const std::shared_ptr<const Mesh>& mesh) {
        auto it = meshes.find(mesh.get());
        if (it != meshes.end()) {
            // The same address may belong to a new mesh once the old one is gone.
            if (!it->second.source.expired()) return it->second.valid ? &it->second : nullptr;
            release(it->second);
            meshes.erase(it);
        }
        GpuMesh& g = meshes[mesh.get()];
        g.source = mesh;
        upload(*mesh, g);
        return g.valid ? &g : nullptr;
    }

    // Runs once for each cache entry, so changes made to a mesh afterwards do not reach the GPU; a
    // new Mesh object is needed for that.
    void upload(const Mesh& m, GpuMesh& g) {
        std::string problem = m.validate();
        // Has to come before the loops below, which use a position's index on the normals, colours
        // and uvs without checking it themselves.
        if (problem.empty() && (m.positions.empty() || m.indices.empty())) problem = "no triangles";
        if (!problem.empty()) {
            Log::warning("Renderer: mesh '" + m.name + "' is not drawn: " + problem);
            return;
        }
        std::vector<Vector3> generated;
        const std::vector<Vector3>* normals = &m.normals;
        if (m.normals.empty()) {
            generated = computeNormals(m);
            normals = &generated;
        }
        std::vector<Vertex> vertices(m.positions.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            Vertex& v = vertices[i];
            const Vector3& p = m.positions[i];
            const Vector3& n = (*normals)[i];
            v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
            v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
            // Missing colours become white and missing uvs zero, so one vertex layout and one
            // shader input set fit meshes with and without them.
            Color c = m.colors.empty() ? Color::white() : m.colors[i];
            v.color[0] = toByte(c.r), v.color[1] = toByte(c.g), v.color[2] = toByte(c.b), v.color[3] = toByte(c.a);
            Vector2 uv = m.uvs.empty() ? Vector2{} : m.uvs[i];
            v.uv[0] = uv.x, v.uv[1] = uv.y;
        }
        ++stats.uploads;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        // From here to the unbind, the vertex array records the enabled attributes, their
        // divisors, the buffer behind each pointer and the index buffer. drawInstances() then
        // needs to bind just this one object.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        // Normalised, so a byte of 255 reaches the shader as 1.0. The joint indices below are not,
        // so joint 7 arrives as 7.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // Per-instance attributes read the shared instance buffer; their offsets are set per draw.
        for (GLuint a = 4; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        if (m.skinned()) {
            std::vector<SkinVertex> skin(m.skin.size());
            for (size_t i = 0; i < skin.size(); ++i)
                for (int k = 0; k < 4; ++k) {
                    const uint16_t j = m.skin[i].joints[k];
                    // Past the palette: the first joint, rather than a read beyond it.
                    skin[i].joints[k] = static_cast<uint8_t>(j < kMaxSkinJoints ? j : 0);
                    skin[i].weights[k] = m.skin[i].weights[k];
                }
            glGenBuffers(1, &g.skinVbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)), skin.data(),
                         GL_STATIC_DRAW);
            glEnableVertexAttribArray(9);
            glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinVertex),
                                  reinterpret_cast<void*>(offsetof(SkinVertex, joints)));
            glEnableVertexAttribArray(10);
            glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                                  reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
        }
        // The index buffer binding belongs to the bound vertex array, so it must be made before
        // glBindVertexArray(0) or draws would find no indices.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        if (m.indexFormat() == IndexFormat::UInt16) {
            // The mesh keeps wider indices than the GPU needs here, so they are copied into 16
            // bits; six indices then take 12 bytes instead of 24.
            std::vector<uint16_t> idx(m.indices.begin(), m.indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
            g.indexType = GL_UNSIGNED_SHORT;
            g.indexSize = 2;
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4), m.indices.data(),
                         GL_STATIC_DRAW);
            g.indexType = GL_UNSIGNED_INT;
            g.indexSize = 4;
        }
        glBindVertexArray(0);
        // A quad of four vertices and six 16-bit indices counts 4 * 36 + 12 = 156 bytes.
        g.bytes = vertices.size() * sizeof(Vertex) + (m.skinned() ? m.skin.size() * sizeof(SkinVertex) : 0) +
                  m.indices.size() * g.indexSize;
        g.subMeshes = m.subMeshes;
        // A mesh without submeshes gets one that spans its whole index list, so drawInstances()
        // can look up submesh 0 without a special case.
        if (g.subMeshes.empty()) g.subMeshes.push_back({0, static_cast<uint32_t>(m.indices.size())});
        g.valid = true;
    }

    // The GPU copy of a texture, made on first sight (again when a new texture took the address
    // of a freed one): mipmapped, repeating, filtered trilinearly. Not anisotropically: on a
    // software renderer that costs a third of the frame; content that is seen at a grazing angle
    // (the road) is drawn with fewer texels along the view than across it instead.
    GLuint gpuTexture(const Texture* t) {
        if (!t) return white;
        GpuTexture& g = textures[t];
        // Set on a cache hit too; otherwise a texture in constant use would age and be swept.
        g.lastFrame = frame;
        if (g.name && g.id == t->id()) return g.name;
        if (!g.name) glGenTextures(1, &g.name);
        g.id = t->id();
        ++stats.uploads;
        glBindTexture(GL_TEXTURE_2D, g.name);
        // The pixel rows are packed tightly, so this keeps an alignment set elsewhere from making
        // GL skip bytes between them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // The mipmaps add about a third to the base level: 256 by 256 texels take 262144 bytes,
        // counted as 349525 with the chain.
        g.bytes = static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4 * 4 / 3;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // The upload has left this texture bound, so recording it spares bindTexture() a second
        // bind.
        boundTexture = g.name;
        return g.name;
    }

    void bindTexture(const Texture* t) {
        // Asked for even when the texture is already bound, because this call also marks it as
        // used in this frame.
        const GLuint name = gpuTexture(t);
        if (name == boundTexture) return;
        glBindTexture(GL_TEXTURE_2D, name);
        boundTexture = name;
    }

    void sweepTextures() {
        for (auto it = textures.begin(); it != textures.end();) {
            // Sweeps come every 120 frames, so the real limit is the next sweep after 600. A
            // texture last drawn in frame 100 survives frame 600, at 500 frames old, and goes in
            // frame 720, at 620.
            if (frame - it->second.lastFrame > kTextureKeepFrames) {
                glDeleteTextures(1, &it->second.name);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void sweepMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            // Meshes do not age as textures do: a copy stays for as long as its Mesh lives, drawn
            // or not.
            if (it->second.source.expired()) {
                release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A mesh the queue holds passed the filter this frame, so its copy is there and valid.
    void useProgram(const MeshProgram& p) {
        if (current == &p) return;
        p.shader.use();
        current = &p;
    }

    void drawInstances(const DrawRun& run) {
        const GpuMesh& g = meshes.find(run.mesh)->second;
        const SubMesh& s = g.subMeshes[run.subMesh];
        // Both are needed: a run with joints whose mesh has no skin buffer would read attributes 9
        // and 10 without data, so it is drawn rigid.
        if (run.jointCount > 0 && g.skinVbo) {
            useProgram(skinned);
            // Each joint takes three vec4 rows, so 20 joints send 60 vectors. firstJoint counts
            // joints and is scaled to floats to find the run's first row.
            glUniform4fv(skinned.uJoints, static_cast<GLsizei>(run.jointCount * 3),
                         queue.jointRows().data() + size_t{run.firstJoint} * kJointRowFloats);
        } else {
            useProgram(mesh);
        }
        bindTexture(run.texture);
        glBindVertexArray(g.vao);
        // The pointers below attach whatever buffer is bound to GL_ARRAY_BUFFER, which must still
        // be the instance buffer bound by renderCamera(). Nothing between that bind and the draws
        // may bind another.
        const size_t base = size_t{run.first} * sizeof(DrawInstance);
        // Attributes 4 to 7 take the first sixteen floats of a DrawInstance, four each, so those
        // must stay at its start.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                                  reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              reinterpret_cast<void*>(base + offsetof(DrawInstance, color)));
        // GL wants the index offset in bytes: a submesh that starts at index 36 begins at byte 72
        // with 16-bit indices and at byte 144 with 32-bit ones.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), g.indexType,
                                reinterpret_cast<void*>(static_cast<size_t>(s.firstIndex) * g.indexSize),
                                static_cast<GLsizei>(run.count));
        stats.drawCalls++;
        stats.instances += static_cast<int>(run.count);
    }

    void renderCamera(RenderWorld& world, Camera& cam, int width, int height, bool first);
    void drawParticles(RenderWorld& world, const Camera& cam, const CameraView& view);
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::ready() const { return impl_->ready; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }
GlOverlay& GlRenderer::overlay() { return impl_->overlay; }
// Counts refused meshes as well, so it can be higher than the mesh count in gpuMemory(), which
// takes valid ones alone.
size_t GlRenderer::cachedMeshCount() const { return impl_->meshes.size(); }
size_t GlRenderer::cachedTextureCount() const { return impl_->textures.size(); }

GpuMemory GlRenderer::gpuMemory() const {
    const Impl& r = *impl_;
    GpuMemory m;
    for (const auto& [k, g] : r.meshes)
        if (g.valid) {
            ++m.meshes;
            m.bufferBytes += g.bytes;
        }
    // The whole allocated capacity counts, not the part the last frame filled.
    m.bufferBytes += r.instanceCapacity;
    for (const auto& [k, t] : r.textures) {
        ++m.textures;
        m.textureBytes += t.bytes;
    }
    m.textures += static_cast<int>(r.overlay.cachedTextures());
    m.textureBytes += r.overlay.textureBytes();
    return m;
}

size_t GlRenderer::releaseUnused() {
    Impl& r = *impl_;
    size_t freed = 0;
    for (auto it = r.textures.begin(); it != r.textures.end();) {
        // Drops whatever the latest frame did not draw, without the long grace of sweepTextures():
        // after frame 50, a texture last used in 49 goes and one used in 50 stays.
        if (it->second.lastFrame < r.frame) {
            freed += it->second.bytes;
            glDeleteTextures(1, &it->second.name);
            it = r.textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = r.meshes.begin(); it != r.meshes.end();) {
        if (it->second.source.expired()) {
            freed += it->second.bytes;
            Impl::release(it->second);
            it = r.meshes.erase(it);
        } else {
            ++it;
        }
    }
    // Deleting a bound texture unbinds it, and GL may hand its name out again, so the remembered
    // binding can no longer be relied on.
    r.boundTexture = 0;
    return freed;
}

void GlRenderer::contextLost() {
    // Must come before the replacement below, whose destruction of the old Impl would otherwise
    // delete names from the lost context. The new one is not ready, so render() returns early
    // until init() has run again.
    impl_->abandon();
    // A fresh state (its queue's filter points at the new one); the old holds no GL names now.
    impl_ = std::make_unique<Impl>();
}

bool GlRenderer::init(std::string& error) {
    Impl& r = *impl_;
    const GlslDialect dialect = GlShader::contextDialect();
    const auto& src = GlShader::builtInSources();
    // Sources are picked by position: 0 is the rigid mesh program, 1 the sky and 4 the skinned
    // one. Reordering the built-in list means changing these indices too.
    if (!r.mesh.build(src[0], dialect, error)) return false;
    if (!r.sky.build(src[1].name, src[1].vertex, src[1].fragment, dialect, error)) return false;
    if (!r.skinned.build(src[4], dialect, error)) return false;
    if (!r.overlay.init(error)) return false;
    if (!r.particles.init(dialect, error)) return false;
    r.uInverseViewProjection = r.sky.uniform("uInverseViewProjection");
    r.uTop = r.sky.uniform("uTop");
    r.uHorizon = r.sky.uniform("uHorizon");
    r.uGround = r.sky.uniform("uGround");
    glGenBuffers(1, &r.instanceBuffer);
    // The sky makes its vertices without any buffer, but a core profile still requires a vertex
    // array to be bound for a draw.
    glGenVertexArrays(1, &r.emptyVao);
    glGenTextures(1, &r.white);
    glBindTexture(GL_TEXTURE_2D, r.white);
    const uint8_t texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    // Set last, so a failure at any step above leaves render() and warmUp() doing nothing.
    r.ready = true;
    return true;
}

void GlRenderer::Impl::renderCamera(RenderWorld& world, Camera& cam, int width, int height, bool first) {
    const RenderSettingsData& rs = world.settings();
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const CameraView view = RenderQueue::view(cam, aspect);

    // Clear and sky.
    CameraClear clear = cam.clearFlags();
    if (clear == CameraClear::Nothing) {
        // Draws over what is there.
    } else {
        // glClear respects the depth mask, and an earlier pass may have left it off.
        glDepthMask(GL_TRUE);
        // Cameras after the first keep the colours already there and clear depth alone, so their
        // view lies over the earlier ones instead of being hidden by them.
        glClear(first ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
    }
    // The sky goes after the opaque pass, at the far plane, so only the pixels that nothing
    // covers pay for it.
    auto drawSky = [&] {
        if (clear != CameraClear::SolidColor && clear != CameraClear::Skybox) return;
        const Color& bg = cam.backgroundColor();
        glm::vec3 top = rgb(bg);
        // Without fog the horizon is the background mixed 55% towards white, and the ground is 0.8
        // of that: a channel of 0.2 gives 0.64 at the horizon and 0.512 below. With fog both take
        // its colour, matching what distant surfaces fade to.
        glm::vec3 horizon = rs.fog ? rgb(rs.fogColor) : glm::mix(top, glm::vec3(1.0f), 0.55f);
        glm::vec3 ground = rs.fog ? rgb(rs.fogColor) : horizon * 0.8f;
        glEnable(GL_DEPTH_TEST);
        // The sky lies at the far plane, the same depth a clear leaves behind, so a strict
        // less-than test would reject it everywhere.
        glDepthFunc(GL_LEQUAL);
        // Stays off when the sky is done; each later pass and the next clear sets the mask it
        // needs.
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        sky.use();
        glUniformMatrix4fv(uInverseViewProjection, 1, GL_FALSE, view.inverseViewProjection);
        glUniform3fv(uTop, 1, glm::value_ptr(top));
        glUniform3fv(uHorizon, 1, glm::value_ptr(horizon));
        glUniform3fv(uGround, 1, glm::value_ptr(ground));
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        stats.drawCalls++;
    };

    const auto prepareStart = std::chrono::steady_clock::now();
    // Meshes seen for the first time are uploaded in here, which changes the bound vertex array
    // and array buffer. So it has to precede the binding of the instance buffer, and its time
    // includes those uploads.
    queue.build(world, view);
    stats.culled += queue.culled();
    stats.prepareMilliseconds +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepareStart).count();
    const std::vector<DrawInstance>& uploads = queue.instances();
    if (uploads.empty()) {
        drawSky();
        drawParticles(world, cam, view);
        glBindVertexArray(0);
        return;
    }
    // One upload for the frame's instances.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t bytes = uploads.size() * sizeof(DrawInstance);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uploads.data());

    // Shared uniforms, on both mesh programs.
    glm::vec3 lightDir(0, -1, 0), lightColor(0.0f);
    // The first enabled light is the one used and any further ones are ignored. With none, the
    // colour stays black, so the default direction adds nothing.
    for (DirectionalLight* l : world.lights()) {
        if (!l->isActiveAndEnabled()) continue;
        lightDir = glm::normalize(toGlm(l->direction()));
        lightColor = rgb(l->color) * l->intensity;
        break;
    }
    const glm::vec3 amb = rgb(rs.ambientLight);
    int fogMode = 0;
    // 0 is no fog, 1 linear, 2 exponential and 3 whatever other mode is set; the shaders must read
    // the same numbers.
    if (rs.fog) fogMode = rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
    bool anySkinned = false;
    for (const DrawRun& run : queue.opaque()) anySkinned = anySkinned || run.jointCount > 0;
    for (const DrawRun& run : queue.transparent()) anySkinned = anySkinned || run.jointCount > 0;
    // The rigid program comes last so that it is the one in use when the loop ends, as the
    // assignment to current below assumes. The skinned one is skipped when no run has joints.
    for (const MeshProgram* p : {&skinned, &mesh}) {
        if (p == &skinned && !anySkinned) continue;
        p->shader.use();
        glUniformMatrix4fv(p->uViewProjection, 1, GL_FALSE, view.viewProjection);
        glUniform3f(p->uCameraPosition, view.position.x, view.position.y, view.position.z);
        glUniform3fv(p->uLightDirection, 1, glm::value_ptr(lightDir));
        glUniform3fv(p->uLightColor, 1, glm::value_ptr(lightColor));
        // Surfaces facing up get more ambient light than those facing down: 0.5 becomes 0.6 from
        // the sky and 0.3 from the ground.
        glUniform3fv(p->uSkyAmbient, 1, glm::value_ptr(amb * 1.2f));
        glUniform3fv(p->uGroundAmbient, 1, glm::value_ptr(amb * 0.6f));
        glUniform1i(p->uFogMode, fogMode);
        glUniform3f(p->uFogParams, rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity);
        glUniform3fv(p->uFogColor, 1, glm::value_ptr(rgb(rs.fogColor)));
        glUniform1i(p->uTexture, 0);
    }
    current = &mesh;
    glActiveTexture(GL_TEXTURE0);
    // Other passes (the overlay) bind textures of their own in between.
    boundTexture = 0;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Opaque surfaces are seen from the front only: content winds its triangles counter-clockwise
    // seen from the front in our left-handed space (checked over the game's content), which the
    // view's flip of z turns clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    for (const DrawRun& run : queue.opaque()) drawInstances(run);
    stats.opaqueBatches += static_cast<int>(queue.opaque().size());
    // The sky's triangle and see-through surfaces (seen from both sides) are not culled.
    glDisable(GL_CULL_FACE);
    drawSky();
    current = nullptr;  // the sky's program is in use

    if (!queue.transparent().empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (const DrawRun& run : queue.transparent()) {
            // Depth first, then colour where that depth is: only the nearest layer of each
            // see-through object blends, so its back faces do not darken it twice.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_TRUE);
            drawInstances(run);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_FALSE);
            // Passes where its depth equals what the first draw just wrote, which works because
            // the depth test is less-or-equal. Each run therefore costs two draw calls.
            drawInstances(run);
            stats.instances -= static_cast<int>(run.count);  // counted once
            stats.transparentDraws++;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    drawParticles(world, cam, view);
    glBindVertexArray(0);
}

// Particles last: they blend over everything and write no depth.
void GlRenderer::Impl::drawParticles(RenderWorld& world, const Camera& cam, const CameraView& view) {
    const ParticleSystem* ps = world.engine().findSystem<ParticleSystem>();
    if (!ps) return;
    const Quaternion q = cam.node()->drawnPose().rotation;
    // The camera's own right and up axes, turned by its drawn rotation, span the quads, so these
    // lie parallel to the screen.
    stats.drawCalls += particles.draw(*ps, view, q * Vector3::right(), q * Vector3::up());
}

void GlRenderer::render(RenderWorld& world, int width, int height) {
    auto start = std::chrono::steady_clock::now();
    Impl& r = *impl_;
    r.stats = {};
    if (!r.ready || width <= 0 || height <= 0) return;
    if (++r.frame % 120 == 0) {
        // Sweeping happens before any queue is built, so no entry can vanish between passing the
        // mesh filter and being drawn.
        r.sweepMeshes();
        r.sweepTextures();
    }

    glViewport(0, 0, width, height);
    r.cameras.clear();
    for (Camera* c : world.cameras())
        if (c->isActiveAndEnabled()) r.cameras.push_back(c);
    // Lower depths are drawn first and end up underneath; the stable sort keeps cameras of equal
    // depth in the world's order, so they do not swap between frames.
    std::stable_sort(r.cameras.begin(), r.cameras.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    if (r.cameras.empty()) {
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // The lowest camera's colour is enough, since the colour buffer is cleared for the first
        // camera alone.
        const Color& bg = r.cameras.front()->backgroundColor();
        glClearColor(bg.r, bg.g, bg.b, 1);
    }
    bool first = true;
    for (Camera* c : r.cameras) {
        r.renderCamera(world, *c, width, height, first);
        first = false;
    }
    r.stats.drawCalls += r.overlay.draw(width, height, world.overlay());
    auto end = std::chrono::steady_clock::now();
    // Processor time for the whole call, queue building included; the GPU may still be working
    // when it is taken.
    r.stats.submitMilliseconds = std::chrono::duration<double, std::milli>(end - start).count();
}

int GlRenderer::warmUp(RenderWorld& world) {
    Impl& r = *impl_;
    if (!r.ready) return 0;
    const size_t before = r.meshes.size() + r.textures.size();
    // Must be switched off again after the render, or later frames would go on taking everything.
    r.queue.setTakeEverything(true);
    // A few pixels are enough for every draw to be set up and rasterised once.
    render(world, 16, 16);
    r.queue.setTakeEverything(false);
    r.particles.warmUp();
    // The driver's part of it (a software renderer compiles and rasterises on threads of its
    // own) is finished here too, not paid by the frames that follow.
    glFinish();
    // How many meshes and textures the caches gained, refused meshes included.
    return static_cast<int>(r.meshes.size() + r.textures.size() - before);
}

Image GlRenderer::readPixels(int width, int height) const {
    Image img;
    // A size without pixels gives back an empty image, before any GL call.
    if (width <= 0 || height <= 0) return img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // OpenGL's rows start at the bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With height 5, rows 0 and 4 and rows 1 and 3 change places,
    // and the middle row stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &img.rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &img.rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // a screenshot is opaque
    return img;
}

}  // namespace platform
