/*
 * Turns a label's text into glyph quads and adds them to the UI draw list. The setters store a
 * value and mark the shaping stale where it depends on it; draw passes the label to UiDraw::label,
 * which shapes again if needed and then emits the cached glyphs. Shaping breaks the text into
 * lines, measures them, then places the glyphs. Cached positions are relative to the rect, so
 * moving it needs no new shaping.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"
#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiFonts.h"

namespace platform {
namespace {

// Glyphs a label has room for from its first shaping.
constexpr size_t kGlyphRoom = 32;

// The next code point of UTF-8 text; an ill-formed sequence gives one U+FFFD.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    char32_t cp;
    bool valid;
    // The return value is the number of bytes consumed; the shaping loop ends only because i moves
    // on here.
    i += static_cast<size_t>(decodeUtf8(p + i, p + s.size(), cp, valid));
    return cp;
}

// Lines may break between any two of these (Chinese and Japanese have no spaces).
bool isCjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

struct Item {
    const UiFonts::Glyph* glyph;
    uint32_t cp;
    float x;  // pen position within the line, pixels
};

}  // namespace

Label::Label(std::string text, int fontSize, Color color) : text_(std::move(text)) {
    setFontSize(fontSize);
    setColor(color);
}

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    ++version_;
    dirty_ = true;
    changed();
}

void Label::setFontSize(int size) {
    // Clamped before the comparison, so asking for 0 on a label of size 1 is no change.
    size = std::max(1, size);
    if (size == fontSize_) return;
    fontSize_ = size;
    dirty_ = true;
    changed();
}

void Label::setAlignment(HorizontalAlign h, VerticalAlign v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    dirty_ = true;
    changed();
}

void Label::setWrap(bool on) {
    if (on == wrap_) return;
    wrap_ = on;
    dirty_ = true;
    changed();
}

void Label::setEffect(TextEffect effect, Color color, float distance) {
    // Bounded before the comparison: NaN never equals itself and would count as a change on every
    // call. dirty_ is left alone, since the effect only offsets copies of the shaped glyphs at
    // emission.
    distance = std::isfinite(distance) ? std::max(0.0f, distance) : 0.0f;
    if (effect == effect_ && color == effectColor_ && distance == effectDistance_) return;
    effect_ = effect;
    effectColor_ = color;
    effectDistance_ = distance;
    changed();
}

void Label::draw(UiDraw& d, float alpha) { d.label(*this, rect()->screenRect(), rect()->scale(), alpha); }

void UiDraw::label(Label& l, const ScreenRect& r, float scale, float alpha) {
    const float width = std::max(0.0f, r.width), height = std::max(0.0f, r.height);
    // A new atlas generation means the pages the cached glyphs point to are gone. Width counts
    // only when lines wrap at it or are aligned against it; unwrapped left-aligned text is the
    // same at any width.
    const bool reshape = l.dirty_ || l.shapedScale_ != scale || l.shapedAtlas_ != atlas_.generation() ||
                         (l.shapedWidth_ != width && (l.wrap_ || l.hAlign_ != HorizontalAlign::Left)) ||
                         l.blockHeight_ < 0;
    if (reshape) {
        // Scratch kept across calls, so shaping a changed label allocates only when it grows.
        static thread_local std::vector<Item> items;
        static thread_local std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) into items
        static thread_local std::vector<float> lineWidths;
        items.clear();
        lines.clear();
        lineWidths.clear();
        // Size 14 at scale 2 gives 28 pixels; at scale 0.5 it gives 7, raised to 13.
        const int px =
            std::max(Label::kMinPixels, static_cast<int>(std::lround(static_cast<float>(l.fontSize_) * scale)));
        const UiFonts::Metrics& m = fonts_.metrics(px);

        size_t lineStart = 0, breakAt = std::string::npos;  // breakAt: first item of the next line
        float pen = 0;
        const UiFonts::Glyph* prev = nullptr;
        auto endLine = [&](size_t end, size_t nextStart) {
            lines.emplace_back(lineStart, end);
            lineStart = nextStart;
            breakAt = std::string::npos;
        };
        for (size_t i = 0; i < l.text_.size();) {
            const uint32_t cp = nextCodepoint(l.text_, i);
            // Dropped, so \r\n breaks the line once.
            if (cp == '\r') continue;
            if (cp == '\n') {
                endLine(items.size(), items.size());
                pen = 0;
                prev = nullptr;
                continue;
            }
            const UiFonts::Glyph& g = fonts_.glyph(cp, px);
            if (prev) pen += fonts_.kerning(*prev, g, px);
            // A line keeps at least one glyph, however narrow the rect, and a space never forces a
            // break. With width 50 and advances of 10, "abc defg" overflows at e: the break point
            // is item 4 (d), the line ends at 3 without its space, d moves from x 40 to 0 and e
            // lands at 10.
            if (l.wrap_ && width > 0 && pen + g.advance > width && items.size() > lineStart && cp != ' ') {
                // Break at the last opportunity, or before this glyph when there was none.
                size_t next = breakAt != std::string::npos && breakAt > lineStart ? breakAt : items.size();
                size_t end = next;
                while (end > lineStart && items[end - 1].cp == ' ') --end;
                endLine(end, next);
                // With no glyph to carry over, the shift is the whole pen, so the new line starts
                // at 0.
                const float shift = next < items.size() ? items[next].x : pen;
                for (size_t k = next; k < items.size(); ++k) items[k].x -= shift;
                pen -= shift;
            }
            // A CJK glyph allows a break before it as well as after it, so a Latin word next to
            // one may be parted from it.
            if (isCjk(cp) && items.size() > lineStart) breakAt = items.size();
            items.push_back({&g, cp, pen});
            pen += g.advance;
            if (cp == ' ' || isCjk(cp)) breakAt = items.size();
            prev = &g;
        }
        // Runs for empty text too, so there is at least one line and lines.size() - 1 below cannot
        // wrap round.
        endLine(items.size(), items.size());

        float widest = 0;
        for (auto& [b, e] : lines) {
            // Lines ended by \n or by the end of the text still hold their trailing spaces;
            // counting them would push centred and right-aligned text to the left.
            size_t end = e;
            while (end > b && items[end - 1].cp == ' ') --end;
            const float w = end > b ? items[end - 1].x + items[end - 1].glyph->advance : 0;
            lineWidths.push_back(w);
            widest = std::max(widest, w);
        }
        // The descender is negative below the baseline. Three lines with line height 20, ascender
        // 15 and descender -5 take 40 + 15 + 5 = 60 pixels; in the middle of a height of 100 they
        // start at 20, with the first baseline at 35.
        const float blockH = static_cast<float>(lines.size() - 1) * m.lineHeight + m.ascender - m.descender;
        float top = 0;
        if (l.vAlign_ == VerticalAlign::Middle) top = (height - blockH) * 0.5f;
        if (l.vAlign_ == VerticalAlign::Bottom) top = height - blockH;

        l.glyphs_.clear();
        // A counter that gains digits during play reshapes without growing.
        l.glyphs_.reserve(std::max(items.size(), kGlyphRoom));
        for (size_t li = 0; li < lines.size(); ++li) {
            float x0 = 0;
            if (l.hAlign_ == HorizontalAlign::Center) x0 = (width - lineWidths[li]) * 0.5f;
            if (l.hAlign_ == HorizontalAlign::Right) x0 = width - lineWidths[li];
            x0 = std::round(x0);
            const float baseline = std::round(top + m.ascender + static_cast<float>(li) * m.lineHeight);
            for (size_t k = lines[li].first; k < lines[li].second; ++k) {
                const UiFonts::Glyph& g = *items[k].glyph;
                // Glyphs without an image have already moved the pen and need no quad.
                if (!g.page || g.width <= 0) continue;
                const float gx = std::round(x0 + items[k].x + g.left), gy = baseline - g.top;
                const auto pw = static_cast<float>(g.page->width), ph = static_cast<float>(g.page->height);
                l.glyphs_.push_back({gx, gy, gx + static_cast<float>(g.width), gy + static_cast<float>(g.height),
                                     static_cast<float>(g.x) / pw, static_cast<float>(g.y) / ph,
                                     static_cast<float>(g.x + g.width) / pw, static_cast<float>(g.y + g.height) / ph,
                                     g.page});
            }
        }
        l.textWidth_ = widest / scale;
        l.blockHeight_ = blockH;
        l.lineCount_ = static_cast<int>(lines.size());
        l.shapedWidth_ = width;
        l.shapedScale_ = scale;
        l.shapedAtlas_ = atlas_.generation();
        l.dirty_ = false;
        ++l.shapeCount_;
    }
    // Checked after shaping, so the measured width and line count are current even when nothing is
    // emitted.
    if (!emit_ || l.glyphs_.empty() || alpha <= 0) return;
    // Screen y grows upwards and glyph y downwards, hence the subtraction: with the rect's top at
    // 600, a glyph from 10 to 22 covers 578 to 590.
    const float ox = std::round(r.x), oy = std::round(r.yMax());
    auto emit = [&](const Color& c, float dx, float dy) {
        auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
        const uint8_t rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
        if (rgba[3] == 0) return;
        for (const auto& g : l.glyphs_)
            list_.addQuad(g.page, ox + g.x0 + dx, oy - g.y1 + dy, ox + g.x1 + dx, oy - g.y0 + dy, g.u0, g.v1, g.u1,
                          g.v0, rgba);
    };
    // At least one pixel, so an effect stays visible at small scales and even at distance 0.
    const float e = std::max(1.0f, std::round(l.effectDistance_ * scale));
    if (l.effect_ == TextEffect::Shadow) emit(l.effectColor_, e, -e);
    if (l.effect_ == TextEffect::Outline) {
        const float dirs[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const auto& dd : dirs) emit(l.effectColor_, dd[0] * e, dd[1] * e);
    }
    emit(l.color(), 0, 0);
}

}  // namespace platform
