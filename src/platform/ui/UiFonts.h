#pragma once
// The UI's fonts: FreeType faces in fallback order, and the glyphs rasterised from them into
// the UI atlas, once per code point and pixel size. FreeType itself stays inside UiFonts.cpp.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class UiAtlas;
struct OverlayTexture;

class UiFonts {
public:
    struct Glyph {
        const OverlayTexture* page = nullptr;     // null: nothing to draw (a space)
        int x = 0, y = 0, width = 0, height = 0;  // texels on the page
        float left = 0, top = 0;                  // bitmap offset from the pen, y up
        float advance = 0;
        uint16_t face = 0;
        uint32_t index = 0;  // glyph index in its face
        bool missing = false;
    };
    struct Metrics {
        float ascender = 0, descender = 0, lineHeight = 0;
    };

    explicit UiFonts(UiAtlas& atlas);
    ~UiFonts();
    UiFonts(const UiFonts&) = delete;
    UiFonts& operator=(const UiFonts&) = delete;

    // Fallback order. Files that cannot be opened log "UiFonts: [file] why" and are skipped.
    void setFiles(const std::vector<std::filesystem::path>& files);
    // DejaVu Sans, then Droid Sans Fallback (CJK): each from the content's "ui/fonts/" when it
    // ships there (a phone's package), else from the system.
    static std::vector<std::filesystem::path> defaultFiles();
    // The same two from /usr/share/fonts or $RUNAWAY_FONTS (what the package tool packs).
    static std::vector<std::filesystem::path> systemFiles();
    size_t faceCount() const;

    // The glyph of a code point at a pixel size; from the first face that has it, else a box
    // (logged once per code point).
    const Glyph& glyph(uint32_t codepoint, int pixelSize);
    float kerning(const Glyph& left, const Glyph& right, int pixelSize);
    const Metrics& metrics(int pixelSize);
    // Glyphs rasterised so far (tests check reuse).
    size_t rasterised() const { return rasterised_; }

private:
    struct Impl;
    bool ensureOpen();
    std::unique_ptr<Impl> impl_;
    UiAtlas& atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<int, Metrics> metrics_;
    std::unordered_set<uint32_t> missingLogged_;
    uint32_t atlasGeneration_ = 0;
    size_t rasterised_ = 0;
};

}  // namespace platform
