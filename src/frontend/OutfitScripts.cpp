/*
 * Dresses a character model in the chosen outfit and runs the store rows that sell outfits. The
 * two sides meet only in Outfits: pressed() buys or chooses there, and the wearer's next follow()
 * sees the new choice and changes meshes and hat. The wearer keeps each renderer's own mesh from
 * its first call, so a recolouring starts from the original colours and not from the last
 * outfit's.
 */
#include "frontend/OutfitScripts.h"

#include "frontend/FrontUi.h"
#include "frontend/UiSounds.h"
#include "platform/assets/Model.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiLocalization.h"
#include "platform/ui/UiSystem.h"

namespace frontend {

namespace {

// Takes every renderer with a mesh below the node, so it has to run before a hat is attached, or
// the hat would be recoloured too.
void collect(platform::Node* n,
             std::vector<std::pair<platform::MeshRenderer*, std::shared_ptr<const platform::Mesh>>>& out) {
    if (auto* r = n->getComponent<platform::MeshRenderer>(); r && r->mesh()) out.emplace_back(r, r->mesh());
    for (size_t i = 0; i < n->childCount(); ++i) collect(n->child(i), out);
}

// The model's jumpsuit is its strongly orange vertices: bright red, little green, next to no
// blue (skin and hair have far more blue for their red). They take the outfit's colour at the
// same brightness; everything else keeps its own.
std::shared_ptr<const platform::Mesh> dressed(const platform::Mesh& own, const platform::Color& suit) {
    auto m = std::make_shared<platform::Mesh>(own);
    for (platform::Color& c : m->colors) {
        // A vertex of (0.8, 0.4, 0.05) passes, as 0.05 is under 0.12 and 0.4 under 0.52, and
        // becomes the suit's colour times 0.8. One of (0.8, 0.5, 0.4) has too much blue and stays.
        if (c.r < 0.4f || c.b > 0.15f * c.r || c.g > 0.65f * c.r) continue;
        const float light = c.r;  // the brightest suit vertex is full red
        c = {suit.r * light, suit.g * light, suit.b * light, c.a};
    }
    return m;
}

}  // namespace

void OutfitWearer::follow() {
    const int now = Outfits::chosen();
    if (now != worn_) {
        if (worn_ < 0) {
            collect(node(), own_);
            for (auto& [renderer, mesh] : own_)
                if (!body_ || (renderer->skin() && !body_->skin())) body_ = renderer;
        }
        worn_ = now;
        const Outfit& outfit = Outfits::all()[static_cast<size_t>(now)];
        for (auto& [renderer, mesh] : own_) renderer->setMesh(now == 0 ? mesh : dressed(*mesh, outfit.suit));
        wearHat(outfit.hat);
    }
    // The handle tells whether the hat still exists; the raw pointer is dropped before the next
    // line could use it.
    if (!hat_.get()) hatRenderer_ = nullptr;
    // Compared on each call, since the body's material may change long after the hat was put on.
    if (hatRenderer_ && body_ && hatRenderer_->sharedMaterial() != body_->sharedMaterial())
        hatRenderer_->setSharedMaterial(body_->sharedMaterial());
}

void OutfitWearer::wearHat(const char* file) {
    // The old hat goes before the early returns, so an outfit without a hat leaves the head bare.
    if (platform::Node* old = hat_.get()) platform::Node::destroy(old);
    hat_ = {};
    hatRenderer_ = nullptr;
    if (!file || !models) return;
    platform::Node* head = node()->findDescendant("Head");
    if (!head) {
        platform::Log::warning("OutfitWearer: \"" + node()->name() + "\" has no \"Head\" joint to wear a hat on");
        return;
    }
    auto model = models(file);  // a missing or broken file is logged by the loader
    if (!model) return;
    if (platform::Node* hat = model->instantiate(*node()->engine(), head)) {
        hat_ = hat->handle();
        hatRenderer_ = hat->getComponentInChildren<platform::MeshRenderer>(true);
    }
}

void OutfitsPage::update() {
    auto& text = node()->engine()->system<platform::UiSystem>().localization();
    const int worn = Outfits::chosen();
    // Labels follow the current state each frame, so pressed() needn't refresh them.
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
    // Any other result leaves the choice as it was and plays no sound.
    if (Outfits::buy(outfit) == Outfits::Result::Bought) {
        Outfits::choose(outfit);
        UiSounds::play(*node()->engine(), UiSound::Purchase);
    }
}

}  // namespace frontend
