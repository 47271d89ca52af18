/*
 * Collects plain rectangles during a frame, then draws them and a caller's overlay list as
 * textured quads over whatever is already on screen. Quads share one shader, one vertex array and
 * one repeating index pattern, and a white texture stands in where a batch has no usable one. init
 * must succeed, with a context current, before draw issues any draw call. Each draw advances a
 * frame counter, which stamps the textures in use and later decides which cached ones to free.
 */
#include "platform/render/GlOverlay.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/render/GlShader.h"

namespace platform {
namespace {
// Textures not drawn for this many frames are freed.
constexpr uint64_t kTextureKeepFrames = 300;
}  // namespace

// Owns the GL names that live as long as the context. A zero name is skipped on destruction, so a
// partly filled or abandoned object can be deleted.
struct GlOverlay::Gl {
    GlShader shader;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint white = 0;
    GLint projection = -1;
    GLint sampler = -1;
    size_t indexQuads = 0;  // quads the index buffer covers
    ~Gl() {
        if (white) glDeleteTextures(1, &white);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

GlOverlay::GlOverlay() = default;
// Cached textures are deleted only while gl_ exists. After abandon it is null, so no GL call is
// made here.
GlOverlay::~GlOverlay() {
    if (gl_)
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
    delete gl_;
}

void GlOverlay::addRect(float x, float y, float w, float h, const Color& c) {
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5, stored as 128.
    auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
    const uint8_t rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    own_.addRect(x, y, w, h, rgba);
}

// Builds into a new Gl and swaps it in only at the end, so a shader that fails to build leaves the
// earlier gl_ in place.
bool GlOverlay::init(std::string& error) {
    auto* g = new Gl();
    const auto& src = GlShader::builtInSources()[2];
    if (!g->shader.build(src.name, src.vertex, src.fragment, GlShader::contextDialect(), error)) {
        delete g;
        return false;
    }
    g->projection = g->shader.uniform("uProjection");
    g->sampler = g->shader.uniform("uTexture");
    glGenVertexArrays(1, &g->vao);
    glGenBuffers(1, &g->vbo);
    glGenBuffers(1, &g->ibo);
    // The vertex array records the index buffer binding and the attribute layout below, so draw
    // only has to bind it again.
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    const auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, r)));
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &g->white);
    glBindTexture(GL_TEXTURE_2D, g->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps. With only level 0 loaded, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    delete gl_;
    gl_ = g;
    return true;
}

void GlOverlay::abandon() {
    textures_.clear();
    if (gl_) {
        gl_->shader.abandon();
        // Zeroed names keep the destructor from making GL calls for objects that went with the old
        // context.
        gl_->vao = gl_->vbo = gl_->ibo = gl_->white = 0;
        delete gl_;
        gl_ = nullptr;
    }
}

unsigned GlOverlay::textureFor(const OverlayTexture* texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * texture->height * 4)
        return gl_->white;
    CachedTexture& t = textures_[texture->id];
    // Stamped before the version check, so a texture that needs no upload still counts as used
    // this frame.
    t.lastFrame = frame_;
    if (t.name && t.version == texture->version) return t.name;
    // The dirty rows are clamped to the image and the end is exclusive: 40 to 60 uploads 20 rows,
    // starting 40 * width * 4 bytes in. An empty range or a changed size falls through to a whole
    // upload.
    const int top = std::max(0, texture->dirtyTop), bottom = std::min(texture->height, texture->dirtyBottom);
    if (t.name && t.width == texture->width && t.height == texture->height && top < bottom) {
        // Only the rows that changed (new glyphs): a page is megabytes, a glyph a few rows.
        glBindTexture(GL_TEXTURE_2D, t.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, texture->width, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture->rgba.data() + static_cast<size_t>(top) * texture->width * 4);
        t.version = texture->version;
        texture->dirtyTop = texture->dirtyBottom = 0;
        return t.name;
    }
    if (!t.name) {
        glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, t.name);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    t.version = texture->version;
    t.width = texture->width;
    t.height = texture->height;
    texture->dirtyTop = texture->dirtyBottom = 0;
    return t.name;
}

// Needs the overlay's vertex array bound, since the index buffer binding belongs to it.
int GlOverlay::drawList(const OverlayList& list) {
    if (list.empty()) return 0;
    Gl& g = *gl_;
    const size_t quads = list.quadCount();
    // Grows at least twofold to make rebuilds rare: with 8 quads covered, a list of 10 makes room
    // for 16.
    if (quads > g.indexQuads) {
        // One index pattern for every quad of the largest list so far; 32-bit like ES 3.0 allows.
        size_t n = std::max(quads, g.indexQuads * 2);
        std::vector<uint32_t> idx(n * 6);
        for (size_t q = 0; q < n; ++q) {
            const auto v = static_cast<uint32_t>(q * 4);
            uint32_t* p = &idx[q * 6];
            // Two triangles share the diagonal from corner 0 to corner 2. Quad 1 gets 4, 5, 6 and
            // 4, 6, 7.
            p[0] = v, p[1] = v + 1, p[2] = v + 2, p[3] = v, p[4] = v + 2, p[5] = v + 3;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        g.indexQuads = n;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(OverlayVertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
    int calls = 0;
    for (const OverlayBatch& b : list.batches()) {
        if (b.quadCount == 0) continue;
        glBindTexture(GL_TEXTURE_2D, textureFor(b.texture));
        // The last argument is a byte offset into the index buffer: firstQuad 3 starts at 3 * 6 *
        // 4 = 72.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
        ++calls;
    }
    return calls;
}

int GlOverlay::draw(int width, int height, const OverlayList* list) {
    // Counts even when nothing is drawn, so unused textures still age.
    ++frame_;
    int calls = 0;
    if (gl_ && width > 0 && height > 0 && (!own_.empty() || (list && !list->empty()))) {
        // Pixels, origin bottom left, y up: GL's own orientation, so nothing is flipped here.
        glm::mat4 proj = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that blending keeps an opaque target opaque: 0.5 over 1
        // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl_->shader.use();
        glUniformMatrix4fv(gl_->projection, 1, GL_FALSE, glm::value_ptr(proj));
        glUniform1i(gl_->sampler, 0);
        // textureFor binds to the active unit, which must be the unit 0 that the sampler reads.
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(gl_->vao);
        // Own rectangles go first, so the caller's list covers them where they overlap.
        calls += drawList(own_);
        if (list) calls += drawList(*list);
        glBindVertexArray(0);
    }
    own_.clear();
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last drawn in frame 100 survives frame 400 and is freed in frame 401.
        if (frame_ - it->second.lastFrame > kTextureKeepFrames) {
            if (gl_) glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    return calls;
}

}  // namespace platform
