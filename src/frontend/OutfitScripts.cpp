#include "frontend/OutfitScripts.h"

#include "frontend/FrontUi.h"
#include "frontend/UiSounds.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiLocalization.h"
#include "platform/ui/UiSystem.h"

namespace frontend {

namespace {
void tint(platform::Node* n, const platform::Color& c) {
    if (auto* r = n->getComponent<platform::MeshRenderer>())
        if (auto m = r->material()) m->setColor(c);
    for (size_t i = 0; i < n->childCount(); ++i) tint(n->child(i), c);
}
}  // namespace

void OutfitWearer::update() {
    const int now = Outfits::chosen();
    if (now == worn_) return;
    worn_ = now;
    tint(node(), Outfits::all()[static_cast<size_t>(now)].tint);
}

void OutfitsPage::update() {
    auto& text = node()->engine()->system<platform::UiSystem>().localization();
    const int worn = Outfits::chosen();
    for (int i = 0; i < Outfits::kCount; ++i) {
        platform::Node* label = states[static_cast<size_t>(i)];
        if (!label) continue;
        if (i == worn)
            ui::setText(label, text.text("outfit_worn"));
        else if (Outfits::owned(i))
            ui::setText(label, text.text("outfit_owned"));
        else
            ui::setText(label, ui::grouped(Outfits::all()[static_cast<size_t>(i)].price));
    }
}

void OutfitsPage::pressed(int outfit) {
    if (Outfits::owned(outfit)) {
        Outfits::choose(outfit);
        return;
    }
    if (Outfits::buy(outfit) == Outfits::Result::Bought) {
        Outfits::choose(outfit);
        UiSounds::play(*node()->engine(), UiSound::Purchase);
    }
}

}  // namespace frontend
