#include "platform/render/GlOverlay.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlShader.h"

namespace platform {

struct GlOverlay::Gl {
    GlShader shader;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLint projection = -1;
    ~Gl() {
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

GlOverlay::GlOverlay() = default;
GlOverlay::~GlOverlay() { delete gl_; }

void GlOverlay::addRect(float x, float y, float w, float h, const Color& c) {
    Vertex a{x, y, c.r, c.g, c.b, c.a}, b{x + w, y, c.r, c.g, c.b, c.a};
    Vertex d{x, y + h, c.r, c.g, c.b, c.a}, e{x + w, y + h, c.r, c.g, c.b, c.a};
    vertices_.insert(vertices_.end(), {a, b, e, a, e, d});
}

bool GlOverlay::init(std::string& error) {
    auto* g = new Gl();
    const auto& src = GlShader::builtInSources()[2];
    if (!g->shader.build(src.name, src.vertex, src.fragment, GlShader::contextDialect(), error)) {
        delete g;
        return false;
    }
    g->projection = g->shader.uniform("uProjection");
    glGenVertexArrays(1, &g->vao);
    glGenBuffers(1, &g->vbo);
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    delete gl_;
    gl_ = g;
    return true;
}

int GlOverlay::draw(int width, int height) {
    if (!gl_ || vertices_.empty() || width <= 0 || height <= 0) {
        vertices_.clear();
        return 0;
    }
    // Pixels, origin top left: y runs down the screen.
    glm::mat4 proj = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->shader.use();
    glUniformMatrix4fv(gl_->projection, 1, GL_FALSE, glm::value_ptr(proj));
    glBindVertexArray(gl_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    vertices_.clear();
    return 1;
}

}  // namespace platform
