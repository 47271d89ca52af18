#pragma once
// The desktop's stand-in for the platform's purchase facility. A product button opens a dialog
// that says plainly that this is a test purchase and that no money is taken; confirming it
// reports a successful payment to StoreKitManager.BuyProductSuccess, as the platform would.
// Every test purchase is logged.
#include <string>
#include <vector>

#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace frontend {

class TestPurchase : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* dialog = nullptr;        // shown while a purchase waits for an answer
    platform::Node* messageLabel = nullptr;  // "TEST PURCHASE ... 5000 diamonds"
    platform::Node* confirmButton = nullptr;
    platform::Node* cancelButton = nullptr;

    // Starts a purchase of `productID` (worth `diamonds`) whenever the button is clicked.
    void watch(platform::Node* productButton, std::string productID, int diamonds);

    void awake() override;
    void open(const std::string& productID, int diamonds);
    void confirm();
    void cancel();
    const std::string& pending() const { return pending_; }

private:
    struct Product {
        // Raw: widgets of this scene, set by its builder; they go with it.
        platform::Node* button;
        std::string id;
        int diamonds;
    };
    std::vector<Product> products_;
    std::string pending_;
};

}  // namespace frontend
