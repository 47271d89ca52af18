#include "platform/physics/OrientedBox.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Added to the absolute rotation terms so that nearly parallel edges, whose cross product is
// close to zero, cannot produce a false separating axis.
constexpr float kParallelEpsilon = 1e-6f;
}  // namespace

OrientedBox OrientedBox::fromTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                                       const Vector3& localCenter, const Vector3& size) {
    OrientedBox box;
    // The local centre is scaled before it is rotated, so scale acts along the box's own axes.
    box.center = position + rotation * Vector3::scale(scale, localCenter);
    box.axis[0] = rotation * Vector3::right();
    box.axis[1] = rotation * Vector3::up();
    box.axis[2] = rotation * Vector3::forward();
    // A negative half extent would make contains reject every point; size 2 with scale -3 gives a
    // half extent of 3.
    box.half = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                std::fabs(size.z * scale.z) * 0.5f};
    return box;
}

Aabb OrientedBox::bounds() const {
    Vector3 e;
    // Each world extent sums how far the three half axes reach along it. Half extents 2 and 1
    // turned 45 degrees in a plane reach about 0.707 * 2 + 0.707 * 1 = 2.12 on both of its axes.
    for (int j = 0; j < 3; ++j)
        e[j] = std::fabs(axis[0][j]) * half.x + std::fabs(axis[1][j]) * half.y + std::fabs(axis[2][j]) * half.z;
    return {center - e, center + e};
}

Vector3 OrientedBox::closestPoint(const Vector3& p) const {
    Vector3 d = p - center;
    Vector3 q = center;
    for (int i = 0; i < 3; ++i) q += axis[i] * clamp(Vector3::dot(d, axis[i]), -half[i], half[i]);
    return q;
}

bool OrientedBox::contains(const Vector3& p) const {
    Vector3 d = p - center;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(Vector3::dot(d, axis[i])) > half[i]) return false;
    return true;
}

bool boxesOverlap(const OrientedBox& a, const OrientedBox& b) {
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
        }
    Vector3 tw = b.center - a.center;
    float t[3] = {Vector3::dot(tw, a.axis[0]), Vector3::dot(tw, a.axis[1]), Vector3::dot(tw, a.axis[2])};
    const Vector3& ha = a.half;
    const Vector3& hb = b.half;

    for (int i = 0; i < 3; ++i) {
        float rb = hb.x * absR[i][0] + hb.y * absR[i][1] + hb.z * absR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        // t holds the centre offset in a's frame, so column j of r turns it into the distance
        // along b's axis j.
        float ra = ha.x * absR[0][j] + ha.y * absR[1][j] + ha.z * absR[2][j];
        float d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(d) > ra + hb[j]) return false;
    }
    // Edge-edge axes a_i x b_j.
    for (int i = 0; i < 3; ++i) {
        // The cross product is not normalised: the distance and both radii carry the same length
        // factor, so the comparison still holds. Working in a's frame leaves just two terms in
        // each sum.
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            float d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(d) > ra + rb) return false;
        }
    }
    return true;
}

Vector3 overlapPoint(const OrientedBox& a, const OrientedBox& b) {
    // Start in the middle of the bounds' overlap (exact for unrotated boxes), then project onto
    // each box in turn; alternating projections close in on the common part.
    Aabb ba = a.bounds(), bb = b.bounds();
    Vector3 lo{std::max(ba.min.x, bb.min.x), std::max(ba.min.y, bb.min.y), std::max(ba.min.z, bb.min.z)};
    Vector3 hi{std::min(ba.max.x, bb.max.x), std::min(ba.max.y, bb.max.y), std::min(ba.max.z, bb.max.z)};
    Vector3 p = (lo + hi) * 0.5f;
    // Stops at the first point both boxes contain. The cap ends the loop when rounding or a
    // grazing contact keeps contains false; p then comes from b's closestPoint.
    for (int k = 0; k < 32; ++k) {
        if (a.contains(p) && b.contains(p)) break;
        p = b.closestPoint(a.closestPoint(p));
    }
    return p;
}

bool segmentEntersBox(const OrientedBox& box, const Vector3& start, const Vector3& delta, float& tOut,
                      Vector3& normal) {
    Vector3 o = start - box.center;
    float tEnter = -INFINITY, tExit = INFINITY;
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        float oi = Vector3::dot(o, box.axis[i]);
        float di = Vector3::dot(delta, box.axis[i]);
        float h = box.half[i];
        if (std::fabs(di) < 1e-12f) {
            if (std::fabs(oi) > h) return false;  // parallel to this slab and outside it
            continue;
        }
        // With h = 1, oi = -3 and di = 4, t1 is 0.5 and t2 is 1, so the segment enters halfway
        // through the negative face. The latest entry and earliest exit over the three slabs bound
        // the part inside the box.
        float t1 = (-h - oi) / di;
        float t2 = (h - oi) / di;
        // Moving along +axis the segment enters through the −axis face, and the other way round.
        float sign = di > 0 ? -1.0f : 1.0f;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        if (t2 < tExit) tExit = t2;
        if (tEnter > tExit) return false;
    }
    // enterAxis stays -1 when delta is zero along all three axes. A negative tEnter means the
    // start is already inside or past the box, and one above 1 means the segment ends before
    // reaching it.
    if (enterAxis < 0 || tEnter < 0 || tEnter > 1) return false;
    tOut = tEnter;
    normal = box.axis[enterAxis] * enterSign;
    return true;
}

namespace {
// Far beyond the float slab test's rounding at these magnitudes.
double probeMargin(double scale) { return 1e-3 + 1e-5 * scale; }
}  // namespace

VerticalProbe::VerticalProbe(const OrientedBox& box, float top, float bottom) {
    const Vector3& a0 = box.axis[0];
    const Vector3& a1 = box.axis[1];
    const Vector3& a2 = box.axis[2];
    if (!(std::fabs(a1.y) >= 0.5f) || !(top > bottom)) return;  // a box on its side: the exact test
    const float far = std::max(std::max(std::max(std::fabs(top), std::fabs(bottom)), std::max(box.half.x, box.half.z)),
                               std::max(std::max(std::fabs(box.center.x), std::fabs(box.center.z)),
                                        std::max(std::fabs(box.center.y), box.half.y)));
    scale_ = std::max(1.0, double(far));
    // Margins below are taken at this scale or more (surelyEnters widens it by the point's own).
    const double margin = probeMargin(scale_);
    if (!(box.half.y >= margin)) return;
    // The box lies between the ends: every segment starts above it and reaches below its top.
    const double reachY = std::fabs(double(a0.y)) * box.half.x + std::fabs(double(a1.y)) * box.half.y +
                          std::fabs(double(a2.y)) * box.half.z;
    if (!(box.center.y + reachY < double(top) - margin) || !(box.center.y - reachY > double(bottom) + margin)) return;
    cx_ = box.center.x;
    cz_ = box.center.z;
    // At (ox, oz) from the centre the line meets the middle plane where the local y is 0.
    const double k = 1.0 / a1.y;
    ux_ = a0.x - a0.y * a1.x * k;
    uz_ = a0.z - a0.y * a1.z * k;
    wx_ = a2.x - a2.y * a1.x * k;
    wz_ = a2.z - a2.y * a1.z * k;
    halfU_ = box.half.x;
    halfW_ = box.half.z;
    slantU_ = std::fabs(a0.y * k) * box.half.y;
    slantW_ = std::fabs(a2.y * k) * box.half.y;
    usable_ = true;
}

bool VerticalProbe::surelyEnters(float x, float z) const {
    if (!usable_) return false;
    const double margin = probeMargin(std::max(scale_, double(std::max(std::fabs(x), std::fabs(z)))));
    const double ox = double(x) - cx_, oz = double(z) - cz_;
    return std::fabs(ox * ux_ + oz * uz_) <= halfU_ - margin && std::fabs(ox * wx_ + oz * wz_) <= halfW_ - margin;
}

bool VerticalProbe::surelyMisses(float x, float z) const {
    if (!usable_) return false;
    const double margin = probeMargin(std::max(scale_, double(std::max(std::fabs(x), std::fabs(z)))));
    const double ox = double(x) - cx_, oz = double(z) - cz_;
    // Between the box's bottom and top faces the line stays this far out to one side.
    return std::fabs(ox * ux_ + oz * uz_) - slantU_ >= halfU_ + margin ||
           std::fabs(ox * wx_ + oz * wz_) - slantW_ >= halfW_ + margin;
}

VerticalSpans::VerticalSpans(const OrientedBox& box, float top, float bottom) {
    const Vector3& a0 = box.axis[0];
    const Vector3& a1 = box.axis[1];
    const Vector3& a2 = box.axis[2];
    if (!(std::fabs(a1.y) >= 0.5f) || !(top > bottom)) return;  // a box on its side: not here
    const double hx = box.half.x, hy = box.half.y, hz = box.half.z;
    const double cx = box.center.x, cy = box.center.y, cz = box.center.z;
    // The segment test's numbers are the offsets from the centre (at most hx + hz across, where a
    // span lies), the half sides and the ends' heights from the centre.
    const double local = std::max(std::max(std::max(1.0, hx + hz), hy),
                                  std::max(std::fabs(double(top) - cy), std::fabs(double(bottom) - cy)));
    const double far = std::max(std::max(std::fabs(cx), std::fabs(cy)), std::fabs(cz));
    const double margin = 1e-3 + 1e-5 * local + 2e-6 * far;
    if (!(hy >= margin) || !(hx >= margin) || !(hz >= margin)) return;
    // The box lies between the ends: every segment starts above it and reaches below it.
    const double reachY = std::fabs(double(a0.y)) * hx + std::fabs(double(a1.y)) * hy + std::fabs(double(a2.y)) * hz;
    if (!(cy + reachY < double(top) - margin) || !(cy - reachY > double(bottom) + margin)) return;
    cx_ = cx;
    cz_ = cz;
    // At (ox, oz) from the centre the line meets the middle plane where the local y is 0.
    const double k = 1.0 / double(a1.y);
    ux_ = double(a0.x) - double(a0.y) * double(a1.x) * k;
    uz_ = double(a0.z) - double(a0.y) * double(a1.z) * k;
    wx_ = double(a2.x) - double(a2.y) * double(a1.x) * k;
    wz_ = double(a2.z) - double(a2.y) * double(a1.z) * k;
    invUx_ = ux_ != 0 ? 1.0 / ux_ : 0.0;
    invWx_ = wx_ != 0 ? 1.0 / wx_ : 0.0;
    nearU_ = ux_ > 0 ? -(hx - margin) : hx - margin;
    nearW_ = wx_ > 0 ? -(hz - margin) : hz - margin;
    usable_ = true;
}

}  // namespace platform
