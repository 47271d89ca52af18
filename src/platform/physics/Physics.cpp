/*
 * Forwards static physics calls to the PhysicsWorld of the current engine. The world is looked up
 * afresh on each call and no pointer is kept, so a change of engine takes effect with the next
 * call.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {
PhysicsWorld* world(const char* call) {
    Engine* engine = Engine::current();
    if (!engine) {
        Log::error(std::string("Physics.") + call + ": no engine is running");
        return nullptr;
    }
    return &engine->system<PhysicsWorld>();
}
}  // namespace

bool Physics::lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask) {
    PhysicsWorld* w = world("lineCast");
    if (!w) {
        // The world normally clears hit itself, so without one it is cleared here to leave no
        // stale result.
        hit = RaycastHit{};
        return false;
    }
    return w->lineCast(start, end, hit, layerMask);
}

bool Physics::lineCast(const Vector3& start, const Vector3& end, uint32_t layerMask) {
    RaycastHit unused;
    return lineCast(start, end, unused, layerMask);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = world("ignoreLayerCollision")) w->ignoreLayerCollision(a, b, ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = world("getIgnoreLayerCollision");
    // Without a world the answer is false, meaning not ignored, the same as for layers out of
    // range.
    return w && w->getIgnoreLayerCollision(a, b);
}

void Physics::syncTransforms() {
    if (PhysicsWorld* w = world("syncTransforms")) w->syncTransforms();
}

}  // namespace platform
