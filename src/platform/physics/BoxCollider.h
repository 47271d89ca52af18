#pragma once
// A box-shaped collider on a scene node. Its centre and size are in the node's local space, so
// the box follows the node's world position, rotation and scale (a parent's scale included;
// scale acts along the box's own axes, shear from non-uniform scale under a rotated parent is
// ignored).
//
// Solid boxes touch each other and are met by line casts; a pass-through box ("trigger") is
// neither: it reports no contacts and line casts go through it. The flag can change at any time.
//
// Each collider has a physics layer 0..31 (default 0); the world's layer matrix decides which
// layers touch, and line casts filter by a mask of layers.
//
// A collider takes part while it is enabled and its node is active in the hierarchy.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/OrientedBox.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Component.h"

namespace platform {

class PhysicsWorld;

class BoxCollider : public Component {
public:
    BoxCollider() = default;
    explicit BoxCollider(const Vector3& size, const Vector3& center = Vector3::zero(), bool trigger = false);
    ~BoxCollider() override;

    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c);
    const Vector3& size() const { return size_; }
    void setSize(const Vector3& s);

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);

    int layer() const { return layer_; }
    // 0..31; anything else is logged and ignored.
    void setLayer(int layer);

    // A line cast against this box alone: true when the box takes part, is solid and lies
    // between start and end, with `hit` as the world's lineCast gives it for this box.
    bool lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit) const;

    // The box as it stands now, in world space.
    OrientedBox worldBox() const;
    Aabb worldBounds() const { return worldBox().bounds(); }
    // The box the world's casts meet, as of the world's last look at it (right after a cast that
    // hit this box, the box that cast saw); null outside a world.
    const OrientedBox* castBox() const;

protected:
    void onAttach() override;
    void onDetach() override;
    void onNodeChanged() override;
    void onEnabledChanged() override;

private:
    friend class PhysicsWorld;
    Vector3 center_;
    Vector3 size_{1, 1, 1};
    bool trigger_ = false;
    int layer_ = 0;
    PhysicsWorld* world_ = nullptr;
    uint32_t proxy_ = 0;
};

}  // namespace platform
