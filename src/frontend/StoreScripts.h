#pragma once
// The store's scripts, in both scenes: the product buttons, the handler that credits a bought
// pack, and the rewarded-video buttons.
#include <functional>
#include <string>

#include "frontend/ButtonScript.h"

namespace platform {
class Engine;
class Node;
}  // namespace platform

namespace frontend {

// A product button: remembers which pack the player chose. The payment itself is the
// platform's purchase facility's, started by the same button.
class BuyEvent : public ButtonScript {
public:
    std::string productID;
    int productType = 0;
    void onClick() override;
};

// The one persistent receiver of purchase reports, on the node "StoreKitManager".
class StoreKitManager : public platform::Script {
public:
    static constexpr const char* kNodeName = "StoreKitManager";
    void awake() override;
    // A successful payment: credits the pack chosen last ("productType").
    void BuyProductSuccess();
    // The live manager of the engine, if any.
    static StoreKitManager* find(platform::Engine& engine);
};

// Free diamonds for a rewarded video.
class FreeEvent : public ButtonScript {
public:
    void onClick() override;

private:
    std::function<void()> reward_;
};

// A second rewarded-video button.
class MoreEvent : public ButtonScript {
public:
    platform::Node* menuRoot = nullptr;  // not used
    void onClick() override;

private:
    std::function<void()> reward_;
};

}  // namespace frontend
