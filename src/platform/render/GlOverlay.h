#pragma once
// The overlay pass: drawn after every camera, orthographic in screen pixels with the origin at
// the bottom left and y up (the input's space, so what a widget draws is where it is hit).
// It draws the renderer's own rectangles (addRect, forgotten after the frame) and then the
// world's overlay list (the widget toolkit's), batch by batch, uploading each texture once and
// again when its version changes.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/render/Color.h"
#include "platform/render/OverlayList.h"

namespace platform {

class GlOverlay {
public:
    GlOverlay();
    ~GlOverlay();
    GlOverlay(const GlOverlay&) = delete;
    GlOverlay& operator=(const GlOverlay&) = delete;

    // Bottom-left corner and size in pixels.
    void addRect(float x, float y, float width, float height, const Color& color);
    size_t pendingRects() const { return own_.quadCount(); }

    // --- used by the renderer (context current) ---
    bool init(std::string& error);
    // Draws and clears what was added, then `list` (may be null); returns the draw calls made.
    int draw(int width, int height, const OverlayList* list = nullptr);
    size_t cachedTextures() const { return textures_.size(); }
    size_t textureBytes() const {
        size_t n = 0;
        for (const auto& [id, t] : textures_) n += static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
        return n;
    }
    // Forgets every GL object without a GL call (the context that held them is gone); init
    // builds them again, and each texture is uploaded whole from its pixels at its next draw.
    void abandon();

private:
    struct CachedTexture {
        unsigned name = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
    };
    int drawList(const OverlayList& list);
    unsigned textureFor(const OverlayTexture* texture);

    OverlayList own_;
    std::unordered_map<uint64_t, CachedTexture> textures_;
    uint64_t frame_ = 0;
    struct Gl;
    Gl* gl_ = nullptr;
};

}  // namespace platform
