#include "platform/physics/OrientedBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace platform;

namespace {

// Size is the full edge length, so {2, 2, 2} at the origin spans -1 to 1 on each axis; angles are
// in degrees.
OrientedBox box(Vector3 pos, Vector3 euler, Vector3 size) {
    return OrientedBox::fromTransform(pos, Quaternion::euler(euler), Vector3::one(), {}, size);
}

struct OverlapCase {
    const char* name;
    OrientedBox a, b;
    bool overlap;
};

TEST(OrientedBoxTest, SeparatingAxesDecideOverlap) {
    const OverlapCase cases[] = {
        {"apart on x", box({0, 0, 0}, {}, {2, 2, 2}), box({3, 0, 0}, {}, {2, 2, 2}), false},
        {"overlapping", box({0, 0, 0}, {}, {2, 2, 2}), box({1.5f, 0.5f, 0}, {}, {2, 2, 2}), true},
        {"faces touching", box({0, 0, 0}, {}, {2, 2, 2}), box({2, 0, 0}, {}, {2, 2, 2}), true},
        {"one inside the other", box({0, 0, 0}, {}, {10, 10, 10}), box({1, 1, 1}, {}, {1, 1, 1}), true},
        // Bounds overlap, the boxes do not: a diamond's corner region next to a cube's corner.
        {"rotated, only bounds meet", box({0, 0, 0}, {0, 0, 45}, {2, 2, 2}), box({1.9f, 1.9f, 0}, {}, {1, 1, 1}),
         false},
        {"rotated corner pokes in", box({0, 0, 0}, {0, 0, 45}, {2, 2, 2}), box({1.8f, 0, 0}, {}, {1, 1, 1}), true},
        // Only an edge-edge axis separates these two (both turned 45° about different axes).
        {"edge against edge, apart", box({0, 0, 0}, {0, 45, 0}, {2, 2, 2}),
         box({1.2f, 1.6f, 2.2f}, {45, 0, 0}, {2, 2, 2}), false},
        {"edge against edge, crossing", box({0, 0, 0}, {0, 45, 0}, {2, 2, 2}),
         box({1.1f, 1.5f, 2.1f}, {45, 0, 0}, {2, 2, 2}), true},
        {"flat plate under a cube", box({0, 0, 0}, {}, {10, 0, 10}), box({0, 0.4f, 0}, {}, {1, 1, 1}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boxesOverlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on which box is passed first.
        EXPECT_EQ(boxesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
        if (c.overlap) {
            Vector3 p = overlapPoint(c.a, c.b);
            // Inside both boxes up to a rounding margin.
            auto grown = [](OrientedBox b) {
                // Works on a by-value copy, so the const table row keeps its size.
                b.half += Vector3{1e-3f, 1e-3f, 1e-3f};
                return b;
            };
            EXPECT_TRUE(grown(c.a).contains(p) && grown(c.b).contains(p)) << c.name;
        }
    }
}

TEST(OrientedBoxTest, EdgeEdgeCaseIsSeparatedOnlyByCrossAxis) {
    // Guards the table above: the "apart" case must not already be settled by a face axis,
    // otherwise it would not exercise the cross-product axes at all.
    OrientedBox a = box({0, 0, 0}, {0, 45, 0}, {2, 2, 2});
    // Same numbers as the "edge against edge, apart" row; change both together or this guard
    // proves nothing about the table.
    OrientedBox b = box({1.2f, 1.6f, 2.2f}, {45, 0, 0}, {2, 2, 2});
    auto separatedOn = [&](const Vector3& axis) {
        auto radius = [&](const OrientedBox& o) {
            float r = 0;
            // Sums how far each half edge reaches along the axis, giving half the length of the
            // box's projection.
            for (int i = 0; i < 3; ++i) r += o.half[i] * std::fabs(Vector3::dot(o.axis[i], axis));
            return r;
        };
        // Separated when the projected centre distance exceeds both radii together. Along world y,
        // the distance is 1.6 but the radii are 1 and about 1.414, so that axis leaves the boxes
        // overlapping.
        return std::fabs(Vector3::dot(b.center - a.center, axis)) > radius(a) + radius(b);
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(separatedOn(a.axis[i]));
        EXPECT_FALSE(separatedOn(b.axis[i]));
    }
}

TEST(OrientedBoxTest, BoundsAndScaleFollowTheTransform) {
    OrientedBox b =
        OrientedBox::fromTransform({10, 0, 0}, Quaternion::euler({0, 90, 0}), {2, 1, -3}, {1, 0, 0}, {1, 2, 2});
    // Centre offset is scaled, then turned: local +x (×2) becomes world −z.
    EXPECT_NEAR(b.center.x, 10, 1e-5);
    EXPECT_NEAR(b.center.z, -2, 1e-5);
    // Half of size times absolute scale: 1·2/2, 2·1/2 and 2·3/2 give 1, 1 and 3.
    EXPECT_FLOAT_EQ(b.half.x, 1);
    EXPECT_FLOAT_EQ(b.half.y, 1);
    EXPECT_FLOAT_EQ(b.half.z, 3);  // negative scale mirrors, the box keeps its size
    Aabb bb = b.bounds();
    // The quarter turn lays the local z half of 3 along world x, hence 10 ± 3, and the local x
    // half of 1 along world z, hence -2 ± 1.
    EXPECT_NEAR(bb.min.x, 7, 1e-5);
    EXPECT_NEAR(bb.max.x, 13, 1e-5);
    EXPECT_NEAR(bb.min.z, -3, 1e-5);
    EXPECT_NEAR(bb.max.z, -1, 1e-5);
}

struct SegmentCase {
    const char* name;
    Vector3 start, end;
    bool hit;
    // Fraction of the way from start to end: falling from y = 5 to -5 meets the top at y = 1 after
    // 4 of 10 units, so 0.4. Rows without a hit leave it and the normal unchecked.
    float t;
    Vector3 normal;
};

TEST(OrientedBoxTest, SegmentEntersThroughTheFirstFace) {
    OrientedBox unit = box({0, 0, 0}, {}, {2, 2, 2});
    const SegmentCase cases[] = {
        {"down onto the top", {0, 5, 0}, {0, -5, 0}, true, 0.4f, {0, 1, 0}},
        {"along +x", {-3, 0.5f, 0}, {3, 0.5f, 0}, true, 1.0f / 3, {-1, 0, 0}},
        {"along -z", {0, 0, 4}, {0, 0, -4}, true, 0.375f, {0, 0, 1}},
        {"starts on the surface", {0, 1, 0}, {0, -5, 0}, true, 0, {0, 1, 0}},
        {"ends exactly on the surface", {0, 3, 0}, {0, 1, 0}, true, 1, {0, 1, 0}},
        {"stops short", {0, 5, 0}, {0, 2, 0}, false, 0, {}},
        {"passes beside", {2, 5, 0}, {2, -5, 0}, false, 0, {}},
        {"points away", {0, 5, 0}, {0, 9, 0}, false, 0, {}},
        {"starts inside", {0, 0, 0}, {0, -5, 0}, false, 0, {}},
        {"parallel to a face, outside", {-5, 1.5f, 0}, {5, 1.5f, 0}, false, 0, {}},
    };
    for (const auto& c : cases) {
        // Starts outside the 0 to 1 range, so a reported hit that never set it fails the
        // comparison.
        float t = -1;
        Vector3 n;
        // Takes the displacement, not the end point.
        bool hit = segmentEntersBox(unit, c.start, c.end - c.start, t, n);
        EXPECT_EQ(hit, c.hit) << c.name;
        if (hit && c.hit) {
            EXPECT_NEAR(t, c.t, 1e-5) << c.name;
            EXPECT_NEAR((n - c.normal).magnitude(), 0, 1e-5) << c.name;
        }
    }
}

// The shortcuts may only say "enters" or "misses" where the exact test does: boxes far from the
// origin, turned and tilted, and points deep inside, a hair from their sides (where they must hold
// back) and far outside.
TEST(OrientedBoxTest, VerticalShortcutNeverDisagreesWithTheExactTest) {
    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    int deep = 0, deepSure = 0, far = 0, farSure = 0;
    for (int i = 0; i < 20000; ++i) {
        const float tilt = i % 4 == 0 ? 80.0f : 15.0f;
        const float reach = i % 5 == 0 ? 80000.0f : 6000.0f;
        const OrientedBox b = box({uniform(-reach, reach), uniform(-20, 20), uniform(-reach, reach)},
                                  {uniform(-tilt, tilt), uniform(-180, 180), uniform(-tilt, tilt)},
                                  {uniform(0.05f, 300), uniform(0.05f, 30), uniform(0.05f, 60)});
        // A point of the box's middle plane, in its own frame: inside, on a side, or just past it.
        const float edge[] = {0.0f, 0.5f, 1.0f - 1e-6f, 1.0f, 1.0f + 1e-6f, 1.2f, 2.0f, 4.0f};
        const float fu = edge[random() % 8] * (random() % 2 ? 1.0f : -1.0f);
        const float fw = i % 3 ? uniform(-1, 1) : edge[random() % 8];
        const Vector3 q = b.center + b.axis[0] * (fu * b.half.x) + b.axis[2] * (fw * b.half.z);
        const Vector3 p(q.x, 0.0f, q.z);
        const Vector3 from = p + Vector3(0, 100, 0), to = p + Vector3(0, -100, 0);
        float t;
        Vector3 n;
        const bool exact = segmentEntersBox(b, from, to - from, t, n);
        const VerticalProbe probe(b, from.y, to.y);
        const bool sure = probe.surelyEnters(from.x, from.z), missed = probe.surelyMisses(from.x, from.z);
        if (sure) {
            ASSERT_TRUE(exact) << "box " << i << " at " << from.x << ", " << from.z;
        }
        if (missed) {
            ASSERT_FALSE(exact) << "box " << i << " at " << from.x << ", " << from.z;
        }
        ASSERT_FALSE(sure && missed);
        if (tilt < 20 && std::fabs(fu) >= 2.0f && b.half.x >= 5 && b.half.y >= 1 && b.half.z >= 5) {
            ++far;
            farSure += missed;
        }
        // Well inside a box that is not tilted far, it does take the shortcut.
        if (tilt < 20 && std::fabs(fu) <= 0.5f && std::fabs(fw) <= 0.5f && b.half.x >= 5 && b.half.y >= 1 &&
            b.half.z >= 5) {
            ++deep;
            deepSure += sure;
        }
    }
    EXPECT_GT(deep, 1000);
    EXPECT_EQ(deepSure, deep);
    EXPECT_GT(far, 1000);
    EXPECT_GT(farSure, far * 9 / 10);
}

}  // namespace

namespace {

TEST(OrientedBoxTest, VerticalSpansEnterWhateverTheRounding) {
    std::mt19937 random(23);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    int spans = 0, deep = 0, deepSure = 0;
    for (int i = 0; i < 40000; ++i) {
        const float reach = i % 5 == 0 ? 80000.0f : (i % 5 == 1 ? 2e6f : 6000.0f), tilt = i % 4 == 0 ? 80.0f : 15.0f;
        // Some lie square to the axes: their bounds are their own sides, rounded at their distance.
        const bool square = i % 7 == 0;
        const Vector3 turn = square ? Vector3(0, 90.0f * static_cast<float>(random() % 4), 0)
                                    : Vector3(uniform(-tilt, tilt), uniform(-180, 180), uniform(-tilt, tilt));
        const OrientedBox b = box({uniform(-reach, reach), uniform(-20, 20), uniform(-reach, reach)}, turn,
                                  {uniform(0.05f, 300), uniform(0.05f, 30), uniform(0.05f, 60)});
        const float top = i % 3 == 0 ? 100.0f : uniform(30, 3000), bottom = i % 3 == 0 ? -100.0f : -uniform(30, 3000);
        const VerticalSpans spansOf(b, top, bottom);
        // A line across the box or beside it, a stretch over its middle or off to one side.
        const float z = b.center.z + uniform(-1.2f, 1.2f) * (b.half.x + b.half.z);
        const float from = b.center.x + uniform(-1.5f, 1.0f) * (b.half.x + b.half.z);
        const float to = from + uniform(0, 2.5f) * (b.half.x + b.half.z);
        const Aabb bounds = b.bounds();
        double lo, hi;
        if (spansOf.span(z, from, to, lo, hi)) {
            ASSERT_LE(lo, hi);
            ASSERT_GE(lo, from);
            ASSERT_LE(hi, to);
            ++spans;
            // Its ends to the float and a few points between: the segment enters, inside the bounds.
            std::vector<float> xs{static_cast<float>(lo), static_cast<float>(hi)};
            for (int k = 0; k < 4; ++k) xs.push_back(static_cast<float>(lo + (hi - lo) * uniform(0, 1)));
            for (float x : xs)
                for (float x1 : {std::nextafter(x, -INFINITY), x, std::nextafter(x, INFINITY)}) {
                    if (!(x1 >= lo && x1 <= hi)) continue;
                    float t;
                    Vector3 n;
                    const Vector3 start(x1, top, z);
                    ASSERT_TRUE(segmentEntersBox(b, start, Vector3(x1, bottom, z) - start, t, n))
                        << "box " << i << " at " << x1 << ", " << z;
                    ASSERT_TRUE(x1 >= bounds.min.x && x1 <= bounds.max.x && z >= bounds.min.z && z <= bounds.max.z &&
                                top >= bounds.min.y && bottom <= bounds.max.y)
                        << "box " << i << " at " << x1 << ", " << z;
                }
        }
        // Along the middle of a box that is not tilted far (nor millions out), it is sure.
        if ((tilt < 20 || square) && reach < 1e5f && b.half.x >= 5 && b.half.y >= 1 && b.half.z >= 5 && i % 3 == 0) {
            ++deep;
            double l, h;
            deepSure += spansOf.span(b.center.z, b.center.x - 0.1f, b.center.x + 0.1f, l, h);
        }
    }
    EXPECT_GT(spans, 8000);
    EXPECT_GT(deep, 1000);
    EXPECT_EQ(deepSure, deep);
    // Nothing is sure along a line that is not a number, or of a box it cannot tell about.
    double lo, hi;
    const OrientedBox slab = box({0, -3, 0}, {}, {40, 6, 40});
    EXPECT_TRUE(VerticalSpans(slab, 100, -100).span(0, -10, 10, lo, hi));
    EXPECT_FALSE(VerticalSpans(slab, 100, -100).span(NAN, -10, 10, lo, hi));
    EXPECT_FALSE(VerticalSpans(slab, 100, -100).span(0, -10, INFINITY, lo, hi));
    EXPECT_FALSE(VerticalSpans(slab, -1, -100).span(0, -10, 10, lo, hi));  // starts inside it
    EXPECT_FALSE(VerticalSpans(box({0, 0, 0}, {0, 0, 90}, {40, 6, 40}), 100, -100).span(0, -10, 10, lo, hi));
    EXPECT_FALSE(VerticalSpans().span(0, -10, 10, lo, hi));
}

}  // namespace
