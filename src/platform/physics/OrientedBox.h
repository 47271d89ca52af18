#pragma once
// Box geometry in world space: axis-aligned bounds for the broad phase, oriented boxes for the
// exact overlap test (separating axes) and for line casts (slab test in the box's own frame).
#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace platform {

struct Aabb {
    Vector3 min;
    Vector3 max;

    // Touching bounds count as overlapping, like touching boxes do.
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
               o.min.z <= max.z;
    }
    Vector3 center() const { return (min + max) * 0.5f; }
};

struct OrientedBox {
    Vector3 center;
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // unit, world space
    Vector3 half;  // half extents along the axes, never negative

    // A box of `size` centred on `localCenter` in a frame at `position`, turned by `rotation`
    // and scaled by `scale` (applied in the box's own axes; negative scale mirrors, which a box
    // does not notice).
    static OrientedBox fromTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                                     const Vector3& localCenter, const Vector3& size);

    Aabb bounds() const;
    // The point of the box (surface or inside) closest to p.
    Vector3 closestPoint(const Vector3& p) const;
    bool contains(const Vector3& p) const;
};

// Separating-axis test of two oriented boxes; boxes that just touch overlap.
bool boxesOverlap(const OrientedBox& a, const OrientedBox& b);

// A point inside (or, for grazing contacts, on) the overlap of two overlapping boxes.
Vector3 overlapPoint(const OrientedBox& a, const OrientedBox& b);

// Where the segment start + t * delta, t in [0, 1], first enters the box. A segment that starts
// inside the box does not meet its surface; one that starts on the surface meets it at t = 0.
// Gives t and the outward normal of the face it enters through.
bool segmentEntersBox(const OrientedBox& box, const Vector3& start, const Vector3& delta, float& t, Vector3& normal);

// A cheap look for callers that cast many vertical segments, from `top` straight down to
// `bottom`, at one box. surelyEnters(x, z) is true only where segmentEntersBox finds the segment
// at (x, z) entering the box whatever its rounding (the line crosses the box well inside its
// sides, and the box lies well between the two ends); surelyMisses(x, z) only where it finds the
// segment missing it. Either false says nothing.
class VerticalProbe {
public:
    VerticalProbe() = default;
    VerticalProbe(const OrientedBox& box, float top, float bottom);
    bool surelyEnters(float x, float z) const;
    bool surelyMisses(float x, float z) const;

private:
    bool usable_ = false;
    double cx_ = 0, cz_ = 0;
    // The crossing of the box's middle plane in the box's own frame, linear in (x - cx, z - cz).
    double ux_ = 0, uz_ = 0, wx_ = 0, wz_ = 0;
    double halfU_ = 0, halfW_ = 0, scale_ = 1;
    // How far the line runs sideways in the box's frame from its middle to its top or bottom.
    double slantU_ = 0, slantW_ = 0;
};

// Where vertical segments from `top` straight down to `bottom` surely enter a box, along lines of
// constant z, for callers that ask over whole stretches of x at a time: span gives the x where
// segmentEntersBox finds the segment entering the box and the box's bounds hold the segment,
// whatever the float rounding of either. The sides (and the ends) are kept by a margin far
// beyond that rounding: the segment test works from the offset to the box's centre, exact in
// floats this close, so its rounding follows the box's size and the segment's length, and so
// does the bounds' test of a point that is itself a float (the margin grows a little with the
// box's distance from the origin as well, to spare).
class VerticalSpans {
public:
    VerticalSpans() = default;
    VerticalSpans(const OrientedBox& box, float top, float bottom);
    // The x in [fromX, toX] on the line of z, as [lo, hi]; false where there is none.
    bool span(float z, float fromX, float toX, double& lo, double& hi) const {
        return std::isfinite(z) && std::isfinite(fromX) && std::isfinite(toX) && spanOf(z, fromX, toX, lo, hi);
    }
    // The same, for a caller that has made sure the three are numbers.
    bool spanOf(double z, double fromX, double toX, double& lo, double& hi) const {
        if (!usable_) return false;
        const double oz = z - cz_;
        lo = fromX - cx_;
        hi = toX - cx_;
        return keep(oz, ux_, uz_, invUx_, nearU_, lo, hi) && keep(oz, wx_, wz_, invWx_, nearW_, lo, hi) &&
               ((lo += cx_) <= (hi += cx_));
    }

private:
    // Narrows [lo, hi] of ox to where |ox * a + oz * b| <= room, near = -room for a > 0 and room
    // otherwise (so that the near end comes first).
    static bool keep(double oz, double a, double b, double inverse, double near, double& lo, double& hi) {
        const double c = oz * b;
        if (a == 0) return std::fabs(c) <= std::fabs(near);
        lo = std::max(lo, (near - c) * inverse);
        hi = std::min(hi, (-near - c) * inverse);
        return lo <= hi;
    }

    bool usable_ = false;
    double cx_ = 0, cz_ = 0;
    // Where the line at (cx + ox, cz + oz) crosses the box's middle plane, in the box's own frame:
    // (ox * ux + oz * uz, ox * wx + oz * wz); and 1 / ux, 1 / wx (0 for 0).
    double ux_ = 0, uz_ = 0, wx_ = 0, wz_ = 0, invUx_ = 0, invWx_ = 0;
    double nearU_ = 0, nearW_ = 0;
};

}  // namespace platform
