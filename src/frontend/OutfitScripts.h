#pragma once
// The store's outfits page: a row per outfit that buys it, or wears it once owned, and shows
// its price or that it is owned or worn.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/ButtonScript.h"
#include "frontend/Outfits.h"
#include "platform/scene/NodeHandle.h"

namespace platform {
class Mesh;
class MeshRenderer;
class Model;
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

// On the runner's model: wears the chosen outfit, and follows a new choice. A hat goes under the
// model's "Head" joint, so it follows the head through every clip, and takes the body's material
// (the run's blink swaps and fades it).
class OutfitWearer : public platform::Script {
public:
    // Gives a hat's model by its path under the models folder (the game's content); without it no
    // hat is worn.
    using Models = std::shared_ptr<const platform::Model> (*)(const std::string& relativePath);
    Models models = nullptr;
    // Wears the chosen outfit now. Its builder calls it, so that the hat and the recoloured
    // mesh are in the scene for the warm-up before its first frame.
    void follow();
    void update() override { follow(); }
    // The hat worn (a child of the "Head" joint), or null.
    platform::Node* hat() const { return hat_.get(); }

private:
    void wearHat(const char* file);
    int worn_ = -1;
    // The model's renderers with their own meshes (the hat not among them: it keeps its colours).
    // Raw: renderers of the node's own model.
    std::vector<std::pair<platform::MeshRenderer*, std::shared_ptr<const platform::Mesh>>> own_;
    platform::MeshRenderer* body_ = nullptr;  // the skinned one, else the first
    platform::NodeHandle hat_;
    platform::MeshRenderer* hatRenderer_ = nullptr;  // raw: on hat_, checked through it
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
