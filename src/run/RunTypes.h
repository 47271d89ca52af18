#pragma once
// Small value types shared by several run scripts. Keep additions here additive: each script
// that needs a shared enumeration adds it without touching the others.

namespace run {

// What a track element is and how the element generator places it. 2 is not used.
enum class ElementType : int {
    SingleLaneObstacle = 0,  // a group of 1 to 8 obstacles, each in a random lane
    MultiLaneObstacle = 1,   // one obstacle on the centre line, spanning the track
    Currency = 3,            // a run of 3 to 6 diamonds in one lane, with companions
    Powerup = 4,             // placed only beside a diamond
    Null = 5,                // nothing
};

}  // namespace run
