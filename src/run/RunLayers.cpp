#include "run/RunLayers.h"

#include "platform/physics/PhysicsWorld.h"

namespace run {

namespace {

bool validLayer(int l) { return l >= 0 && l < platform::PhysicsWorld::kLayerCount; }

bool ours(int l) {
    return l == RunLayers::kPlayerSensor || l == RunLayers::kObstacle || l == RunLayers::kPickup ||
           l == RunLayers::kEnemy;
}

}  // namespace

bool RunLayers::layersTouch(int a, int b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    // Collected by distance, and the enemy is only a picture: neither takes part in contacts.
    if (a == kPickup || b == kPickup || a == kEnemy || b == kEnemy) return false;
    if (a == kPlayerSensor) return b == kObstacle;
    if (b == kPlayerSensor) return a == kObstacle;
    if (a == kObstacle && (b == kObstacle || b == kGround)) return false;
    if (b == kObstacle && a == kGround) return false;
    return true;
}

void RunLayers::applyCollisionMatrix(platform::PhysicsWorld& world) {
    constexpr int n = platform::PhysicsWorld::kLayerCount;
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b)
            if (ours(a) || ours(b)) world.ignoreLayerCollision(a, b, !layersTouch(a, b));
}

}  // namespace run
