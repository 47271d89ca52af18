// The spline, its length and the run's heading convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TrackFixture.h"

namespace {

using platform::Vector3;
using run::catmullRomLength;
using run::catmullRomPoint;
using run::foldedHeading;
using track_test::straightPoints;

TEST(CatmullRom, StraightEvenPointsMapParameterToDistance) {
    const auto pts = straightPoints(3000.0f);
    struct Case {
        float t;
        float x;
    } cases[] = {
        {0.0f, 0.0f},    {0.25f, 750.0f}, {0.5f, 1500.0f},
        {1.0f, 3000.0f}, {-0.5f, 0.0f},    // below 0: the first checkpoint
        {1.1f, 3300.0f},                   // beyond 1: the last section continued
        {2.0f, 6000.0f}, {2.7f, 6000.0f},  // above 2: held at 2
    };
    for (const Case& c : cases) {
        const Vector3 p = catmullRomPoint(pts, c.t);
        EXPECT_NEAR(p.x, c.x, 0.05f) << "t = " << c.t;
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    EXPECT_NEAR(catmullRomLength(pts), 3000.0f, 0.05f);
}

TEST(CatmullRom, PassesThroughInnerEndsAndNeedsFourPoints) {
    const std::vector<Vector3> pts = {{-5, 0, 3}, {0, 0, 0}, {10, 0, 7}, {20, 0, -4}, {30, 0, 1}};
    EXPECT_EQ(catmullRomPoint(pts, 0.0f), pts[1]);
    const Vector3 end = catmullRomPoint(pts, 1.0f);
    EXPECT_NEAR(end.x, pts[3].x, 1e-4f);
    EXPECT_NEAR(end.z, pts[3].z, 1e-4f);
    // Too few points to shape a section: a defined answer rather than a read past the end.
    const std::vector<Vector3> three = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(catmullRomPoint(three, 0.5f), Vector3());
    EXPECT_EQ(catmullRomPoint({}, 0.5f), Vector3());
}

TEST(CatmullRom, CurveWithSectionsWorkedOutOnceGivesTheSameBits) {
    // The bot's forecast samples the curve through CatmullRomCurve and must land where the
    // runner does to the bit; a bent, uneven path and every kind of parameter.
    std::vector<Vector3> pts;
    for (int i = 0; i < 53; ++i) {
        const float k = static_cast<float>(i);
        pts.push_back({k * 57.3f + std::sin(k) * 9.1f, std::cos(k * 0.7f) * 3.3f, k * k * 0.37f - k * 11.9f});
    }
    run::CatmullRomCurve curve;
    curve.assign(pts);
    for (int i = -200; i <= 2300; ++i) {
        for (const float t : {static_cast<float>(i) / 1000.0f, static_cast<float>(i) * 0.001f + 0.001f,
                              static_cast<float>(i) / 50.0f / 20.0f - 0.001f}) {
            const Vector3 a = curve.point(t), b = catmullRomPoint(pts, t);
            ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << "t = " << t;
        }
    }
    run::CatmullRomCurve few;
    few.assign(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(few.point(0.5f), Vector3());
}

TEST(Heading, UsesTheRunsDegreeFactorAndFoldsIntoHalfOpenRange) {
    struct Case {
        Vector3 dir;
        float degrees;
    } cases[] = {
        {{1, 0, 0}, 0.0f},       {{0, 0, 1}, 90.0066f}, {{0, 0, -1}, -90.0066f},
        {{-1, 0, 0}, -179.987f}, {{1, 0, 1}, 45.0033f}, {{1, 5, 0}, 0.0f},  // height is ignored
    };
    for (const Case& c : cases) EXPECT_NEAR(foldedHeading(c.dir), c.degrees, 0.001f) << c.dir.x << "," << c.dir.z;
}

}  // namespace
