#pragma once
// The store's outfits page.
namespace platform {
class Node;
}

namespace game {

// The panel "OutfitsPanel", closed until `openButton` is pressed; its close button shuts it.
platform::Node* buildOutfitsPanel(platform::Node* root, platform::Node* openButton);

}  // namespace game
