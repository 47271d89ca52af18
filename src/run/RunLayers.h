#pragma once
// Physics layers of the game scene and the collision matrix that goes with them.
//
// The runner's two sensors react to whatever solid box they start to touch, so the matrix is
// what decides that only obstacles count: a sensor touches the obstacle layer and nothing else
// (not the walkable ground, not the diamonds and power-ups, which are collected by distance,
// not the enemy, and not the other sensor). Line casts do not use the matrix; the ground casts
// keep asking for layer 9 by mask.
#include <cstdint>

namespace platform {
class PhysicsWorld;
}

namespace run {

struct RunLayers {
    static constexpr int kDefault = 0;
    static constexpr int kPlayerSensor = 8;  // "PlayerFrontCollider", "PlayerSidesCollider"
    static constexpr int kGround = 9;        // walkable surfaces of the patches
    static constexpr int kObstacle = 10;     // obstacle instances of the element generator
    static constexpr int kPickup = 11;       // diamonds and power-ups
    static constexpr int kEnemy = 12;        // the chasing enemy's boxes, if it has any

    static constexpr uint32_t kGroundMask = 1u << kGround;  // 0x200

    // The group of a track piece's pit floors: walkable ground far below a gap that ends a fall
    // into it (the runner lands and runs off into a pit fall), never ground to revive on.
    static constexpr const char* kPitFloorGroup = "PitFloor";
    static constexpr uint32_t kObstacleMask = 1u << kObstacle;

    // Sets the matrix on the world: sensors touch obstacles and no other pair of layers touches
    // (pickups are collected by distance, the enemy is only a picture, and contacts among the
    // ground, the scenery and the obstacles have no listener: kept out, a piece switch does not
    // search and record hundreds of them).
    static void applyCollisionMatrix(platform::PhysicsWorld& world);
    // Whether two layers touch under that matrix (what applyCollisionMatrix sets).
    static bool layersTouch(int a, int b);
};

}  // namespace run
