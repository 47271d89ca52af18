#pragma once
// The store panel, the same in the menu scene and the game scene: five diamond packs, the
// free-diamonds button and a back button, with the desktop's test-purchase dialog beside it.
namespace platform {
class Node;
}
namespace frontend {
class TestPurchase;
}

namespace game {

struct StorePanel {
    platform::Node* panel = nullptr;
    platform::Node* board = nullptr;
    platform::Node* background = nullptr;  // the spinning ornament
    platform::Node* freeButton = nullptr;
    platform::Node* backButton = nullptr;
    platform::Node* firstPack = nullptr;
};

// The panel "StoreMenu" under `root`; its product buttons carry BuyEvent. In a run it shades
// the track behind it and shows the balance itself.
StorePanel buildStorePanel(platform::Node* root, bool inRun);
// Lets `purchases` start a test purchase from every product button of the store.
void watchProducts(const StorePanel& store, frontend::TestPurchase* purchases);
// The dialog "TestPurchase" under `root`, with its script.
frontend::TestPurchase* buildTestPurchase(platform::Node* root);
// The hidden "Waiting" overlay both scenes carry over their panels.
platform::Node* buildWaiting(platform::Node* root);
// The balance in a corner: diamond icon and DiamondLabel.
platform::Node* buildBalance(platform::Node* parent, const char* name);

}  // namespace game
