#pragma once
// A linked GLSL program. Sources are written once, without a #version line, in the common subset
// of GLSL 3.30 and GLSL ES 3.00; the version line of the context's dialect goes in front when
// they are compiled (desktop "#version 330 core", phones "#version 300 es").
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class GlslDialect { Desktop330, Es300 };

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // The dialect of the current context (ES on OpenGL ES, else desktop).
    static GlslDialect contextDialect();
    // The source as the compiler gets it.
    static std::string withVersion(std::string_view body, GlslDialect dialect);

    // Needs a current context. False with the compiler's or linker's log in `error`.
    bool build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody, GlslDialect dialect,
               std::string& error);
    unsigned id() const { return program_; }
    // -1 when the program has no such uniform (or the compiler dropped it).
    int uniform(const char* name) const;
    void use() const;
    // Forgets the program without a GL call: its context is gone, and with it the program.
    void abandon() { program_ = 0; }

    struct Source {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    // Every program the renderer uses, for the start-up build and the compile tests.
    static const std::vector<Source>& builtInSources();

private:
    unsigned program_ = 0;
};

}  // namespace platform
