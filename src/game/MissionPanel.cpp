/*
 * Builds the node trees for the mission list, its panel, the daily reward dialog and the HUD's
 * toast. The builders only lay out and wire: labels whose words vary start empty, and the nodes of
 * the list and the dialog are handed to their frontend scripts. The list builder is shared, by the
 * missions panel here and by the results panel, which asks for lower rows and a backing.
 */
#include "game/MissionPanel.h"

#include <algorithm>
#include <string>

#include "frontend/DailyRewardDialog.h"
#include "frontend/MenuButtons.h"
#include "frontend/MissionScripts.h"
#include "game/UiBuild.h"
#include "platform/scene/Node.h"
#include "platform/ui/Label.h"

namespace game {

using platform::Node;
namespace c = uib::colors;
namespace l = uib::looks;

// The row's columns are fixed widths taken from `width`. At 800 the bar covers 0 to 470 and the
// count 470 to 610, both under the text, which also ends at 610; the icon and the reward take the
// rest. A width near 330 or less would leave no room for the bar.
Node* buildMissionList(Node* parent, platform::Vector2 anchor, platform::Vector2 offset, float width, float rowHeight,
                       bool backed) {
    const float height = rowHeight * frontend::Missions::kSlots;
    Node* list = backed ? uib::sprite(parent, "Missions", l::kPanel, anchor, {width + 40, height + 20}, offset, true,
                                      {1, 1, 1, 0.88f})
                        : uib::box(parent, "Missions", anchor, {width, height}, offset);
    // Low rows get smaller type: a row of 120 would give 50 and is capped at 38, a row of 68 gives
    // 28. The count and the reward are sized from this, at 22 and 32 for the low row.
    const int font = static_cast<int>(std::min(38.0f, rowHeight * 0.42f));
    auto* script = list->addComponent<frontend::MissionList>();
    for (int i = 0; i < frontend::Missions::kSlots; ++i) {
        // A reference, so that the nodes set below end up in the script's own rows.
        frontend::MissionRow& row = script->rows[i];
        // Row centres count down from the list's top edge. The backing is 20 taller than the rows,
        // so they start 10 lower: with rows of 68 the centres are at -44, -112 and -180.
        row.root = uib::box(list, ("Mission" + std::to_string(i)).c_str(), {0.5f, 1}, {width, rowHeight},
                            {0, -rowHeight * (i + 0.5f) - (backed ? 10.0f : 0.0f)});
        row.text = uib::label(row.root, "Text", "", font, c::kInk, {0, 1}, {width - 190, rowHeight / 2},
                              {(width - 190) / 2, -rowHeight / 4});
        row.text->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Left,
                                                                platform::VerticalAlign::Middle);
        row.bar =
            uib::bar(row.root, "Progress", {0, 0}, {width - 330, rowHeight / 4}, {(width - 330) / 2, rowHeight / 4});
        row.count = uib::label(row.root, "Count", "", font - 6, c::kInk, {1, 0}, {140, 50}, {-260, rowHeight / 4});
        uib::sprite(row.root, "Icon", l::kDiamond, {1, 0.5f}, {52, 52}, {-150, 0});
        row.reward = uib::label(row.root, "Reward", "", font + 4, c::kInk, {1, 0.5f}, {110, 70}, {-60, 2});
        row.reward->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Left,
                                                                  platform::VerticalAlign::Middle);
    }
    return list;
}

Node* buildMissionsPanel(Node* root, Node* openButton) {
    Node* board = nullptr;
    Node* p = uib::dialog(root, "MissionsPanel", {0.5f, 0.5f}, {900, 760}, board);
    uib::label(board, "Title", "mission_title", 80, c::kInk, {0.5f, 1}, {800, 130}, {0, -95});
    // Three rows of the default 120 make 360, centred 360 below the top: they fill 180 to 540,
    // between the title, which ends at 160, and the close button, which starts at 570.
    buildMissionList(board, {0.5f, 1}, {0, -360}, 800);
    Node* close =
        uib::button(board, "CloseButton", l::kButtonRed, "common_close", {0.5f, 0}, {420, 140}, {0, 120}, nullptr, 56);
    close->addComponent<frontend::SettingEvent>()->settingLayer = p;
    openButton->addComponent<frontend::SettingEvent>()->settingLayer = p;
    return p;
}

Node* buildDailyRewardDialog(Node* root) {
    Node* board = nullptr;
    Node* p = uib::dialog(root, "DailyReward", {0.5f, 0.5f}, {940, 940}, board);
    uib::label(board, "Title", "daily_reward_title", 80, c::kInk, {0.5f, 1}, {860, 130}, {0, -95});
    uib::label(board, "Text", "daily_reward_text", 44, c::kInk, {0.5f, 1}, {860, 80}, {0, -190});
    auto* dialog = p->addComponent<frontend::DailyRewardDialog>();
    for (int i = 0; i < 7; ++i) {
        // Four days on the first row, three on the second.
        const int row = i < 4 ? 0 : 1, col = i < 4 ? i : i - 4, inRow = i < 4 ? 4 : 3;
        // Centres each row on the board: four boxes stand at -315, -105, 105 and 315, three at
        // -210, 0 and 210. The boxes are 190 wide, so the gap is 20.
        const float x = (col - (inRow - 1) * 0.5f) * 210;
        Node* box = uib::sprite(board, ("Day" + std::to_string(i + 1)).c_str(), l::kPanel, {0.5f, 1}, {190, 200},
                                {x, -340.0f - row * 220}, true);
        uib::label(box, "Day", "", 36, c::kInk, {0.5f, 1}, {180, 60}, {0, -38});
        uib::sprite(box, "Icon", l::kDiamond, {0.5f, 0.5f}, {64, 64}, {0, -5});
        uib::label(box, "Amount", "", 46, c::kInk, {0.5f, 0}, {180, 60}, {0, 40});
        // Indexed from 0 although the nodes are named Day1 to Day7. The labels inside have the
        // same names in each box.
        dialog->days[static_cast<size_t>(i)] = box;
    }
    Node* claim =
        uib::button(board, "ClaimButton", l::kButtonGreen, "daily_reward_claim", {0.5f, 0}, {520, 160}, {0, 120});
    // The button and the dialog's script refer to each other, so both links are needed.
    claim->addComponent<frontend::DailyRewardClaimEvent>()->dialog = dialog;
    dialog->claimButton = claim;
    return p;
}

Node* buildMissionToast(Node* root) {
    // In the top band, between the score and the pause button: over the sky, never over the
    // road ahead nor the power-ups' timers under the diamonds. The words on a line of their own:
    // a short wide window draws them larger than the layout (at the labels' smallest size).
    Node* t = uib::sprite(root, "MissionToast", l::kPanel, {1, 1}, {340, 150}, {-360, -105}, true, c::kGold);
    uib::label(t, "Label", "mission_toast", 40, c::kInk, {0.5f, 1}, {320, 70}, {0, -45});
    uib::sprite(t, "Icon", l::kDiamond, {0.5f, 0}, {50, 50}, {-32, 40});
    // Aligned left from the middle of the toast, so the number starts just right of the icon
    // whatever its length.
    Node* reward = uib::label(t, "Reward", "", 42, c::kInk, {0.5f, 0}, {100, 60}, {50, 42});
    reward->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Left,
                                                          platform::VerticalAlign::Middle);
    return t;
}

}  // namespace game
