#pragma once
// The missions' widgets: a list of the three active missions, and the main menu's panel for it.
#include "platform/core/Math.h"

namespace platform {
class Node;
}

namespace game {

// Three rows (text, progress bar, count, reward), `width` wide, pinned at `anchor` of `parent`;
// `backed`: on a panel of its own (over the world rather than on a board).
// Returns the list's node (its frontend::MissionList script holds the rows).
platform::Node* buildMissionList(platform::Node* parent, platform::Vector2 anchor, platform::Vector2 offset,
                                 float width = 760, float rowHeight = 120, bool backed = false);
// The missions panel, closed until `openButton` is pressed; its own close button shuts it.
platform::Node* buildMissionsPanel(platform::Node* root, platform::Node* openButton);
// The toast the HUD shows when a mission is done.
platform::Node* buildMissionToast(platform::Node* root);

}  // namespace game
