#pragma once
// An image from the UI atlas, chosen by name. Simple stretches the image over the rect; Sliced
// keeps the atlas's nine-slice borders at their size (in reference units) and stretches the
// middle; Filled shows the left `fillAmount` of it (progress bars). An unknown name logs once
// per name and draws nothing. The colour tints it.
#include <string>

#include "platform/ui/Widget.h"

namespace platform {

class Sprite : public Widget {
public:
    enum class Type { Simple, Sliced, Filled };

    explicit Sprite(std::string name = {}, Type type = Type::Simple) : name_(std::move(name)), type_(type) {}

    const std::string& spriteName() const { return name_; }
    void setSpriteName(std::string name);
    Type type() const { return type_; }
    void setType(Type type);
    float fillAmount() const { return fill_; }
    // Clamped to [0, 1].
    void setFillAmount(float amount);
    // Keeps the image's proportions inside the rect (centred) instead of stretching it.
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on);

protected:
    void draw(UiDraw& draw, float alpha) override;

private:
    std::string name_;
    Type type_ = Type::Simple;
    float fill_ = 1;
    bool preserveAspect_ = false;
};

}  // namespace platform
