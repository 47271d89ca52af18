#pragma once
// A group with an alpha: every widget on this node and below it is drawn with the product of
// the alphas of the panels above it (a panel at 0.5 inside one at 0.5 draws at 0.25). A panel
// whose alpha is 0 hides its subtree from drawing and from the pointer. A fade tween
// (Tween::fadeTo on the node) drives the alpha.
#include "platform/tween/Fadeable.h"
#include "platform/ui/Widget.h"

namespace platform {

class Panel : public Widget, public Fadeable {
public:
    explicit Panel(float alpha = 1) { setAlpha(alpha); }
    float alpha() const override { return alpha_; }
    // Clamped to [0, 1].
    void setAlpha(float alpha) override;

private:
    Panel* asPanel() override { return this; }
    float alpha_ = 1;
};

}  // namespace platform
