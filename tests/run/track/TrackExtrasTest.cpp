// Prepared checkpoints stored in a track piece's glTF extras and read back by the run.
#include <gtest/gtest.h>

#include <filesystem>

#include "TrackFixture.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/Model.h"
#include "platform/assets/NodeExtras.h"

namespace {

using platform::ExtrasValue;
using platform::Node;
using platform::NodeExtras;
using platform::Vector3;
using run::PatchCheckpoints;

std::filesystem::path tempFile(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / "runaway_track_tests";
    // Creating a directory that already exists is not an error, so each test can call this without
    // any setup.
    std::filesystem::create_directories(dir);
    return dir / name;
}

TEST(TrackExtras, PreparedPointsSurviveAGltfRoundTrip) {
    // The length 3020 and the offset z = 4 differ from the usual 3000 and 0, so default values
    // cannot pass for stored ones. The points are 60.4 apart, and the lead-in point lies at x =
    // -60.4.
    const auto points = track_test::straightPoints(3020.0f, 4.0f);
    const auto file = tempFile("extras_round_trip.gltf");
    {
        // The author's nodes are gone before the file is loaded, so what is read below must come
        // from the file.
        platform::Engine author;
        Node* patch = author.createNode("PatchA");
        Node* cps = patch->createChild("CheckPoints");
        ExtrasValue data = ExtrasValue::object();
        // The key comes from the class that reads it, so writer and reader cannot drift apart.
        data.set(std::string(PatchCheckpoints::kPointsKey), ExtrasValue::vector3List(points));
        data.set(std::string(PatchCheckpoints::kLengthKey), 3020.0f);
        cps->addComponent<NodeExtras>(data);
        platform::GltfWriter writer;
        writer.addSubtree(*patch);
        ASSERT_TRUE(writer.save(file));
    }
    platform::Engine engine;
    auto model = platform::Model::load(file);
    ASSERT_TRUE(model);
    Node* patch = model->instantiate(engine);
    ASSERT_TRUE(patch);
    Node* group = patch->find("CheckPoints");
    ASSERT_TRUE(group);
    PatchCheckpoints::View view;
    // The group carries only extras at this point. The call parses them and keeps the result on
    // the node.
    ASSERT_TRUE(PatchCheckpoints::find(group, view));
    ASSERT_EQ(view.points.size(), 53u);
    EXPECT_FLOAT_EQ(view.length, 3020.0f);
    // The comparison is exact: writing the numbers to the file and parsing them again must not
    // change a single coordinate.
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(view.points[i], points[i]) << i;
    // Parsed once: the data now sits on the node as a component.
    EXPECT_NE(group->getComponent<PatchCheckpoints>(), nullptr);
}

TEST(TrackExtras, MalformedOrIncompleteExtrasAreReportedOrMended) {
    platform::Engine engine;
    platform::CaptureLogSink log;
    platform::Log::setConsoleEnabled(false);
    struct Case {
        const char* what;
        ExtrasValue points;
        ExtrasValue length;
        bool usable;
        const char* message;
    } cases[] = {
        {"points not a list", ExtrasValue("53 points"), ExtrasValue(3000.0f), false, "not a list of [x, y, z]"},
        {"a point with two numbers", ExtrasValue::array({ExtrasValue::array({1.0, 2.0})}), ExtrasValue(3000.0f), false,
         "not a list of [x, y, z]"},
        {"negative length", ExtrasValue::vector3List(track_test::straightPoints(3000)), ExtrasValue(-1.0f), false,
         "unusable"},
        {"length missing", ExtrasValue::vector3List(track_test::straightPoints(3000)), ExtrasValue(), true,
         "measured 3000"},
    };
    for (const Case& c : cases) {
        // The log is emptied so that a message from one case cannot satisfy the next.
        log.clear();
        Node* group = engine.createNode("Patch")->createChild("CheckPoints");
        ExtrasValue data = ExtrasValue::object();
        data.set(std::string(PatchCheckpoints::kPointsKey), c.points);
        // A null length stands for a missing key, so nothing is stored for it. That case is mended
        // by measuring the curve through the points, which gives 3000, while a stored length of -1
        // is refused.
        if (!c.length.isNull()) data.set(std::string(PatchCheckpoints::kLengthKey), c.length);
        group->addComponent<NodeExtras>(data);
        PatchCheckpoints::View view;
        EXPECT_EQ(PatchCheckpoints::find(group, view), c.usable) << c.what;
        EXPECT_TRUE(log.contains(c.message)) << c.what;
        // After a refusal the view is not looked at, since only a successful call promises its
        // contents.
        if (c.usable) {
            EXPECT_NEAR(view.length, 3000.0f, 0.01f);
        }
    }
    // A group with no data at all.
    PatchCheckpoints::View view;
    // With neither a component nor extras the search fails and says so in the log.
    EXPECT_FALSE(PatchCheckpoints::find(engine.createNode("Bare"), view));
    EXPECT_TRUE(log.contains("carries no prepared checkpoint data"));
}

}  // namespace
