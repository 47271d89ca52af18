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
    // Over the store's board, where it opened, and hiding its title; low enough for a short wide
    // window (1060 x 400), where the layout keeps its smallest scale.
    Node* p = uib::dialog(root, "OutfitsPanel", {0.5f, 0.53f}, {920, 1280}, board);
    uib::label(board, "Title", "outfit_title", 80, c::kInk, {0.5f, 1}, {840, 120}, {0, -80});
    auto* page = p->addComponent<frontend::OutfitsPage>();
    for (int i = 0; i < frontend::Outfits::kCount; ++i) {
        const frontend::Outfit& o = frontend::Outfits::all()[static_cast<size_t>(i)];
        Node* b = uib::button(board, ("Outfit" + std::to_string(i)).c_str(), l::kButtonBlue, "", {0.5f, 1}, {800, 116},
                              {0, -205.0f - 127.0f * static_cast<float>(i)});
        // A swatch of the look's colour (wearing the outfit's hat), its name, and its price or state.
        Node* swatch = uib::sprite(b, "Swatch", l::kWhite, {0, 0.5f}, {70, 70}, {70, 0}, false, o.suit);
        if (o.hatIcon) uib::sprite(swatch, "Hat", o.hatIcon, {0.5f, 1}, {70, 70}, {4, 2});
        uib::label(b, "Name", o.name, 48, c::kWhite, {0, 0.5f}, {360, 100}, {305, 4})
            ->getComponent<platform::Label>()
            ->setAlignment(platform::HorizontalAlign::Left, platform::VerticalAlign::Middle);
        Node* state = uib::label(b, "State", "", 46, c::kGold, {1, 0.5f}, {260, 100}, {-150, 4});
        state->getComponent<platform::Label>()->setEffect(platform::TextEffect::Outline, {0.1f, 0.2f, 0.45f, 1}, 3);
        page->states[static_cast<size_t>(i)] = state;
        auto* click = b->addComponent<frontend::OutfitButton>();
        click->page = page;
        click->outfit = i;
    }
    Node* close =
        uib::button(board, "CloseButton", l::kButtonRed, "common_close", {0.5f, 0}, {420, 120}, {0, 85}, nullptr, 52);
    close->addComponent<frontend::SettingEvent>()->settingLayer = p;
    openButton->addComponent<frontend::SettingEvent>()->settingLayer = p;
    return p;
}

}  // namespace game
