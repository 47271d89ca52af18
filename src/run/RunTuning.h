#pragma once
// The runner's movement numbers that more than the controller need: the bot plans its lane
// changes and jumps with the same ones the controller moves by, so tuning one tunes both.
namespace run {

struct RunTuning {
    // Sideways distance between the centres of neighbouring lanes.
    static constexpr float kLaneSpacing = 16;
    // A jump: upward speed at take-off, pull-down while in the air (units per second²), and the
    // height rises at the upward speed ÷ kJumpHeightScale. Together: height(t) =
    // (kJumpPush t − kJumpGravity t² ÷ 2) ÷ kJumpHeightScale, peaking near 24.4.
    static constexpr float kJumpPush = 185;
    static constexpr float kJumpGravity = 500;
    static constexpr float kJumpHeightScale = 1.4f;
    // Forward speed a jump adds over the walk speed (units per second).
    static constexpr float kJumpForwardBonus = 50;
};

}  // namespace run
