#pragma once
// What the overlay pass draws after every camera: textured, coloured quads in screen pixels
// (origin at the bottom left, y up: the one screen space of the input and the widgets), drawn
// in the order added and alpha-blended. Consecutive quads on the same texture form one batch,
// so one draw call. The list knows nothing of OpenGL: the widget toolkit fills it every frame,
// the renderer uploads its textures (again when their version goes up) and draws it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// RGBA8 pixels, rows from the top, owned by whoever fills the list (a UI atlas page). After
// changing pixels call markDirty with the rows changed (or bump `version` for all of them); the
// renderer then uploads those rows again, not the whole page.
struct OverlayTexture {
    OverlayTexture();
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint32_t version = 0;
    // Rows [dirtyTop, dirtyBottom) changed since the renderer's last upload (empty when equal).
    mutable int dirtyTop = 0, dirtyBottom = 0;
    void markDirty(int top, int bottom) {
        if (dirtyTop >= dirtyBottom) {
            dirtyTop = top;
            dirtyBottom = bottom;
        } else {
            dirtyTop = top < dirtyTop ? top : dirtyTop;
            dirtyBottom = bottom > dirtyBottom ? bottom : dirtyBottom;
        }
        ++version;
    }
    // Unique for the life of the process, so a renderer's cache never mistakes a new texture
    // for a freed one at the same address.
    const uint64_t id;
};

struct OverlayVertex {
    float x, y;  // screen pixels, y up
    float u, v;  // 0..1 across the texture, v = 0 at its top row
    uint8_t r, g, b, a;
};

struct OverlayBatch {
    const OverlayTexture* texture = nullptr;  // null: flat colour
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

class OverlayList {
public:
    // Empties the list and keeps its memory, so a steady frame allocates nothing.
    void clear() {
        vertices_.clear();
        batches_.clear();
    }
    // Room for this many quads and batches before the list first grows.
    void reserve(size_t quads, size_t batches) {
        vertices_.reserve(4 * quads);
        batches_.reserve(batches);
    }
    // A quad from (x0, y0) to (x1, y1) with texture coordinates (u0, v0) at (x0, y0) and
    // (u1, v1) at (x1, y1). Colour multiplies the texel; 8-bit, not premultiplied.
    void addQuad(const OverlayTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                 float v1, const uint8_t rgba[4]);
    // A flat rectangle: bottom-left corner, size.
    void addRect(float x, float y, float width, float height, const uint8_t rgba[4]);

    const std::vector<OverlayVertex>& vertices() const { return vertices_; }  // 4 per quad
    const std::vector<OverlayBatch>& batches() const { return batches_; }
    size_t quadCount() const { return vertices_.size() / 4; }
    bool empty() const { return vertices_.empty(); }

private:
    std::vector<OverlayVertex> vertices_;
    std::vector<OverlayBatch> batches_;
};

}  // namespace platform
