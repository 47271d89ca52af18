#include "run/RunLayers.h"

#include "platform/physics/PhysicsWorld.h"

namespace run {

namespace {

bool validLayer(int l) { return l >= 0 && l < platform::PhysicsWorld::kLayerCount; }

}  // namespace

bool RunLayers::layersTouch(int a, int b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    // The sensors are the only listeners, and they listen for obstacles.
    return (a == kPlayerSensor && b == kObstacle) || (a == kObstacle && b == kPlayerSensor);
}

void RunLayers::applyCollisionMatrix(platform::PhysicsWorld& world) {
    constexpr int n = platform::PhysicsWorld::kLayerCount;
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b) world.ignoreLayerCollision(a, b, !layersTouch(a, b));
}

}  // namespace run
