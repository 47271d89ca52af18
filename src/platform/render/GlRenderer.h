#pragma once
// The forward renderer for OpenGL 3.3 core / OpenGL ES 3.0: draws what a RenderWorld holds.
//
// Per camera (ascending depth): the sky (a vertical gradient from the camera's background colour
// down to the horizon, which is the fog colour when fog is on, so fogged distance melts into
// it), then opaque sub-meshes, batched by mesh and sub-mesh and drawn instanced with a
// model matrix and the material colour per instance, then alpha-blended ones back to front (each
// with a depth pass first, so only its nearest surface blends).
// Renderers whose world bounds lie outside the view, or whose node's layer is not in the
// camera's culling mask, are skipped. After the cameras, the overlay
// (screen pixels, origin bottom left, y up) is drawn on top.
//
// Lighting: texture × vertex colour × material colour × (hemisphere ambient + the first active
// directional light). Untextured materials sample a white texel, so one shader draws both. Needs a current OpenGL
// context for init, render and destruction.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Screenshot.h"

namespace platform {

class RenderWorld;
class GlOverlay;

// The game's own GPU memory: what the renderer uploaded (textures with their mipmaps, the UI's
// pages; vertex, index and instance buffers), not the driver's own or the framebuffer.
struct GpuMemory {
    int textures = 0;
    int meshes = 0;
    size_t textureBytes = 0;
    size_t bufferBytes = 0;
    size_t total() const { return textureBytes + bufferBytes; }
};

struct RenderStats {
    int drawCalls = 0;  // glDraw* calls in the last frame
    int instances = 0;  // sub-mesh instances drawn
    int culled = 0;     // renderers outside the view
    int opaqueBatches = 0;
    int transparentDraws = 0;
    int uploads = 0;                 // meshes and textures that went up to the GPU in the last frame
    double submitMilliseconds = 0;   // CPU time of render(), driver calls included, not the GPU's work
    double prepareMilliseconds = 0;  // of which our own: culling, batching, sorting, packing
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the shaders and buffers. False, with the reason in `error`, when the context cannot
    // run them.
    bool init(std::string& error);
    bool ready() const;

    // The context is gone (a phone in the background, or a simulated loss): every GL name the
    // renderer held is forgotten without a GL call, and the renderer is not ready until init
    // runs again in the new context. Meshes, textures and the overlay's pages are uploaded again
    // from what the engine keeps (the meshes' and textures' own data, the glyph atlas's pixels)
    // the first time each is drawn.
    void contextLost();

    // Draws a frame of `world` into the current framebuffer of `width` × `height` pixels.
    void render(RenderWorld& world, int width, int height);
    // The first-time work of a new scene, done before its first frame is shown: every mesh and
    // texture its renderers hold is uploaded, drawn or not (pooled content waits inactive until
    // it comes into view), and every kind of draw the frame makes (rigid and skinned, opaque and
    // see-through, each particle material, the overlay) runs once, so the driver builds its
    // shader variants now. Draws into a corner of the current framebuffer, which the next
    // render clears. Returns the meshes and textures that went up.
    int warmUp(RenderWorld& world);
    const RenderStats& stats() const;

    GlOverlay& overlay();

    // The frame just rendered, read back from the framebuffer (call before swapping).
    Image readPixels(int width, int height) const;

    // GPU copies of meshes that are gone are dropped at the next frame; this many are held.
    size_t cachedMeshCount() const;
    // GPU copies of textures; one not drawn for a while is dropped.
    size_t cachedTextureCount() const;
    GpuMemory gpuMemory() const;
    // Low memory: drops the GPU copies of textures not drawn in the last frame and of meshes
    // that are gone (they are uploaded again when next drawn). Returns the bytes given back.
    size_t releaseUnused();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
