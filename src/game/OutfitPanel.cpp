#include "game/OutfitPanel.h"

#include <string>

#include "frontend/MenuButtons.h"
#include "frontend/OutfitScripts.h"
#include "game/UiBuild.h"
#include "platform/scene/Node.h"
#include "platform/ui/Label.h"

namespace game {

using platform::Node;
namespace c = uib::colors;
namespace l = uib::looks;

Node* buildOutfitsPanel(Node* root, Node* openButton) {
    Node* board = nullptr;
    Node* p = uib::dialog(root, "OutfitsPanel", {0.5f, 0.52f}, {920, 1500}, board);
    uib::label(board, "Title", "outfit_title", 84, c::kInk, {0.5f, 1}, {840, 130}, {0, -95});
    auto* page = p->addComponent<frontend::OutfitsPage>();
    for (int i = 0; i < frontend::Outfits::kCount; ++i) {
        const frontend::Outfit& o = frontend::Outfits::all()[static_cast<size_t>(i)];
        Node* b = uib::button(board, ("Outfit" + std::to_string(i)).c_str(), l::kButtonBlue, "", {0.5f, 1}, {800, 140},
                              {0, -250.0f - 152.0f * static_cast<float>(i)});
        // A swatch of the look's colour, its name, and its price or state.
        Node* swatch = uib::sprite(b, "Swatch", l::kWhite, {0, 0.5f}, {80, 80}, {75, 0}, false, o.suit);
        // An outfit with a hat: the swatch wears it.
        if (o.hatIcon) uib::sprite(swatch, "Hat", o.hatIcon, {0.5f, 1}, {76, 76}, {4, 2});
        uib::label(b, "Name", o.name, 52, c::kWhite, {0, 0.5f}, {360, 120}, {315, 4})
            ->getComponent<platform::Label>()
            ->setAlignment(platform::HorizontalAlign::Left, platform::VerticalAlign::Middle);
        Node* state = uib::label(b, "State", "", 48, c::kGold, {1, 0.5f}, {260, 120}, {-150, 4});
        state->getComponent<platform::Label>()->setEffect(platform::TextEffect::Outline, {0.1f, 0.2f, 0.45f, 1}, 3);
        page->states[static_cast<size_t>(i)] = state;
        auto* click = b->addComponent<frontend::OutfitButton>();
        click->page = page;
        click->outfit = i;
    }
    Node* close =
        uib::button(board, "CloseButton", l::kButtonRed, "common_close", {0.5f, 0}, {420, 140}, {0, 100}, nullptr, 56);
    close->addComponent<frontend::SettingEvent>()->settingLayer = p;
    openButton->addComponent<frontend::SettingEvent>()->settingLayer = p;
    return p;
}

}  // namespace game
