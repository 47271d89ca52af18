// The checkpoint path: loading shifted points, advancing the runner and switching patches.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackFixture.h"
#include "run/PathLineDrawer.h"

namespace {

using platform::Vector3;
using track_test::TrackWorld;

TEST(CheckPointsMain, StartupLoadsFirstPatchAtZeroAndNextAtThreeThousand) {
    TrackWorld w;
    w.frame();
    ASSERT_TRUE(w.path->started());
    ASSERT_EQ(w.path->CPPositions.size(), 53u);
    ASSERT_EQ(w.path->NextCPPositions.size(), 53u);
    EXPECT_FLOAT_EQ(w.path->CPPositions[1].x, 0.0f);
    EXPECT_FLOAT_EQ(w.path->CPPositions[51].x, 3000.0f);
    EXPECT_FLOAT_EQ(w.path->NextCPPositions[1].x, 3000.0f);
    EXPECT_EQ(w.path->PatchNumber, 1);
    EXPECT_EQ(w.path->getCurrentAngle(), 90.0f);  // until the first advance
    EXPECT_EQ(w.path->goCPsGroup, w.stream->getCurrentPatch()->find("CheckPoints"));
    EXPECT_EQ(w.path->goNextCPsGroup, w.stream->getNextPatch()->find("CheckPoints"));
}

TEST(CheckPointsMain, DistanceOnAStraightPatchIsWorldXWithHeadingZero) {
    TrackWorld w;
    w.frame();
    struct Case {
        float d, v;
    } cases[] = {{0, 0}, {100, 15}, {1499.5f, 0.5f}, {2980, 19.5f}};
    for (const Case& c : cases) {
        const float next = w.path->SetNextMidPointandRotation(c.d, c.v);
        EXPECT_FLOAT_EQ(next, c.d + c.v);
        EXPECT_NEAR(w.path->getCurrentMidPoint().x, c.d + c.v, 0.01f);
        EXPECT_NEAR(w.path->getCurrentMidPoint().y, 0.0f, 1e-4f);
        EXPECT_NEAR(w.path->getCurrentAngle(), 0.0f, 1e-3f);
        EXPECT_GT(w.path->getCurrentDirection().x, 0.0f);
        EXPECT_EQ(w.stream->getCoveredDistance(), 0.0f);
    }
}

TEST(CheckPointsMain, ReachingTheEndSwitchesPatchAndCarriesTheOvershoot) {
    TrackWorld w;
    w.frame();
    // The next patch is a little longer than the current one.
    auto* nextData = TrackWorld::dataOf(w.stream->getNextPatch());
    nextData->Parameterized_CPPositions = track_test::straightPoints(3010.0f);
    nextData->fPathLength = 3010.0f;
    platform::Node* former = w.stream->getCurrentPatch();
    platform::Node* next = w.stream->getNextPatch();

    const float result = w.path->SetNextMidPointandRotation(2990.0f, 15.0f);
    EXPECT_FLOAT_EQ(result, 20.0f);
    EXPECT_FLOAT_EQ(w.runner->fCurrentDistanceOnPath, 5.0f);
    EXPECT_FLOAT_EQ(w.path->CurrentPercent, 20.0f / 3010.0f);
    EXPECT_FLOAT_EQ(run::CheckPointsMain::fPathLength, 3010.0f);
    EXPECT_EQ(w.path->PatchNumber, 2);
    EXPECT_EQ(w.stream->goPreviousPatch, former);
    EXPECT_EQ(w.stream->getCurrentPatch(), next);
    EXPECT_FLOAT_EQ(w.stream->getCoveredDistance(), 3000.0f);  // the finished patch's length
    EXPECT_FLOAT_EQ(w.path->CPPositions[1].x, 3000.0f);
    EXPECT_FLOAT_EQ(w.path->NextCPPositions[1].x, 6000.0f);
    EXPECT_NEAR(w.path->getCurrentMidPoint().x, 3020.0f, 0.01f);
}

TEST(CheckPointsMain, ParameterOfExactlyOneSwitches) {
    TrackWorld w;
    w.frame();
    const float result = w.path->SetNextMidPointandRotation(2999.0f, 1.0f);
    EXPECT_EQ(w.path->PatchNumber, 2);
    EXPECT_FLOAT_EQ(w.runner->fCurrentDistanceOnPath, 0.0f);
    EXPECT_FLOAT_EQ(result, 1.0f);
}

TEST(CheckPointsMain, RunnerCrossesManyPatchesWithoutJumps) {
    // The runner's world x grows by the step, plus one extra step at each switch, across ten
    // patches of different lengths; covered distance + distance on the patch tracks the curve.
    TrackWorld w(4);
    const float lengths[] = {3000, 2990, 3005, 3000};
    for (int i = 0; i < 4; ++i) {
        auto* data = TrackWorld::dataOf(w.pool->Patchs[i]);
        data->Parameterized_CPPositions = track_test::straightPoints(lengths[i]);
        data->fPathLength = lengths[i];
    }
    w.frame();

    const float v = 15.0f;
    float d = 0.0f;
    float lastX = 0.0f;
    int switches = 0;
    for (int step = 0; step < 2300 && switches < 10; ++step) {
        const int before = w.path->PatchNumber;
        d = w.path->SetNextMidPointandRotation(d, v);
        const float x = w.path->getCurrentMidPoint().x;
        const bool switched = w.path->PatchNumber != before;
        switches += switched;
        // Patch k stands at 3000 k; its curve starts there, so x jumps by the length difference.
        EXPECT_GT(x, lastX);
        EXPECT_LT(x - lastX, 2 * v + 20.0f) << "step " << step;
        lastX = x;
        // Released patches come back, so the stream keeps going with a pool of four.
        w.player->setPosition(Vector3(x, 0, 0));
        w.frame();
    }
    EXPECT_EQ(switches, 10);
    EXPECT_EQ(w.path->PatchNumber, 11);
    EXPECT_FLOAT_EQ(w.path->CPPositions[1].x, 30000.0f);
    EXPECT_NEAR(w.stream->getCurrentPatch()->position().x, 30000.0f, 1e-3f);
}

TEST(CheckPointsMain, PointQueriesSetWaypointAngleOnTheirOwnCurve) {
    TrackWorld w;
    w.frame();
    // The next patch turns: a line 10 degrees to the left of +x.
    std::vector<Vector3> turned;
    const float c = std::cos(10.0f * platform::kDeg2Rad), s = std::sin(10.0f * platform::kDeg2Rad);
    for (const Vector3& p : track_test::straightPoints(3000.0f)) turned.emplace_back(p.x * c, 0.0f, p.x * s);
    auto* data = TrackWorld::dataOf(w.stream->getNextPatch());
    data->Parameterized_CPPositions = turned;
    w.path->SetNextPatchCPs();

    const Vector3 a = w.path->getNextWSPointBasedOnPercent(0.5f);
    EXPECT_NEAR(a.x, 3000.0f + 1500.0f * c, 0.05f);
    EXPECT_NEAR(a.z, 1500.0f * s, 0.05f);
    // 10 degrees read with the run's factor; the tangent of points near x = 4500 in single
    // precision is good to about 0.005 degrees.
    EXPECT_NEAR(w.path->getWaypointAngle(), 10.0f * 57.3f * platform::kDeg2Rad, 0.01f);
    const Vector3 b = w.path->getCurrentWSPointBasedOnPercent(1.05f);
    EXPECT_NEAR(b.x, 3150.0f, 0.05f);
    EXPECT_NEAR(w.path->getWaypointAngle(), 0.0f, 1e-3f);
}

TEST(CheckPointsMain, PatchWithoutUsableDataRunsStraightAndSaysSo) {
    TrackWorld w;
    for (platform::Node* p : w.pool->Patchs) {
        auto* data = TrackWorld::dataOf(p);
        data->Parameterized_CPPositions.resize(3);  // too few to shape a curve
    }
    w.frame();
    EXPECT_TRUE(w.log.contains("unusable checkpoint data"));
    // Each group is reported once, however often it is loaded.
    const size_t errors = w.log.count(platform::LogLevel::Error);
    w.path->SetCurrentPatchCPs();
    EXPECT_EQ(w.log.count(platform::LogLevel::Error), errors);
    const float d = w.path->SetNextMidPointandRotation(100.0f, 10.0f);
    EXPECT_FLOAT_EQ(d, 110.0f);
    EXPECT_NEAR(w.path->getCurrentMidPoint().x, 3000.0f + 110.0f, 0.01f);  // shifted as patch 1
}

TEST(CheckPointsMain, PatchWithoutCheckPointsChildKeepsThePreviousGroup) {
    TrackWorld w;
    w.frame();
    platform::Node* group = w.path->goNextCPsGroup;
    w.stream->getNextPatch()->find("CheckPoints")->setName("Scenery");
    w.path->setChildGroups();
    EXPECT_EQ(w.path->goNextCPsGroup, group);
}

TEST(CheckPointsMain, ZeroLengthDataIsRefusedSoTheRunnerNeverDividesByZero) {
    TrackWorld w;
    for (platform::Node* p : w.pool->Patchs) TrackWorld::dataOf(p)->fPathLength = 0.0f;
    w.frame();
    EXPECT_FLOAT_EQ(run::CheckPointsMain::fPathLength, 3000.0f);
    w.path->SetNextMidPointandRotation(10.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(w.path->CurrentPercent));
    EXPECT_EQ(w.path->PatchNumber, 1);
}

}  // namespace

namespace {

TEST(CheckPointsMain, NeverPreparedPathLineDrawerIsRefused) {
    platform::Engine engine;
    platform::CaptureLogSink log;
    platform::Log::setConsoleEnabled(false);
    platform::Node* group = engine.createNode("Patch")->createChild("CheckPoints");
    group->addComponent<run::PathLineDrawer>();  // 53 zero points until prepared
    run::PatchCheckpoints::View view;
    EXPECT_FALSE(run::PatchCheckpoints::find(group, view));
    EXPECT_TRUE(log.contains("unusable prepared checkpoints"));
}

}  // namespace
