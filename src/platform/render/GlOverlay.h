#pragma once
// The overlay pass: drawn after every camera, orthographic in screen pixels (origin top left,
// y down, as widget toolkits lay out). The widget toolkit will fill it; for now anything may add
// flat-coloured rectangles, which are drawn in one batch and then forgotten for the next frame.
#include <string>
#include <vector>

#include "platform/render/Color.h"

namespace platform {

class GlOverlay {
public:
    GlOverlay();
    ~GlOverlay();
    GlOverlay(const GlOverlay&) = delete;
    GlOverlay& operator=(const GlOverlay&) = delete;

    void addRect(float x, float y, float width, float height, const Color& color);
    size_t pendingRects() const { return vertices_.size() / 6; }

    // --- used by the renderer (context current) ---
    bool init(std::string& error);
    // Draws and clears what was added; returns the draw calls made (0 when empty).
    int draw(int width, int height);

private:
    struct Vertex {
        float x, y;
        float r, g, b, a;
    };
    std::vector<Vertex> vertices_;
    struct Gl;
    Gl* gl_ = nullptr;
};

}  // namespace platform
