/*
 * Runs a purchase dialog in which no payment is taken. Products are registered with watch, awake
 * wires their buttons, and a click opens the dialog with that product pending until confirm or
 * cancel clears it. Confirming calls the persistent StoreKitManager, which credits the pack noted
 * under productType, not the pending id.
 */
#include "frontend/TestPurchase.h"

#include "frontend/FrontUi.h"
#include "frontend/StoreScripts.h"
#include "frontend/UiSounds.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localize.h"

namespace frontend {

void TestPurchase::watch(platform::Node* productButton, std::string productID, int diamonds) {
    products_.push_back({productButton, std::move(productID), diamonds});
}

// Handlers are attached only to products already registered, so watch has to be called before
// this.
void TestPurchase::awake() {
    if (dialog) ui::setVisible(dialog, false);
    for (const Product& p : products_) {
        // Copied into the handler, which outlives this loop and must not refer into the vector.
        const std::string id = p.id;
        const int diamonds = p.diamonds;
        ui::onClick(p.button, [this, id, diamonds] { open(id, diamonds); });
    }
    ui::onClick(confirmButton, [this] { confirm(); });
    ui::onClick(cancelButton, [this] { cancel(); });
}

void TestPurchase::open(const std::string& productID, int diamonds) {
    pending_ = productID;
    platform::Log::info("Test purchase of " + productID + " started: no payment will be taken");
    if (messageLabel) {
        // The localized text carries a {0} for the number of diamonds.
        if (auto* l = messageLabel->getComponent<platform::Localize>()) l->apply();
        // Read after the text was applied anew: the previous opening replaced the placeholder with
        // its own number.
        std::string text(ui::text(messageLabel));
        if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, ui::grouped(diamonds));
        ui::setText(messageLabel, text);
    }
    if (dialog) ui::setVisible(dialog, true);
    UiSounds::dialog(*node()->engine(), true);
}

void TestPurchase::confirm() {
    if (pending_.empty()) return;
    platform::Log::info("Test purchase of " + pending_ + " confirmed: reported as paid, no payment taken");
    // Cleared before the report, so a second click on confirm returns early and cannot credit
    // twice.
    pending_.clear();
    if (dialog) ui::setVisible(dialog, false);
    if (StoreKitManager* m = StoreKitManager::find(*node()->engine()))
        m->BuyProductSuccess();
    else
        platform::Log::error("TestPurchase: no StoreKitManager to report the purchase to");
}

void TestPurchase::cancel() {
    if (!pending_.empty()) platform::Log::info("Test purchase of " + pending_ + " cancelled");
    pending_.clear();
    if (dialog) ui::setVisible(dialog, false);
    UiSounds::dialog(*node()->engine(), false);
}

}  // namespace frontend
