#pragma once
// A text label: UTF-8 text in the UI's fonts (Latin first, then the CJK font for what it lacks,
// glyph by glyph; a glyph no font has is drawn as a box and logged once), sized in reference
// units, aligned in its rect, optionally wrapped at the rect's width (at spaces, and between
// any two CJK characters), with an optional shadow or outline. `\n` breaks a line. Text is never
// drawn under kMinPixels, however small the window: it wraps onto more lines instead.
//
// Setting the same text again changes nothing; a label is shaped again only when its text,
// size, rect width, wrap or font scale changed, so a steady label costs no allocation and no
// layout per frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Widget.h"

namespace platform {

struct OverlayTexture;

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
enum class TextEffect { None, Shadow, Outline };

class Label : public Widget {
public:
    static constexpr int kMinPixels = 13;

    explicit Label(std::string text = {}, int fontSize = 14, Color color = Color::black());

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Reference units (pixels at scale 1) from line to line of the font's design; sizes below 1
    // become 1.
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    HorizontalAlign horizontalAlign() const { return hAlign_; }
    VerticalAlign verticalAlign() const { return vAlign_; }
    void setAlignment(HorizontalAlign h, VerticalAlign v);
    bool wrap() const { return wrap_; }
    void setWrap(bool on);
    TextEffect effect() const { return effect_; }
    const Color& effectColor() const { return effectColor_; }
    // Shadow offset or outline thickness, reference units.
    float effectDistance() const { return effectDistance_; }
    void setEffect(TextEffect effect, Color color = Color::black(), float distance = 2);

    // Goes up on every change of the text.
    unsigned version() const { return version_; }
    // Of the last shaping, in reference units: the widest line and the number of lines.
    float textWidth() const { return textWidth_; }
    int lineCount() const { return lineCount_; }
    // Times the label was shaped (tests and benchmarks check that steady labels are not).
    uint32_t shapeCount() const { return shapeCount_; }

protected:
    void draw(UiDraw& draw, float alpha) override;

private:
    friend class UiDraw;
    Label* asLabel() override { return this; }
    std::string text_;
    int fontSize_ = 14;
    HorizontalAlign hAlign_ = HorizontalAlign::Center;
    VerticalAlign vAlign_ = VerticalAlign::Middle;
    bool wrap_ = false;
    TextEffect effect_ = TextEffect::None;
    Color effectColor_ = Color::black();
    float effectDistance_ = 2;
    unsigned version_ = 0;

    // The shaped text, in pixels relative to the rect's top-left, reused from frame to frame.
    struct Glyph {
        float x0, y0, x1, y1;  // y down from the top of the rect
        float u0, v0, u1, v1;
        const OverlayTexture* page;
    };
    std::vector<Glyph> glyphs_;
    bool dirty_ = true;
    float shapedWidth_ = -1, shapedScale_ = -1;
    uint32_t shapedAtlas_ = 0;
    float textWidth_ = 0, blockHeight_ = 0;
    int lineCount_ = 0;
    uint32_t shapeCount_ = 0;
};

}  // namespace platform
