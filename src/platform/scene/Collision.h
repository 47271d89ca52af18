#pragma once
#include "platform/core/Math.h"

namespace platform {

class Node;
class Component;

// What a script learns when its node's collider starts touching another.
struct Collision {
    Node* other = nullptr;  // the node of the other collider
    Component* otherCollider = nullptr;
    Component* collider = nullptr;  // this node's collider that took part
    Vector3 point;                  // a point inside the overlap, world space
};

}  // namespace platform
