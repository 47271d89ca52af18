#pragma once
#include "platform/core/Math.h"

namespace platform {

class BoxCollider;
class Node;

// The first surface a line cast met; all zeros (and null) when it met nothing.
struct RaycastHit {
    Vector3 point;       // world space
    Vector3 normal;      // outward normal of the face met, world space, unit length
    float distance = 0;  // from the start of the cast to the point
    BoxCollider* collider = nullptr;
    Node* node = nullptr;  // the collider's node
};

}  // namespace platform
