/*
 * Puts together the store's nodes from the uib building blocks and hangs the frontend scripts on
 * them that do the buying. A pack is described once, by the BuyEvent on its button, and
 * watchProducts later finds the buttons through that component. So the store must be built before
 * its products are watched, and the dialog that does the watching must exist by then too. Nothing
 * is kept here between calls: the callers hold the returned node pointers.
 */
#include "game/StorePanel.h"

#include <string>

#include "frontend/Economy.h"
#include "frontend/FrontUi.h"
#include "frontend/MenuLabels.h"
#include "frontend/StoreScripts.h"
#include "frontend/TestPurchase.h"
#include "game/UiBuild.h"
#include "platform/scene/Node.h"
#include "platform/ui/Label.h"

namespace game {

using platform::Node;
namespace c = uib::colors;
namespace l = uib::looks;

// The empty key leaves the count without localization, so its text is DiamondLabel's to set.
Node* buildBalance(Node* parent, const char* name) {
    Node* b = uib::sprite(parent, name, l::kPanel, {0, 1}, {360, 120}, {215, -90}, true, {1, 1, 1, 0.9f});
    uib::sprite(b, "Icon", l::kDiamond, {0, 0.5f}, {86, 86}, {62, 0});
    Node* count = uib::label(b, "Count", "", 60, c::kInk, {0.5f, 0.5f}, {220, 110}, {40, 2});
    count->addComponent<frontend::DiamondLabel>();
    return b;
}

StorePanel buildStorePanel(Node* root, bool inRun) {
    StorePanel s;
    s.panel = uib::panel(root, "StoreMenu");
    if (inRun) uib::shade(s.panel, "Shade", c::kShade);
    s.background =
        uib::sprite(s.panel, "StoreBG", l::kRays, {0.5f, 0.55f}, {1500, 1500}, {0, 0}, false, {1, 1, 1, 0.35f});
    s.board = uib::sprite(s.panel, "StoreBoard", l::kBoard, {0.5f, 0.55f}, {900, 1300}, {0, 0}, true);
    uib::label(s.board, "Title", "store_title", 96, c::kInk, {0.5f, 1}, {800, 140}, {0, -95});
    struct Pack {
        int type;
        const char* id;
        const char* price;
    };
    // The type is the key to packDiamonds and also ends the node's name, "Pack1" to "Pack5". The
    // price is literal text, not a localization key.
    static const Pack kPacks[] = {{1, "diamonds_500", "$0.99"},
                                  {2, "diamonds_5000", "$4.99"},
                                  {3, "diamonds_15000", "$9.99"},
                                  {4, "diamonds_25000", "$14.99"},
                                  {5, "diamonds_50000", "$24.99"}};
    for (int i = 0; i < 5; ++i) {
        const Pack& p = kPacks[i];
        const std::string name = "Pack" + std::to_string(p.type);
        // Rows are 148 units apart and 132 high, which leaves gaps of 16. The first centre is 250
        // below the board's top edge, the last 250 + 4 * 148 = 842.
        Node* b = uib::button(s.board, name.c_str(), l::kButtonBlue, "", {0.5f, 1}, {780, 132},
                              {0, -250.0f - 148.0f * static_cast<float>(i)});
        uib::sprite(b, "Icon", l::kDiamond, {0, 0.5f}, {96, 96}, {80, 0});
        Node* amount = uib::label(b, "Amount", "", 64, c::kWhite, {0, 0.5f}, {330, 140}, {310, 4});
        // watchProducts asks the same function, so the button and the test purchase agree on the
        // amount.
        const int diamonds = frontend::packDiamonds(p.type);
        frontend::ui::setText(amount, frontend::ui::grouped(diamonds));
        Node* price = uib::label(b, "Price", "", 56, c::kGold, {1, 0.5f}, {240, 140}, {-140, 4});
        // label() has already asked for a shadow; this later call asks for an outline instead.
        price->getComponent<platform::Label>()->setEffect(platform::TextEffect::Outline, {0.1f, 0.2f, 0.45f, 1}, 3);
        frontend::ui::setText(price, p.price);
        auto* buy = b->addComponent<frontend::BuyEvent>();
        buy->productID = p.id;
        buy->productType = p.type;
        if (i == 0) s.firstPack = b;
    }
    s.freeButton = uib::button(s.board, "FreeButton", l::kButtonGreen, "store_free", {0.5f, 0}, {780, 140}, {0, 190},
                               l::kVideo, 54);
    s.freeButton->addComponent<frontend::FreeEvent>();
    s.backButton =
        uib::button(s.panel, "BackButton", l::kButtonRed, "common_back", {0.5f, 0}, {420, 150}, {0, 150}, l::kBack, 60);
    if (inRun) buildBalance(s.panel, "Balance");
    // A short window: the board down to the top edge, Back beside it.
    uib::giveWay(s.board, {0, -60});
    // Called after placing, since giveWay records the offsets the node has now. Back's right edge
    // lands at -720 + 210 = -510, 60 units clear of the board's left edge at -450.
    uib::giveWay(s.backButton, {-720, 0});
    return s;
}

// Looks at the board's direct children only; the title and the free button carry no BuyEvent and
// are passed over.
void watchProducts(const StorePanel& store, frontend::TestPurchase* purchases) {
    for (size_t i = 0; i < store.board->childCount(); ++i) {
        Node* b = store.board->child(i);
        if (auto* buy = b->getComponent<frontend::BuyEvent>())
            purchases->watch(b, buy->productID, frontend::packDiamonds(buy->productType));
    }
}

frontend::TestPurchase* buildTestPurchase(Node* root) {
    Node* board = nullptr;
    Node* dialog = uib::dialog(root, "TestPurchase", {0.5f, 0.5f}, {880, 760}, board);
    uib::sprite(board, "Stripe", l::kWhite, {0.5f, 1}, {848, 150}, {0, -95}, false, {0.85f, 0.2f, 0.2f, 1});
    uib::label(board, "Title", "purchase_title", 80, c::kWhite, {0.5f, 1}, {840, 150}, {0, -95});
    Node* message = uib::label(board, "Message", "purchase_message", 52, c::kInk, {0.5f, 0.5f}, {780, 330}, {0, 40});
    message->getComponent<platform::Label>()->setWrap(true);
    // Confirm spans -375 to -15 and Cancel 15 to 375 around the board's centre, 30 units apart.
    Node* confirm =
        uib::button(board, "ConfirmButton", l::kButtonGreen, "purchase_confirm", {0.5f, 0}, {360, 140}, {-195, 120});
    Node* cancel =
        uib::button(board, "CancelButton", l::kButtonRed, "purchase_cancel", {0.5f, 0}, {360, 140}, {195, 120});
    auto* t = dialog->addComponent<frontend::TestPurchase>();
    t->dialog = dialog;
    t->messageLabel = message;
    t->confirmButton = confirm;
    t->cancelButton = cancel;
    return t;
}

Node* buildWaiting(Node* root) {
    Node* waiting = uib::panel(root, "Waiting");
    uib::shade(waiting, "Shade", c::kShade);
    uib::label(waiting, "Label", "common_wait", 64, c::kWhite, {0.5f, 0.5f}, {900, 140});
    waiting->getComponent<platform::UiRect>()->setLayer(6);
    // Handed back inactive; whoever needs the overlay must activate it.
    waiting->setActive(false);
    return waiting;
}

}  // namespace game
