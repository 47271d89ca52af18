// Preparing a patch's checkpoint data: name order, end control points, arc-length resampling.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackFixture.h"
#include "run/PathLineDrawer.h"

namespace {

using platform::Node;
using platform::Vector3;
using run::PathLineDrawer;

// A winding centre line with unevenly spaced checkpoints: an S-bend from x = 0 to x = 3000.
std::vector<Vector3> sBend(int count) {
    std::vector<Vector3> pts;
    for (int i = 0; i < count; ++i) {
        // The power 1.4 crowds the checkpoints at the start. With 12 of them the first gap in x is
        // about 105 units and the last about 375, so even spacing in the result can only come from
        // resampling.
        const float u = std::pow(static_cast<float>(i) / static_cast<float>(count - 1), 1.4f);
        // The height grows by 7 per checkpoint so that a y value left in the prepared points would
        // show.
        pts.emplace_back(3000.0f * u, 7.0f * static_cast<float>(i), 120.0f * std::sin(2.0f * platform::kPi * u));
    }
    return pts;
}

struct Drawer {
    platform::Engine engine;
    platform::CaptureLogSink log;
    Node* group;
    PathLineDrawer* drawer;
    Drawer() {
        // Messages stay off the console, while the capture sink still collects them for the tests
        // to search.
        platform::Log::setConsoleEnabled(false);
        group = engine.createNode("Patch")->createChild("CheckPoints");
        drawer = group->addComponent<PathLineDrawer>();
    }
    void addCheckpoints(const std::vector<Vector3>& pts, const std::vector<int>& order) {
        // The order lists zero-based indices: index 9 creates "CP_10" at pts[9]. Sibling order can
        // thus differ from the numbering while each name keeps its own position.
        for (int k : order) group->createChild(PathLineDrawer::checkpointName(k + 1))->setPosition(pts[k]);
    }
};

TEST(PathLineDrawer, ResampledPointsAreEvenlySpacedAlongTheCurve) {
    const auto cps = sBend(12);
    PathLineDrawer::Prepared out;
    ASSERT_TRUE(PathLineDrawer::prepare(cps, out));
    // Fifty sections need 51 points, at indices 1 to 51. Index 0 is the lead-in point and index 52
    // the lead-out point.
    ASSERT_EQ(out.points.size(), 53u);
    // The first and last checkpoints are kept; every point lies on the ground plane.
    EXPECT_EQ(out.points[1], Vector3(cps.front().x, 0, cps.front().z));
    EXPECT_EQ(out.points[51], Vector3(cps.back().x, 0, cps.back().z));
    for (const Vector3& p : out.points) EXPECT_EQ(p.y, 0.0f);
    // Lead-in and lead-out points continue the first and last segments in a straight line.
    EXPECT_EQ(out.points[0], out.points[1] + (out.points[1] - out.points[2]));
    EXPECT_EQ(out.points[52], out.points[51] + (out.points[51] - out.points[50]));

    // Equal steps of the parameter cover (nearly) equal lengths: parameter ~ distance / length.
    const float step = out.length / 50.0f;
    for (int i = 2; i <= 50; ++i) {
        const float chord = Vector3::distance(out.points[i], out.points[i - 1]);
        // A chord is a little shorter than the arc it spans, so equal arcs in a bend give slightly
        // unequal chords. One percent allows for that.
        EXPECT_NEAR(chord, step, 0.01f * step) << "section " << i;
    }
    float walked = 0.0f;
    Vector3 prev = run::catmullRomPoint(out.points, 0.0f);
    for (int i = 1; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        // The curve is walked in 1000 short steps, and at every tenth of the parameter the share
        // of the length covered must match it. This is what lets a distance be turned into a
        // parameter by a plain division.
        const Vector3 q = run::catmullRomPoint(out.points, t);
        walked += (q - prev).magnitude();
        prev = q;
        if (i % 100 == 0) {
            EXPECT_NEAR(walked / out.length, t, 0.005f) << "t = " << t;
        }
    }
    EXPECT_NEAR(out.length, run::catmullRomLength(out.points), 1e-3f);
    EXPECT_GT(out.length, 3000.0f);  // the bend is longer than the straight line
}

TEST(PathLineDrawer, SetCPValuesOrdersCheckpointsByNameAndDropsHeight) {
    const auto cps = sBend(14);
    Drawer d;
    // Added out of order: "CP_10" after "CP_09" in name order although added first.
    d.addCheckpoints(cps, {9, 3, 0, 13, 1, 2, 12, 4, 5, 11, 6, 7, 10, 8});
    d.drawer->SetCPValues();
    PathLineDrawer::Prepared expected;
    // The expected data comes from the same checkpoints in their proper order, so a match shows
    // that names and not sibling order decided the sequence.
    ASSERT_TRUE(PathLineDrawer::prepare(cps, expected));
    EXPECT_EQ(d.drawer->Parameterized_CPPositions, expected.points);
    EXPECT_FLOAT_EQ(d.drawer->fPathLength, expected.length);
    // The run reads the drawer's fields directly.
    run::PatchCheckpoints::View view;
    // The group has no PatchCheckpoints component and no extras here, so the view can only come
    // from the drawer.
    ASSERT_TRUE(run::PatchCheckpoints::find(d.group, view));
    EXPECT_EQ(view.points.size(), 53u);
    EXPECT_FLOAT_EQ(view.length, expected.length);
}

TEST(PathLineDrawer, ClosedLoopTakesEndPointsFromTheOtherEnd) {
    std::vector<Vector3> loop;
    for (int i = 0; i <= 8; ++i) {
        // The remainder gives the ninth point the angle 0 again, so it equals the first one
        // exactly. An angle of a full turn would leave a rounding error in the sine, and the ends
        // would no longer compare equal.
        const float a = 2.0f * platform::kPi * static_cast<float>(i % 8) / 8.0f;
        loop.emplace_back(500.0f * std::cos(a), 0.0f, 500.0f * std::sin(a));
    }
    ASSERT_EQ(loop.front(), loop.back());
    PathLineDrawer::Prepared out;
    ASSERT_TRUE(PathLineDrawer::prepare(loop, out));
    EXPECT_EQ(out.points[1], out.points[51]);
    // The point before the seam is the last one ahead of the closing point, and the one after it
    // is the second of the loop. The curve therefore runs through the seam without a kink.
    EXPECT_EQ(out.points[0], out.points[50]);
    EXPECT_EQ(out.points[52], out.points[2]);
    // The curve through eight points only approximates the circle, so the length may differ from
    // the circumference by one percent, about 31 units.
    EXPECT_NEAR(out.length, 2.0f * platform::kPi * 500.0f, 0.01f * 3141.6f);
}

TEST(PathLineDrawer, RefusesTooFewOrCoincidentCheckpointsAndKeepsItsData) {
    struct Case {
        const char* what;
        std::vector<Vector3> cps;
    } cases[] = {
        {"none", {}},
        {"one", {{10, 0, 0}}},
        {"all on one spot", {{5, 1, 5}, {5, 2, 5}, {5, 3, 5}}},
        {"not a number", {{0, 0, 0}, {NAN, 0, 0}, {3000, 0, 0}}},
    };
    // Each case gets its own drawer and log, so neither data nor messages carry over. The
    // checkpoints on one spot differ in height alone, and once height is dropped no path is left
    // between them.
    for (const Case& c : cases) {
        Drawer d;
        for (size_t i = 0; i < c.cps.size(); ++i)
            d.group->createChild(PathLineDrawer::checkpointName(static_cast<int>(i) + 1))->setPosition(c.cps[i]);
        d.drawer->SetCPValues();
        // A refused preparation leaves the initial values in place: 53 default points and a length
        // of 3000.
        EXPECT_EQ(d.drawer->Parameterized_CPPositions, std::vector<Vector3>(53)) << c.what;
        EXPECT_EQ(d.drawer->fPathLength, 3000.0f) << c.what;
        EXPECT_TRUE(d.log.contains("needs two or more checkpoints")) << c.what;
    }
    // Two checkpoints make a straight patch.
    PathLineDrawer::Prepared two;
    ASSERT_TRUE(PathLineDrawer::prepare(std::vector<Vector3>{{0, 0, 0}, {3000, 0, 0}}, two));
    EXPECT_NEAR(two.length, 3000.0f, 0.1f);
    // Index 26 lies 25 sections after the start at index 1, which is half of the 50 sections and
    // so half of 3000.
    EXPECT_NEAR(two.points[26].x, 1500.0f, 1.0f);
}

TEST(PathLineDrawer, CheckpointNamesAndPreviewFollowTheNumbering) {
    EXPECT_EQ(PathLineDrawer::checkpointName(1), "CP_01");
    EXPECT_EQ(PathLineDrawer::checkpointName(9), "CP_09");
    EXPECT_EQ(PathLineDrawer::checkpointName(10), "CP_10");
    // Two digits are a minimum width, so larger numbers are not cut.
    EXPECT_EQ(PathLineDrawer::checkpointName(100), "CP_100");

    Drawer d;
    const std::vector<Vector3> pts = {{0, 1, 0}, {10, 2, 0}, {20, 3, 5}, {30, 4, 5}};
    d.addCheckpoints(pts, {2, 0, 1, 3});
    // Unlike the prepared points, the preview keeps the height.
    EXPECT_EQ(d.drawer->previewPositions(), pts);  // all three coordinates, in number order
    // "CP_04" still exists after this, but the preview looks the names up one by one and stops at
    // the missing "CP_03".
    d.group->find("CP_03")->setName("CP_07");      // a gap ends the preview
    EXPECT_EQ(d.drawer->previewPositions(), (std::vector<Vector3>{pts[0], pts[1]}));
    // With no "CP_01" the search ends at once, even though "CP_02" is still there.
    d.group->find("CP_01")->setName("Start");
    EXPECT_TRUE(d.drawer->previewPositions().empty());
}

TEST(PathLineDrawer, RepeatedNamesResolveToTheFirstChildSoNamed) {
    Drawer d;
    d.group->createChild("CP_01")->setPosition({0, 0, 0});
    d.group->createChild("CP_02")->setPosition({1000, 0, 0});
    d.group->createChild("CP_02")->setPosition({1000, 0, 900});  // a copy-paste slip
    d.group->createChild("CP_03")->setPosition({3000, 0, 0});
    d.drawer->SetCPValues();
    PathLineDrawer::Prepared expected;
    // Both children named "CP_02" keep a place in the sequence, but each place is looked up by
    // name and gets the first child's position. The expected list therefore holds (1000, 0, 0)
    // twice, and the point at z = 900 never appears.
    ASSERT_TRUE(
        PathLineDrawer::prepare(std::vector<Vector3>{{0, 0, 0}, {1000, 0, 0}, {1000, 0, 0}, {3000, 0, 0}}, expected));
    EXPECT_EQ(d.drawer->Parameterized_CPPositions, expected.points);
    EXPECT_TRUE(d.log.contains("two checkpoints named 'CP_02'"));
}

}  // namespace
