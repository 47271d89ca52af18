// The authoring tool end to end: a raw track piece in, a piece the run can follow out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TrackFixture.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/Model.h"
#include "run/PathLineDrawer.h"

namespace {

namespace fs = std::filesystem;
using platform::Node;
using platform::Vector3;

// The build passes the directory in as a macro, so the test runs the tool built alongside it.
fs::path toolPath() { return fs::path(RUNAWAY_TEST_BINARY_DIR) / "tools" / "prepare_track"; }

TEST(PrepareTrackTool, StoresPreparedCheckpointsThatTheRunReads) {
    if (!fs::exists(toolPath())) GTEST_SKIP() << "prepare_track is not built";
    const fs::path dir = fs::temp_directory_path() / "runaway_prepare_track_test";
    fs::create_directories(dir);
    const fs::path raw = dir / "Bend.gltf", prepared = dir / "Bend.prepared.gltf", svg = dir / "Bend.svg";
    // The directory outlives the test run. Outputs left by an earlier run would satisfy the checks
    // below even if the tool wrote nothing.
    fs::remove(prepared);
    fs::remove(svg);

    // A piece standing away from the origin, with checkpoints written out of order.
    std::vector<Vector3> cps;
    for (int i = 0; i < 11; ++i) cps.emplace_back(300.0f * i, 0.0f, 60.0f * std::sin(0.6f * i));
    {
        // The authoring engine ends with this block, so the file is the only way for data to reach
        // the second engine.
        platform::Engine author;
        Node* piece = author.createNode("Bend");
        // The offset shows which space the tool works in: points prepared in world space would
        // come out 6000 too far along x.
        piece->setLocalPosition({6000, 0, 0});
        Node* group = piece->createChild("CheckPoints");
        // "CP_11" is created first and "CP_01" last, so a tool that took the children as they come
        // would prepare the path backwards.
        for (int i = 10; i >= 0; --i)
            group->createChild(run::PathLineDrawer::checkpointName(i + 1))->setLocalPosition(cps[i]);
        platform::GltfWriter w;
        w.addSubtree(*piece);
        ASSERT_TRUE(w.save(raw));
    }
    // Both output streams go to a file beside the results, which keeps the test log short and the
    // tool's messages at hand after a failure.
    const std::string cmd = toolPath().string() + " " + raw.string() + " --out " + prepared.string() + " --svg " +
                            svg.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(fs::exists(svg));
    std::ifstream svgText(svg);
    const std::string text((std::istreambuf_iterator<char>(svgText)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // The label of the last checkpoint shows that the drawing covers all eleven of them.
    EXPECT_NE(text.find("CP_11"), std::string::npos);

    platform::Engine engine;
    auto model = platform::Model::load(prepared);
    ASSERT_TRUE(model);
    Node* piece = model->instantiate(engine);
    EXPECT_EQ(piece->localPosition(), Vector3(6000, 0, 0));  // the piece's own placement is kept
    run::PatchCheckpoints::View view;
    ASSERT_TRUE(run::PatchCheckpoints::find(piece->find("CheckPoints"), view));
    run::PathLineDrawer::Prepared expected;
    ASSERT_TRUE(run::PathLineDrawer::prepare(cps, expected));  // piece-local, as if at the origin
    ASSERT_EQ(view.points.size(), 53u);
    for (size_t i = 0; i < 53; ++i) {
        // The values have passed through a file and a separate process, so they are compared with
        // a small tolerance.
        EXPECT_NEAR(view.points[i].x, expected.points[i].x, 1e-3f) << i;
        EXPECT_NEAR(view.points[i].z, expected.points[i].z, 1e-3f) << i;
    }
    EXPECT_NEAR(view.length, expected.length, 1e-2f);
}

TEST(PrepareTrackTool, RefusesAPieceWithoutCheckpoints) {
    // Without this check a missing tool would pass the test for the wrong reason, because the
    // shell also reports failure for a command it cannot find.
    if (!fs::exists(toolPath())) GTEST_SKIP() << "prepare_track is not built";
    const fs::path dir = fs::temp_directory_path() / "runaway_prepare_track_test";
    fs::create_directories(dir);
    const fs::path raw = dir / "Flat.gltf", out = dir / "Flat.prepared.gltf";
    // A file from an earlier run would make the last check fail although the tool had refused
    // properly.
    fs::remove(out);
    {
        platform::Engine author;
        Node* piece = author.createNode("Flat");
        piece->createChild("CheckPoints")->createChild("CP_01");  // one checkpoint is no path
        platform::GltfWriter w;
        w.addSubtree(*piece);
        ASSERT_TRUE(w.save(raw));
    }
    const std::string cmd = toolPath().string() + " " + raw.string() + " --out " + out.string() + " > /dev/null 2>&1";
    // The refusal has to show in the exit status, so that a script calling the tool can stop
    // there.
    EXPECT_NE(std::system(cmd.c_str()), 0);
    // A refused piece must leave no output that could be mistaken for a prepared one.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
