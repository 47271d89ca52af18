#pragma once
// The store's outfits page: a row per outfit that buys it, or wears it once owned, and shows
// its price or that it is owned or worn.
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "frontend/ButtonScript.h"
#include "frontend/Outfits.h"

namespace platform {
class Mesh;
class MeshRenderer;
}  // namespace platform

namespace frontend {

class OutfitsPage : public platform::Script {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    std::array<platform::Node*, Outfits::kCount> states{};  // a label per row: price, owned or worn
    void update() override;
    // A row's click: buys it (if the balance covers it) or wears it.
    void pressed(int outfit);
};

// On the runner's model: wears the chosen outfit, and follows a new choice.
class OutfitWearer : public platform::Script {
public:
    void update() override;

private:
    int worn_ = -1;
    // The model's renderers with their own meshes. Raw: renderers of the node's own model.
    std::vector<std::pair<platform::MeshRenderer*, std::shared_ptr<const platform::Mesh>>> own_;
};

class OutfitButton : public ButtonScript {
public:
    OutfitsPage* page = nullptr;  // raw: a script of this scene
    int outfit = 0;
    void onClick() override {
        if (page) page->pressed(outfit);
    }
};

}  // namespace frontend
