/*
 * Packs sprites, glyphs and a small white block into square texture pages. A load replaces the
 * pages with one that holds the sprite image and the white block; allocate then fills the room
 * left and adds pages as needed. An atlas may hold pixels or only positions and sizes, and
 * ensurePixels turns the second kind into the first by loading again. Each time the pages are
 * thrown away generation_ goes up, which tells holders of page pointers, such as shaped labels,
 * that these are stale.
 */
#include "platform/ui/UiAtlas.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace platform {

// One texture with its packer. The packer keeps pointers into nodes and into itself, so a Page
// must not be copied or moved; pages_ holds it by unique_ptr, which also keeps the texture's
// address steady as pages are added.
struct UiAtlas::Page {
    OverlayTexture texture;
    stbrp_context packer{};
    std::vector<stbrp_node> nodes;
    explicit Page(bool pixels) {
        texture.width = texture.height = kPageSize;
        // One node per column lets the packer place at single-texel steps.
        nodes.resize(kPageSize);
        stbrp_init_target(&packer, kPageSize, kPageSize, nodes.data(), static_cast<int>(nodes.size()));
        if (!pixels) return;
        // Transparent white, so bilinear filtering at a glyph's edge fades its colour, not to black.
        // Four megabytes a page: filled by doubling copies rather than a byte at a time.
        texture.rgba.resize(static_cast<size_t>(kPageSize) * kPageSize * 4);
        uint8_t* px = texture.rgba.data();
        const size_t total = texture.rgba.size();
        px[0] = px[1] = px[2] = 255;
        px[3] = 0;
        for (size_t filled = 4; filled < total; filled *= 2)
            std::memcpy(px + filled, px, std::min(filled, total - filled));
    }
    // Adds one rectangle beside those already placed. On failure x and y are untouched.
    bool pack(int w, int h, int& x, int& y) {
        stbrp_rect r{};
        r.w = w;
        r.h = h;
        if (!stbrp_pack_rects(&packer, &r, 1) || !r.was_packed) return false;
        x = r.x;
        y = r.y;
        return true;
    }
};

UiAtlas::UiAtlas(bool pixels) : pixels_(pixels) { addPage(); }
UiAtlas::~UiAtlas() = default;

UiAtlas::Page& UiAtlas::addPage() {
    pages_.push_back(std::make_unique<Page>(pixels_));
    Page& p = *pages_.back();
    // Only the first page gets the white block. Its texels are already white with alpha 0, so
    // setting alpha is enough.
    if (pages_.size() == 1) {
        int x = 0, y = 0;
        p.pack(4, 4, x, y);
        if (pixels_)
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col)
                    p.texture.rgba[((static_cast<size_t>(y + row)) * kPageSize + x + col) * 4 + 3] = 255;
        // The middle of the 4 by 4 block, two texels from each edge, so bilinear filtering reads
        // only white.
        whiteU_ = (x + 2.0f) / kPageSize;
        whiteV_ = (y + 2.0f) / kPageSize;
    }
    ++p.texture.version;
    return p;
}

const OverlayTexture* UiAtlas::whitePage() const { return &pages_.front()->texture; }

OverlayTexture& UiAtlas::page(const OverlayTexture* page) {
    // A pointer that belongs to no page gives the first one.
    for (auto& p : pages_)
        if (&p->texture == page) return p->texture;
    return pages_.front()->texture;
}

bool UiAtlas::allocate(int w, int h, const OverlayTexture*& page, int& x, int& y) {
    // Asks for one spare texel on every side, so filtering does not pick up a neighbour: a 10 by
    // 12 glyph takes 12 by 14, and if that lands at (40, 0) the caller gets (41, 1). Sizes no page
    // could hold are refused before a page is added for them.
    if (w <= 0 || h <= 0 || w + 2 > kPageSize || h + 2 > kPageSize) return false;
    for (auto& p : pages_)
        if (p->pack(w + 2, h + 2, x, y)) {
            page = &p->texture;
            ++x;
            ++y;
            return true;
        }
    Page& p = addPage();
    if (!p.pack(w + 2, h + 2, x, y)) return false;
    page = &p.texture;
    ++x;
    ++y;
    return true;
}

bool UiAtlas::loadSprites(const std::filesystem::path& png, const std::filesystem::path& json) {
    return load(png, json, true);
}

bool UiAtlas::loadSpriteIndex(const std::filesystem::path& png, const std::filesystem::path& json) {
    return load(png, json, false);
}

bool UiAtlas::ensurePixels() {
    if (pixels_) return true;
    if (indexPng_.empty()) {
        // Nothing was loaded: blank pages with pixels, glyphs start over.
        pixels_ = true;
        pages_.clear();
        addPage();
        ++generation_;
        return true;
    }
    // Copies are needed: load takes its paths by reference and clears both members before it reads
    // the files.
    const auto png = indexPng_, json = indexJson_;
    load(png, json, true);
    // True after a failed reload as well; the atlas then has a blank page and no sprites.
    return pixels_;
}

bool UiAtlas::load(const std::filesystem::path& png, const std::filesystem::path& json, bool pixels) {
    pixels_ = true;  // a failure leaves a blank page with pixels, as before
    indexPng_.clear();
    indexJson_.clear();
    sprites_.clear();
    missingLogged_.clear();
    ++generation_;
    // Whatever happens, the pages of before go (glyphs included); a failed load leaves one blank
    // page, a good one the page of its sprites.
    auto fail = [this](const std::filesystem::path& f, const std::string& why) {
        pages_.clear();
        addPage();
        Log::error("UiAtlas: [" + f.string() + "] " + why);
        return false;
    };
    std::vector<unsigned char> bytes;
    if (!readFileBytes(json, bytes)) return fail(json, "cannot be read");
    // Parsing without exceptions: malformed JSON comes back as a discarded value.
    nlohmann::json index = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (index.is_discarded() || !index.is_object() || !index.contains("sprites") || !index["sprites"].is_object())
        return fail(json, "is not a sprite index");
    std::shared_ptr<Texture> image;
    int imageWidth = 0, imageHeight = 0;
    if (pixels) {
        image = Texture::load(png);
        if (!image) return fail(png, "cannot be read as an image");
        imageWidth = image->width;
        imageHeight = image->height;
    } else if (!Texture::readSize(png, imageWidth, imageHeight)) {
        return fail(png, "cannot be read as an image");
    }
    // The sprites go on a fresh first page, top-left, before any glyph.
    pixels_ = pixels;
    pages_.clear();
    // Not addPage, which would put the white block where the image has to go.
    pages_.push_back(std::make_unique<Page>(pixels_));
    Page& p = *pages_.back();
    int ox = 0, oy = 0;
    // The spare column and row keep filtering at the image's edge off its neighbours. The 8 rows
    // leave at least 7 below the image after its spare row, so the white block packed next has
    // room.
    if (imageWidth + 1 > kPageSize || imageHeight + 8 > kPageSize || !p.pack(imageWidth + 1, imageHeight + 1, ox, oy)) {
        // Set back first, because fail builds its blank page according to pixels_.
        pixels_ = true;
        return fail(png, "is larger than a UI page");
    }
    if (image)
        for (int row = 0; row < imageHeight; ++row)
            std::copy_n(&image->pixels[static_cast<size_t>(row) * imageWidth * 4], static_cast<size_t>(imageWidth) * 4,
                        &p.texture.rgba[(static_cast<size_t>(oy + row) * kPageSize + ox) * 4]);
    int wx = 0, wy = 0;
    p.pack(4, 4, wx, wy);
    if (pixels_)
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                uint8_t* t = &p.texture.rgba[(static_cast<size_t>(wy + row) * kPageSize + wx + col) * 4];
                t[0] = t[1] = t[2] = t[3] = 255;
            }
    // Remembered only for an index-only load, so that ensurePixels can repeat it with pixels.
    if (!pixels_) {
        indexPng_ = png;
        indexJson_ = json;
    }
    whiteU_ = (wx + 2.0f) / kPageSize;
    whiteV_ = (wy + 2.0f) / kPageSize;
    ++p.texture.version;

    for (const auto& [name, s] : index["sprites"].items()) {
        if (!s.is_object()) continue;
        // A missing or non-numeric field becomes -1, which the bounds check below rejects.
        auto num = [&](const char* k) { return s.contains(k) && s[k].is_number() ? s[k].get<int>() : -1; };
        AtlasSprite a;
        a.page = &p.texture;
        a.x = num("x");
        a.y = num("y");
        a.width = num("w");
        a.height = num("h");
        // Checked in the image's own coordinates; the image's place on the page is added
        // afterwards.
        if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0 || a.x + a.width > imageWidth ||
            a.y + a.height > imageHeight) {
            Log::warning("UiAtlas: [" + json.string() + "] sprite '" + name + "' lies outside the image; skipped");
            continue;
        }
        a.x += ox;
        a.y += oy;
        if (s.contains("border") && s["border"].is_array() && s["border"].size() == 4) {
            int b[4];
            bool ok = true;
            for (int i = 0; i < 4; ++i) {
                ok = ok && s["border"][i].is_number();
                b[i] = ok ? std::max(0, s["border"][i].get<int>()) : 0;
            }
            // The order is left, bottom, right, top. Borders that overlap are dropped but the
            // sprite stays: 12 and 10 on a width of 20 make 22, so none of the four is set.
            if (ok && b[0] + b[2] <= a.width && b[1] + b[3] <= a.height) {
                a.borderLeft = b[0];
                a.borderBottom = b[1];
                a.borderRight = b[2];
                a.borderTop = b[3];
            }
        }
        sprites_[name] = a;
    }
    return true;
}

bool UiAtlas::hasSprite(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }

// The pointer is good until the next load, which clears the table. That also clears the logged
// names, so a name still missing is warned about again.
const AtlasSprite* UiAtlas::sprite(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
    std::string key(name);
    if (missingLogged_.insert(key).second) Log::warning("UiAtlas: no sprite '" + key + "'");
    return nullptr;
}

}  // namespace platform
