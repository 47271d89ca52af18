#pragma once
// A text element: UTF-8 text drawn with a font size and a colour. The widget toolkit builds on
// it; scripts that only set what a label says need nothing more.
#include <string>

#include "platform/render/Color.h"
#include "platform/scene/Component.h"

namespace platform {

class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string text, int fontSize = 14, Color color = Color::black())
        : text_(std::move(text)), fontSize_(fontSize < 1 ? 1 : fontSize), color_(color) {}

    const std::string& text() const { return text_; }
    void setText(std::string text);
    int fontSize() const { return fontSize_; }
    // Sizes below 1 become 1.
    void setFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    // Goes up on every change of the text, so a renderer rebuilds its glyphs only then.
    unsigned version() const { return version_; }

private:
    std::string text_;
    int fontSize_ = 14;
    Color color_ = Color::black();
    unsigned version_ = 0;
};

}  // namespace platform
