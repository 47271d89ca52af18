#pragma once
// The missions' widgets (a list of the three active missions, the main menu's panel for it, the
// HUD's toast) and the daily reward's dialog.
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
// The daily reward's dialog (shown by its script when today's reward is due).
platform::Node* buildDailyRewardDialog(platform::Node* root);
// The toast the HUD shows when a mission is done.
platform::Node* buildMissionToast(platform::Node* root);

}  // namespace game
