/*
 * Holds the GLSL bodies of the mesh, sky and overlay programs and turns such bodies into linked
 * OpenGL programs. builtInSources pairs vertex with fragment bodies; build takes one pair, has
 * withVersion put the dialect's #version line in front, compiles both stages and links them. The
 * new program replaces the held one after linking has succeeded, and use and uniform then work on
 * it. The object owns that program name until the destructor deletes it or abandon forgets it.
 * Building, looking up uniforms and binding need the context the program lives in to be current.
 */
#include "platform/render/GlShader.h"

#include <epoxy/gl.h>

#include "platform/render/GlParticles.h"

namespace platform {

namespace {

// Lit meshes: texture × vertex colour × material colour (per instance), a directional light
// over a hemisphere ambient, distance fog toward the fog colour. Untextured draws sample a white
// texel.
// The skinned variant (SKINNED defined) moves each vertex and normal by the weighted sum of up to
// four joints' matrices (kMaxSkinJoints, three rows each) before the instance's model matrix.
const char* kMeshVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
#ifdef SKINNED
layout(location = 9) in vec4 aJoints;
layout(location = 10) in vec4 aWeights;
uniform vec4 uJoints[64 * 3];
#endif
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;   // the way the light travels
uniform vec3 uLightColor;       // colour × intensity
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vLight;
out vec4 vColor;
out vec3 vWorld;
out vec2 vUv;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#ifdef SKINNED
    ivec4 j = ivec4(aJoints) * 3;
    vec4 r0 = aWeights.x * uJoints[j.x] + aWeights.y * uJoints[j.y] + aWeights.z * uJoints[j.z] +
              aWeights.w * uJoints[j.w];
    vec4 r1 = aWeights.x * uJoints[j.x + 1] + aWeights.y * uJoints[j.y + 1] + aWeights.z * uJoints[j.z + 1] +
              aWeights.w * uJoints[j.w + 1];
    vec4 r2 = aWeights.x * uJoints[j.x + 2] + aWeights.y * uJoints[j.y + 2] + aWeights.z * uJoints[j.z + 2] +
              aWeights.w * uJoints[j.w + 2];
    vec4 p = vec4(aPosition, 1.0);
    vec3 position = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    vec3 normal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
#else
    vec3 position = aPosition;
    vec3 normal = aNormal;
#endif
    vec4 world = model * vec4(position, 1.0);
    mat3 m = mat3(model);
    // Inverse-transpose for a rotation times a scale: divide by the squared axis lengths.
    vec3 inv = vec3(1.0 / max(dot(m[0], m[0]), 1e-12), 1.0 / max(dot(m[1], m[1]), 1e-12),
                    1.0 / max(dot(m[2], m[2]), 1e-12));
    vec3 n = m * (normal * inv);
    float len = length(n);
    n = len > 1e-6 ? n / len : vec3(0.0, 1.0, 0.0);
    // Lit per vertex: low-poly faces are flat, and a software renderer pays per pixel.
    vLight = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uLightColor * max(dot(n, -uLightDirection), 0.0);
    vColor = aColor * iColor;
    vWorld = world.xyz;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// Lighting arrives interpolated from the vertex stage, so the work per pixel is one texture read
// and the fog. The factor f is the share of surface colour that remains: with linear fog from 10
// to 50, a point 20 away gets (50 - 20) / 40 = 0.75, so a quarter of its colour is fog. The 1e-4
// floor keeps the division defined when start and end coincide. Fog changes the colour but not the
// alpha, so a see-through surface blends as strongly at a distance as close up.
const char* kMeshFragment = R"(
precision highp float;
in vec3 vLight;
in vec4 vColor;
in vec3 vWorld;
in vec2 vUv;
uniform vec3 uCameraPosition;
uniform int uFogMode;           // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogParams;        // start, end, density
uniform vec3 uFogColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTexture, vUv);
    vec3 c = base.rgb * vLight;
    if (uFogMode != 0) {
        float d = length(vWorld - uCameraPosition);
        float f;
        if (uFogMode == 1) f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);
        else if (uFogMode == 2) f = exp(-uFogParams.z * d);
        else { float k = uFogParams.z * d; f = exp(-k * k); }
        c = mix(uFogColor, c, clamp(f, 0.0, 1.0));
    }
    fragColor = vec4(c, base.a);
}
)";

// The sky behind everything: one triangle over the screen, coloured by the height of the view
// ray, so the horizon stays where it is when the camera pitches.
const char* kSkyVertex = R"(
precision highp float;
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel onto the near and far planes; the difference of the two points is the view
// ray, with the camera's position cancelled out. The exponent 0.6 makes the colour leave the
// horizon quickly: at dir.y = 0.5 the mix is already about 0.66 of the way to uTop. Below the
// horizon the ground colour is reached in full at dir.y = -0.35.
const char* kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 nearP = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farP = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(clamp(dir.y, 0.0, 1.0), 0.6))
                          : mix(uHorizon, uGround, smoothstep(0.0, 0.35, -dir.y));
    fragColor = vec4(c, 1.0);
}
)";

// The overlay: textured, coloured quads in screen pixels (flat ones sample a white texel).
const char* kOverlayVertex = R"(
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// No lighting or fog here: the texel times the vertex colour is the result, alpha included, so a
// half-transparent texel under a vertex alpha of 0.5 comes out at 0.25.
const char* kOverlayFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Compiles one stage into a shader object the caller created and still has to delete. The log is
// written on failure only, so after a success it keeps what it held.
bool compile(GLuint shader, std::string_view source, std::string& log) {
    const char* text = source.data();
    // The length is passed explicitly because a string_view need not end in a null character.
    GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &n);
        // The reported length counts the terminating null and is 0 when the driver has no log; one
        // byte is kept then, so the string reads as empty.
        std::string s(static_cast<size_t>(n > 0 ? n : 1), '\0');
        glGetShaderInfoLog(shader, n, nullptr, s.data());
        // Copying through c_str stops at the first null, which drops the terminator that the
        // buffer's size includes.
        log = s.c_str();
    }
    return ok != 0;
}

}  // namespace

// The entries hold plain char pointers, so the text they point to has to outlive the list. The raw
// string literals do so by themselves; the text assembled at run time needs a static of its own.
const std::vector<GlShader::Source>& GlShader::builtInSources() {
    // The define selects the joint code in the shared vertex body. It can stand first here because
    // withVersion later puts the #version line in front of it. As a local string instead of a
    // static one, it would leave the c_str pointer below dangling after the first call.
    static const std::string skinnedVertex = std::string("#define SKINNED 1\n") + kMeshVertex;
    static const std::vector<Source> sources = {
        {"mesh", kMeshVertex, kMeshFragment},
        {"sky", kSkyVertex, kSkyFragment},
        {"overlay", kOverlayVertex, kOverlayFragment},
        GlParticles::source(),
        {"skinned mesh", skinnedVertex.c_str(), kMeshFragment},
    };
    return sources;
}

// Asks epoxy about the current context, so one must be current when this is called.
GlslDialect GlShader::contextDialect() { return epoxy_is_desktop_gl() ? GlslDialect::Desktop330 : GlslDialect::Es300; }

// GLSL accepts nothing but white space and comments before #version, so the line has to precede
// the whole body, the SKINNED define included.
std::string GlShader::withVersion(std::string_view body, GlslDialect dialect) {
    std::string s = dialect == GlslDialect::Es300 ? "#version 300 es\n" : "#version 330 core\n";
    s += body;
    return s;
}

GlShader::~GlShader() {
    // The name is 0 before a first successful build and after abandon; no GL call is made then, so
    // such an object can be destroyed without a context.
    if (program_) glDeleteProgram(program_);
}

// Works on local names and touches program_ only at the end, so a failed rebuild leaves the
// earlier program usable. After a successful one, uniform locations fetched before belong to the
// deleted program and must be looked up again.
bool GlShader::build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                     GlslDialect dialect, std::string& error) {
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    std::string log;
    bool ok = true;
    // The string from withVersion is a temporary that lives until the end of this condition, long
    // enough for the view compile takes of it. The fragment stage is tried only once the vertex
    // stage has passed, so the error names the first stage that failed.
    if (!compile(vs, withVersion(vertexBody, dialect), log)) {
        error = std::string(name) + " vertex shader: " + log;
        ok = false;
    } else if (!compile(fs, withVersion(fragmentBody, dialect), log)) {
        error = std::string(name) + " fragment shader: " + log;
        ok = false;
    }
    GLuint program = 0;
    if (ok) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Stages that compile alone can still fail together, for instance when an input of the
        // fragment stage has no matching output, so the link has its own check and log.
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            GLint n = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &n);
            std::string s(static_cast<size_t>(n > 0 ? n : 1), '\0');
            glGetProgramInfoLog(program, n, nullptr, s.data());
            error = std::string(name) + " link: " + s.c_str();
            // Deleted here because program_ never receives this name, so the destructor could not
            // free it.
            glDeleteProgram(program);
            program = 0;
            ok = false;
        }
    }
    // Runs on success and failure alike. Shaders attached to a linked program are only marked for
    // deletion and go when the program does; the others are freed at once.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) return false;
    // Reached only with a linked replacement in hand.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

// Without a program the answer is -1 too, a location the glUniform calls silently ignore, so
// callers need no check of their own.
int GlShader::uniform(const char* name) const { return program_ ? glGetUniformLocation(program_, name) : -1; }

// With no program held this binds 0, which leaves no program in use.
void GlShader::use() const { glUseProgram(program_); }

}  // namespace platform
