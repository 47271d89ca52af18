// Missions from a real run: the HUD's tracker takes the run's jumps into the first mission, which
// shows the toast and gives its slot to the next at once, and is written and paid when the run
// ends (a running run saves nothing); in classic mode the same run changes nothing of the missions
// or the balance, even once the mode goes off during it.
#include <algorithm>
#include <array>

#include "GameSceneFixture.h"
#include "frontend/FrontUi.h"
#include "frontend/MissionScripts.h"
#include "session/Classic.h"
#include "session/StatusKeys.h"

namespace gametest {
namespace {

using platform::Key;
using platform::Store;

class MissionsSceneTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        startOn("Patch_Straight");
        firstFrame();
        clearTrack();
        // The fixture switches the scene's HUD off; the tracker runs on a node of its own.
        platform::Node* node = engine.createNode("Tracker");
        tracker = node->addComponent<frontend::MissionTracker>();
        tracker->toast = engine.createNode("Toast");
        tracker->toast->setParent(node);
        launch();
        fullSpeed();
    }
    void TearDown() override {
        Store::setInt(session::key::ClassicMode, 0);
        GameSceneFixture::TearDown();
    }
    void jump(int times) {
        for (int i = 0; i < times; ++i) {
            press(Key::Up);
            ASSERT_TRUE(runUntil([&] { return runner->isInAir(); }, 2));
            ASSERT_TRUE(runUntil([&] { return !runner->isInAir(); }, 3));
        }
    }
    frontend::MissionTracker* tracker = nullptr;
};

TEST_F(MissionsSceneTest, JumpsCompleteTheFirstMissionWhichIsStoredAndPaidWhenTheRunEnds) {
    const std::array<frontend::Mission, frontend::Missions::kSlots> before = frontend::Missions::active();
    ASSERT_EQ(before[0].kind, frontend::MissionKind::Jumps);
    const int balance = Store::getInt(session::key::DiamondCount, 0);

    ASSERT_NO_FATAL_FAILURE(jump(before[0].target - 1));
    runFor(0.2);
    EXPECT_FALSE(frontend::ui::visible(tracker->toast)) << "not yet";
    ASSERT_NO_FATAL_FAILURE(jump(1));
    runFor(0.2);
    ASSERT_FALSE(over());
    ASSERT_NE(tracker->missions().current(), nullptr);
    EXPECT_NE((*tracker->missions().current())[0].kind, frontend::MissionKind::Jumps)
        << "the slot went to the next mission";
    EXPECT_TRUE(frontend::ui::visible(tracker->toast));
    EXPECT_EQ(Store::getInt(session::key::DiamondCount, 0), balance) << "paid when the run ends";
    EXPECT_EQ(frontend::Missions::active()[0].kind, frontend::MissionKind::Jumps) << "stored when it ends";
    ASSERT_NO_FATAL_FAILURE(jump(2));
    ASSERT_TRUE(runUntil([&] { return !frontend::ui::visible(tracker->toast); }, 5)) << "gone after its time";

    // The run ends on a car in the runner's lane.
    ASSERT_NE(place("PoliceCar", 250, 0), nullptr);
    ASSERT_TRUE(runUntil([&] { return session::reviveStatus() != session::ReviveStatus::None; }, 10));
    frame();
    const std::array<frontend::Mission, frontend::Missions::kSlots> after = frontend::Missions::active();
    EXPECT_NE(after[0].kind, frontend::MissionKind::Jumps);
    // Each mission gone from the list paid its reward once, the jumps among them.
    int paid = 0;
    for (const frontend::Mission& m : before) {
        const bool kept = std::any_of(after.begin(), after.end(), [&](const frontend::Mission& a) {
            return a.kind == m.kind && a.target == m.target;
        });
        if (!kept) paid += m.reward;
    }
    EXPECT_GE(paid, before[0].reward);
    EXPECT_EQ(Store::getInt(session::key::DiamondCount, 0), balance + paid);
    frame(30);
    EXPECT_EQ(Store::getInt(session::key::DiamondCount, 0), balance + paid) << "once";
}

TEST_F(MissionsSceneTest, ARunStartedInClassicModeCountsForNothing) {
    Store::setInt(session::key::ClassicMode, 1);
    const frontend::Mission first = frontend::Missions::active()[0];
    const int balance = Store::getInt(session::key::DiamondCount, 0);
    ASSERT_NO_FATAL_FAILURE(jump(first.target));
    runFor(0.2);
    Store::setInt(session::key::ClassicMode, 0);  // off again during the same run
    ASSERT_NO_FATAL_FAILURE(jump(1));
    runFor(0.2);
    EXPECT_EQ(Store::getInt(session::key::DiamondCount, 0), balance);
    EXPECT_EQ(frontend::Missions::active()[0].kind, first.kind);
    EXPECT_EQ(frontend::Missions::active()[0].progress, first.progress);
    EXPECT_FALSE(frontend::ui::visible(tracker->toast));
}

}  // namespace
}  // namespace gametest
