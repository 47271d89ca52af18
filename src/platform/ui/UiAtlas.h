#pragma once
// The UI's textures: pages of RGBA pixels that the overlay draws from. The first page holds
// the sprite atlas (a PNG with a JSON index, built by tools/make_ui_atlas) in its top-left
// corner, a white texel for flat colour, and, in the space left, the glyphs the labels rasterise
// as they need them (packed with stb_rect_pack); a full page opens the next. So one screen
// usually draws from one page: one draw call.
//
// JSON index: {"sprites": {"NAME": {"x":, "y":, "w":, "h":, "border": [left, bottom, right,
// top]}}} in pixels of the PNG (y down, borders optional, for nine-slice).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/OverlayList.h"

namespace platform {

struct AtlasSprite {
    const OverlayTexture* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;  // texels, y down from the top of the page
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
};

class UiAtlas {
public:
    static constexpr int kPageSize = 1024;
    // Without pixels, the pages hold none until ensurePixels (as after loadSpriteIndex).
    explicit UiAtlas(bool pixels = true);
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    // Replaces the sprites with those of `png` and its index `json`. On a missing or broken
    // file logs "UiAtlas: [file] what failed" and keeps no sprites (false); glyphs start over.
    bool loadSprites(const std::filesystem::path& png, const std::filesystem::path& json);
    // The same sprites, with the image's size read from its header and no pixels decoded: the
    // pages pack sprites and glyphs but hold no pixels until ensurePixels, for runs that may
    // never draw (headless). Failures as loadSprites.
    bool loadSpriteIndex(const std::filesystem::path& png, const std::filesystem::path& json);
    // Decodes what loadSpriteIndex left out (the sprites load again, glyphs start over); true
    // when the pages hold pixels.
    bool ensurePixels();
    bool hasPixels() const { return pixels_; }
    // The sprite of that name; unknown names log "UiAtlas: no sprite 'NAME'" once and give null.
    const AtlasSprite* sprite(std::string_view name);
    bool hasSprite(std::string_view name) const;
    size_t spriteCount() const { return sprites_.size(); }

    // A region of w × h texels for a glyph, with a one-texel gap around it; false when it fits
    // on no page (bigger than a page).
    bool allocate(int w, int h, const OverlayTexture*& page, int& x, int& y);
    // The pixels of a page, to write a glyph into (then markDirty the rows written).
    OverlayTexture& page(const OverlayTexture* page);
    // A texel that is opaque white, for flat rectangles.
    const OverlayTexture* whitePage() const;
    float whiteU() const { return whiteU_; }
    float whiteV() const { return whiteV_; }
    size_t pageCount() const { return pages_.size(); }
    // Goes up whenever glyphs start over (new sprites), so labels shape again.
    uint32_t generation() const { return generation_; }

private:
    struct Page;
    Page& addPage();
    bool load(const std::filesystem::path& png, const std::filesystem::path& json, bool pixels);
    bool pixels_ = true;  // pages hold pixels (off: only the index was read)
    std::filesystem::path indexPng_, indexJson_;
    std::vector<std::unique_ptr<Page>> pages_;
    // Looked up by string_view without building a string: a frame allocates nothing.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, AtlasSprite, NameHash, std::equal_to<>> sprites_;
    std::unordered_set<std::string> missingLogged_;
    float whiteU_ = 0, whiteV_ = 0;
    uint32_t generation_ = 1;
};

}  // namespace platform
