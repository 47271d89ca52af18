/*
 * Pins down the conventions other code relies on: the cut-off for normalising, clamped
 * interpolation, the signs and order-free range of Euler angles, and seeded random sequences.
 * Rotations are checked by the direction they give to a vector or by comparing quaternions, since
 * one rotation can have several sets of angles.
 */
#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include "platform/core/Random.h"

using namespace platform;

namespace {
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// The cut-off lies between the two lengths tried: 1e-5 gives the zero vector, 2e-5 still gives a
// unit vector.
TEST(Vector, NormalisesTinyVectorsToZero) {
    EXPECT_EQ(Vector3(1e-5f, 0, 0).normalized(), Vector3());
    EXPECT_EQ(Vector2(0, 1e-5f).normalized(), Vector2());
    expectNear(Vector3(2e-5f, 0, 0).normalized(), {1, 0, 0});
    EXPECT_NEAR(Vector3(3, 4, 12).normalized().magnitude(), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Vector3::distance({1, 2, 3}, {4, 6, 3}), 5.0f);
    EXPECT_FLOAT_EQ(Vector3(1, 2, 2).sqrMagnitude(), 9.0f);
}

TEST(Lerp, ClampsTheParameter) {
    struct Case {
        float t, expected;
    } cases[] = {{-1, 10}, {0, 10}, {0.25f, 12.5f}, {1, 20}, {3, 20}};
    for (auto c : cases) EXPECT_FLOAT_EQ(Lerp(10.0f, 20.0f, c.t), c.expected) << c.t;
    // The parameter 2 counts as 1, so the result is the end point and not (20, -20, 8).
    expectNear(Lerp(Vector3(0, 0, 0), Vector3(10, -10, 4), 2.0f), {10, -10, 4});
    EXPECT_EQ(clamp(5, 0, 3), 3);
    EXPECT_FLOAT_EQ(clamp(-0.5f, 0.0f, 1.0f), 0.0f);
}

TEST(Euler, PositiveYawTurnsForwardTowardsPlusX) {
    expectNear(Quaternion::euler({0, 90, 0}) * Vector3::forward(), {1, 0, 0});
    expectNear(Quaternion::euler({90, 0, 0}) * Vector3::forward(), {0, -1, 0});  // pitch down
    expectNear(Quaternion::euler({0, 0, 90}) * Vector3::right(), {0, 1, 0});
}

TEST(Euler, AnglesSurviveARoundTripThroughQuaternions) {
    Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 260, 0}, {350, 90, 5}, {45, 300, 200}, {80, 10, 0}};
    for (const auto& e : cases) {
        Quaternion q = Quaternion::euler(e);
        Vector3 back = q.eulerAngles();
        // Compare as rotations: the same angles may come back in another form.
        Quaternion q2 = Quaternion::euler(back);
        // q and -q are the same rotation, so a dot product of -1 is as good as 1.
        EXPECT_NEAR(std::fabs(Quaternion::dot(q, q2)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    expectNear(Quaternion::euler({0, 260, 0}).eulerAngles(), {0, 260, 0}, 1e-3f);
}

TEST(Quaternion, LookRotationAndSlerp) {
    expectNear(Quaternion::lookRotation({1, 0, 0}) * Vector3::forward(), {1, 0, 0});
    expectNear(Quaternion::lookRotation({0, 0, -1}) * Vector3::forward(), {0, 0, -1});
    // Half of a 90 degree yaw is a 45 degree yaw.
    Quaternion half = Quaternion::slerp(Quaternion::identity(), Quaternion::euler({0, 90, 0}), 0.5f);
    expectNear(half.eulerAngles(), {0, 45, 0}, 1e-3f);
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float va = a.value();
        EXPECT_EQ(va, b.value());
        differs |= va != c.value();
        EXPECT_GE(va, 0.0f);
        EXPECT_LE(va, 1.0f);
        int r = a.range(-3, 4);
        // The result is dropped, but the draw keeps b in step with a for the next round's
        // comparison.
        b.range(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
    }
    EXPECT_TRUE(differs);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
    // Every value of a small range shows up.
    int seen[3] = {};
    for (int i = 0; i < 300; ++i) seen[a.range(0, 3)]++;
    // 300 draws over three values average 100 each; the fixed seed makes the counts repeat from
    // run to run.
    for (int s : seen) EXPECT_GT(s, 50);
}
