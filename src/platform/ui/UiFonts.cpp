/*
 * Opens the font files on first use, finds the first face that has a code point, and copies its
 * FreeType bitmap into the UI atlas. Results are cached by code point and pixel size, boxes and
 * blanks included, so the search runs once for each pair. Glyphs and metrics pass through
 * ensureOpen, which also drops cached glyphs when the atlas generation has moved on. Replacing the
 * file list closes all faces and empties both caches; the next request opens the new list.
 */
#include "platform/ui/UiFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/assets/Resources.h"
#include "platform/core/AssetSource.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/ui/UiAtlas.h"

namespace platform {

// Owns the FreeType state. `faces` and `sizes` run in parallel: sizes[i] is the pixel size last
// set on faces[i], with 0 for none yet.
struct UiFonts::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::vector<std::filesystem::path> files;
    // Growing the outer vector moves the inner ones, which keep their buffers, so the addresses
    // given to FreeType stay valid.
    std::vector<std::vector<unsigned char>> memory;  // faces opened from memory read from these
    bool opened = false;
    int sizeOf(size_t face) const { return sizes[face]; }
    std::vector<int> sizes;
    ~Impl() { close(); }
    // The order matters: faces go before the library that owns them, and the bytes go last because
    // memory faces read from them until they are closed.
    void close() {
        for (FT_Face f : faces) FT_Done_Face(f);
        faces.clear();
        sizes.clear();
        if (library) FT_Done_FreeType(library);
        library = nullptr;
        memory.clear();
        opened = false;
    }
    // A face holds one size at a time, so this must run before its metrics, kerning or glyphs are
    // read; repeated sizes cost nothing.
    void setSize(size_t face, int px) {
        if (sizes[face] == px) return;
        FT_Set_Pixel_Sizes(faces[face], 0, static_cast<FT_UInt>(px));
        sizes[face] = px;
    }
};

UiFonts::UiFonts(UiAtlas& atlas) : impl_(std::make_unique<Impl>()), atlas_(atlas) { impl_->files = defaultFiles(); }
UiFonts::~UiFonts() = default;

std::vector<std::filesystem::path> UiFonts::defaultFiles() {
    std::vector<std::filesystem::path> out = systemFiles();
    for (auto& f : out) {
        // Matching is by file name alone, so the fallback order stays that of systemFiles().
        const std::filesystem::path packaged = Resources::assetsRoot() / "ui" / "fonts" / f.filename();
        if (AssetFiles::isFile(packaged)) f = packaged;
    }
    return out;
}

std::vector<std::filesystem::path> UiFonts::systemFiles() {
    std::vector<std::filesystem::path> roots;
    if (const char* env = std::getenv("RUNAWAY_FONTS"); env && *env) roots.emplace_back(env);
    roots.emplace_back("/usr/share/fonts/truetype");
    roots.emplace_back("/usr/share/fonts");
    const char* names[] = {"dejavu/DejaVuSans.ttf", "droid/DroidSansFallbackFull.ttf"};
    std::vector<std::filesystem::path> out;
    for (const char* name : names) {
        std::filesystem::path found;
        for (const auto& r : roots) {
            // The error code overload makes an unreadable path count as absent, where the other
            // one would throw.
            std::error_code ec;
            if (std::filesystem::is_regular_file(r / name, ec)) {
                found = r / name;
                break;
            }
        }
        // A font found nowhere still gets a path, so its file name can match a packaged copy, or
        // the failed opening can be logged.
        out.push_back(found.empty() ? roots.back() / name : found);
    }
    return out;
}

// Cached glyphs carry face numbers and metrics come from the first face, so neither may outlive
// the old list.
void UiFonts::setFiles(const std::vector<std::filesystem::path>& files) {
    impl_->close();
    impl_->files = files;
    glyphs_.clear();
    metrics_.clear();
}

size_t UiFonts::faceCount() const {
    // Opening is lazy, so asking for the count may be what opens the fonts.
    const_cast<UiFonts*>(this)->ensureOpen();
    return impl_->faces.size();
}

bool UiFonts::ensureOpen() {
    // Checked ahead of the early return below, so it also works once the fonts are open.
    if (atlasGeneration_ != atlas_.generation()) {
        glyphs_.clear();  // the atlas started over: its glyph texels are gone
        atlasGeneration_ = atlas_.generation();
    }
    if (impl_->opened) return !impl_->faces.empty();
    // Set before trying, so a failure is logged once and not retried for each glyph; close()
    // resets it.
    impl_->opened = true;
    if (FT_Init_FreeType(&impl_->library) != 0) {
        Log::error("UiFonts: FreeType cannot start");
        impl_->library = nullptr;
        return false;
    }
    for (const auto& f : impl_->files) {
        FT_Face face = nullptr;
        // A file on disk is opened by FreeType itself (it reads only the glyphs it needs); one
        // inside the asset package is read into memory, which the face keeps.
        int rc = 1;
        if (auto local = AssetFiles::localFile(f)) {
            rc = FT_New_Face(impl_->library, local->string().c_str(), 0, &face);
        } else {
            auto& bytes = impl_->memory.emplace_back();
            if (readFileBytes(f, bytes))
                rc = FT_New_Memory_Face(impl_->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
        }
        if (rc != 0) {
            Log::error("UiFonts: [" + f.string() + "] cannot be opened as a font");
            continue;
        }
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        // Skipped files leave no gap: a face number is a position among the opened faces, not in
        // `files`.
        impl_->faces.push_back(face);
        impl_->sizes.push_back(0);
    }
    if (impl_->faces.empty()) Log::error("UiFonts: no font could be opened; labels draw boxes");
    return !impl_->faces.empty();
}

const UiFonts::Metrics& UiFonts::metrics(int px) {
    px = std::max(1, px);
    if (auto it = metrics_.find(px); it != metrics_.end()) return it->second;
    Metrics m;
    if (ensureOpen()) {
        impl_->setSize(0, px);
        const FT_Size_Metrics& sm = impl_->faces[0]->size->metrics;
        // FreeType counts in 1/64 pixel, so 1216 means 19 pixels. The first face sets the line
        // metrics even where fallback glyphs are used.
        m.ascender = static_cast<float>(sm.ascender) / 64.0f;
        m.descender = static_cast<float>(sm.descender) / 64.0f;
        m.lineHeight = static_cast<float>(sm.height) / 64.0f;
    } else {
        // Without a font, 20 pixels give 16 up, 4 down and a line height of 24.
        m.ascender = px * 0.8f;
        m.descender = -px * 0.2f;
        m.lineHeight = px * 1.2f;
    }
    return metrics_.emplace(px, m).first->second;
}

float UiFonts::kerning(const Glyph& a, const Glyph& b, int px) {
    // Glyph indexes mean something only within their own face, so pairs from two faces get no
    // kerning. Nothing is opened here: the glyphs come from glyph(), which has done that.
    if (a.missing || b.missing || a.face != b.face || !impl_->opened || a.face >= impl_->faces.size()) return 0;
    FT_Face face = impl_->faces[a.face];
    if (!FT_HAS_KERNING(face)) return 0;
    impl_->setSize(a.face, px);
    FT_Vector k{};
    if (FT_Get_Kerning(face, a.index, b.index, FT_KERNING_DEFAULT, &k) != 0) return 0;
    return static_cast<float>(k.x) / 64.0f;
}

// The reference points into the cache: adding glyphs keeps it valid, but setFiles or a new atlas
// generation, noticed by the next ensureOpen, ends it.
const UiFonts::Glyph& UiFonts::glyph(uint32_t cp, int px) {
    px = std::max(1, std::min(px, 512));
    // Must come before the lookup, or a glyph whose texels are gone could be returned.
    const bool open = ensureOpen();
    // Size in the high half, code point in the low one, so 'A' at 20 and at 21 are separate
    // entries.
    const uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    // One past the last face stands for "not found"; FreeType's index 0 likewise means the face
    // lacks the character.
    size_t faceIndex = impl_->faces.size();
    FT_UInt index = 0;
    if (open)
        for (size_t i = 0; i < impl_->faces.size(); ++i)
            if ((index = FT_Get_Char_Index(impl_->faces[i], cp)) != 0) {
                faceIndex = i;
                break;
            }
    const bool blank = cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0;
    if (faceIndex < impl_->faces.size()) {
        FT_Face face = impl_->faces[faceIndex];
        impl_->setSize(faceIndex, px);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            g.face = static_cast<uint16_t>(faceIndex);
            g.index = index;
            g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
            g.left = static_cast<float>(face->glyph->bitmap_left);
            g.top = static_cast<float>(face->glyph->bitmap_top);
            const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
            // An empty bitmap, such as a space, takes no atlas room and keeps only its advance.
            if (w > 0 && h > 0 && atlas_.allocate(w, h, g.page, g.x, g.y)) {
                OverlayTexture& page = atlas_.page(g.page);
                // When the atlas holds no pixels the region is still reserved, so layout gets real
                // sizes.
                for (int row = 0; row < h && !page.rgba.empty(); ++row) {
                    // Rows are stepped by pitch, which can differ from the width.
                    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                    uint8_t* dst = &page.rgba[(static_cast<size_t>(g.y + row) * page.width + g.x) * 4];
                    for (int col = 0; col < w; ++col) {
                        // White with the coverage in alpha, so the glyph itself carries no colour.
                        dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
                        dst[col * 4 + 3] = src[col];
                    }
                }
                page.markDirty(g.y, g.y + h);
                g.width = w;
                g.height = h;
                ++rasterised_;
            }
            return glyphs_.emplace(key, g).first->second;
        }
    }
    if (blank) {
        g.advance = px * 0.3f;
        return glyphs_.emplace(key, g).first->second;
    }
    // No font has it: a hollow box the size of a capital, so the gap shows.
    if (missingLogged_.insert(cp).second) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "UiFonts: no font has U+%04X; drawn as a box", static_cast<unsigned>(cp));
        Log::warning(buf);
    }
    g.missing = true;
    // At 20 pixels the box is 10 × 14 with an advance of 13. The minimum of 3 × 4 leaves a hole
    // inside one-texel edges.
    const int w = std::max(3, px / 2), h = std::max(4, static_cast<int>(std::lround(px * 0.7)));
    g.advance = static_cast<float>(w) + std::max(1.0f, px * 0.15f);
    g.left = std::max(1.0f, px * 0.07f);
    g.top = static_cast<float>(h);
    if (atlas_.allocate(w, h, g.page, g.x, g.y)) {
        OverlayTexture& page = atlas_.page(g.page);
        const int t = std::max(1, px / 16);
        for (int row = 0; row < h && !page.rgba.empty(); ++row) {
            uint8_t* dst = &page.rgba[(static_cast<size_t>(g.y + row) * page.width + g.x) * 4];
            for (int col = 0; col < w; ++col) {
                const bool edge = row < t || row >= h - t || col < t || col >= w - t;
                dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
                dst[col * 4 + 3] = edge ? 255 : 0;
            }
        }
        page.markDirty(g.y, g.y + h);
        g.width = w;
        g.height = h;
    }
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace platform
