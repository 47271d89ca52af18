#pragma once
// Static access to the physics of the current engine (Engine::current()), as scripts use it.
// Without a current engine every call logs an error and answers as if nothing were there.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Physics {
public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

    // True when a solid box on a layer of `layerMask` lies between start and end; `hit` then
    // holds the first surface met, otherwise all zeros.
    static bool lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask = kAllLayers);
    static bool lineCast(const Vector3& start, const Vector3& end, uint32_t layerMask = kAllLayers);

    // Whether boxes on layers a and b touch (0..31; both directions at once).
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool getIgnoreLayerCollision(int a, int b);

    // Brings the boxes up to date with their nodes now (casts do it themselves).
    static void syncTransforms();
};

}  // namespace platform
