#pragma once
// Behind the menu's panels: the runner idling on a piece of track in the game's light and fog,
// seen by a camera that drifts slowly around it.
namespace platform {
class Engine;
class Node;
}  // namespace platform

namespace game {

// Puts the scene under a node "MenuBackdrop" and the drift on `cameraNode` (the menu's camera).
void buildMenuBackdrop(platform::Engine& engine, platform::Node* cameraNode);

}  // namespace game
