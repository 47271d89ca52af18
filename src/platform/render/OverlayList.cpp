/*
 * Turns rectangles into four vertices each and groups neighbouring quads that share a texture.
 */
#include "platform/render/OverlayList.h"

#include <atomic>

namespace platform {
namespace {
uint64_t nextTextureId() {
    static std::atomic<uint64_t> next{1};
    // fetch_add returns the value before the step, so the first texture gets 1, and textures made
    // on different threads still get distinct ids.
    return next.fetch_add(1);
}
}  // namespace

OverlayTexture::OverlayTexture() : id(nextTextureId()) {}

void OverlayList::addQuad(const OverlayTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0,
                          float u1, float v1, const uint8_t c[4]) {
    const uint32_t quad = static_cast<uint32_t>(vertices_.size() / 4);
    // Only the last batch is compared, which keeps the drawing order: textures A, A, B, A give
    // batches starting at quads 0, 2 and 3.
    if (batches_.empty() || batches_.back().texture != texture) batches_.push_back({texture, quad, 0});
    ++batches_.back().quadCount;
    vertices_.push_back({x0, y0, u0, v0, c[0], c[1], c[2], c[3]});
    vertices_.push_back({x1, y0, u1, v0, c[0], c[1], c[2], c[3]});
    vertices_.push_back({x1, y1, u1, v1, c[0], c[1], c[2], c[3]});
    vertices_.push_back({x0, y1, u0, v1, c[0], c[1], c[2], c[3]});
}

void OverlayList::addRect(float x, float y, float w, float h, const uint8_t c[4]) {
    addQuad(nullptr, x, y, x + w, y + h, 0, 0, 1, 1, c);
}

}  // namespace platform
