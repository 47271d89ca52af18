// Missions: three at a time from a fixed rotation, progress from the run's tally (best of a run
// for "in one run" kinds, added up for the others), paid once at the target and replaced by the
// next with a higher target, and all of it kept in the stored settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/Missions.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "session/RunTally.h"

using frontend::Mission;
using frontend::MissionKind;
using frontend::Missions;
using platform::Store;

namespace {

class MissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        session::startRunTally();
    }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }
    session::RunTally& tally() { return session::runTally(); }
    const Mission* find(MissionKind k) {
        static std::array<Mission, Missions::kSlots> now;
        now = Missions::active();
        auto it = std::find_if(now.begin(), now.end(), [&](const Mission& m) { return m.kind == k; });
        return it == now.end() ? nullptr : &*it;
    }
    platform::Engine engine;  // a fresh in-memory store for each test
};

TEST_F(MissionsTest, AFirstStartDrawsThreeDifferentMissionsAndKeepsThem) {
    const auto first = Missions::active();
    EXPECT_EQ(first[0].kind, MissionKind::Jumps);
    EXPECT_EQ(first[1].kind, MissionKind::DiamondsInRun);
    EXPECT_EQ(first[2].kind, MissionKind::MetresInRun);
    for (const Mission& m : first) {
        EXPECT_GT(m.target, 0);
        EXPECT_GT(m.reward, 0);
        EXPECT_EQ(m.progress, 0);
    }
    const auto again = Missions::active();
    for (int i = 0; i < Missions::kSlots; ++i) EXPECT_EQ(again[i].kind, first[i].kind);
}

TEST_F(MissionsTest, KindsThatAddUpCountOverRunsAndInOneRunKindsKeepTheBestRun) {
    Missions missions;
    tally().jumps = 4;
    tally().diamonds = 12;
    tally().metres = 120;
    missions.update(tally());
    tally().jumps = 6;  // two more in the same run
    missions.update(tally());
    EXPECT_EQ(find(MissionKind::Jumps)->progress, 6);
    EXPECT_EQ(find(MissionKind::DiamondsInRun)->progress, 12);

    session::startRunTally();  // a second run, a poorer one
    tally().jumps = 1;
    tally().diamonds = 5;
    tally().metres = 80;
    missions.update(tally());
    EXPECT_EQ(find(MissionKind::Jumps)->progress, 7);
    EXPECT_EQ(find(MissionKind::DiamondsInRun)->progress, 12) << "the best run, not the last";
    EXPECT_EQ(find(MissionKind::MetresInRun)->progress, 120);
}

TEST_F(MissionsTest, AMissionAtItsTargetPaysOnceAndTheNextOneTakesItsSlot) {
    Store::setInt("DiamondCount", 1000);
    Missions missions;
    const Mission jumps = *find(MissionKind::Jumps);
    tally().jumps = jumps.target + 3;
    Mission done;
    ASSERT_EQ(missions.update(tally(), &done), 1);
    EXPECT_EQ(done.kind, MissionKind::Jumps);
    EXPECT_EQ(Store::getInt("DiamondCount", 0), 1000 + jumps.reward);
    EXPECT_EQ(find(MissionKind::Jumps), nullptr);
    EXPECT_NE(find(MissionKind::SlidesUnderBars), nullptr) << "the next of the rotation";
    EXPECT_EQ(missions.update(tally()), 0) << "nothing paid twice";
    EXPECT_EQ(Store::getInt("DiamondCount", 0), 1000 + jumps.reward);

    // Round the rotation: when jumps come back, their target and reward are higher.
    Mission later{};
    for (int i = 0; i < 40 && later.target == 0; ++i) {
        for (const Mission& m : Missions::active()) {
            if (m.kind == MissionKind::Jumps) later = m;
        }
        if (later.target) break;
        // Finish whatever is first, with a tally that fills every kind.
        session::startRunTally(true);
        tally().jumps = tally().slidesUnderBars = tally().carsDodged = tally().magnets = tally().revives = 1000;
        tally().diamonds = 1000;
        tally().metres = tally().longestClean = 100000;
        missions.update(tally());
    }
    EXPECT_GT(later.target, jumps.target);
    EXPECT_GT(later.reward, jumps.reward);
}

TEST_F(MissionsTest, ADailyRunMissionComesRoundAndOnlyADailyRunCompletesIt) {
    Missions missions;
    auto fillAllBut = [&](bool daily) {
        session::startRunTally(daily);
        tally().jumps = tally().slidesUnderBars = tally().carsDodged = tally().magnets = tally().revives = 1000;
        tally().diamonds = 1000;
        tally().metres = tally().longestClean = 100000;
    };
    for (int i = 0; i < 30 && !find(MissionKind::DailyRun); ++i) {
        fillAllBut(false);
        missions.update(tally());
    }
    ASSERT_NE(find(MissionKind::DailyRun), nullptr) << "drawn in its turn";
    fillAllBut(false);
    missions.update(tally());
    EXPECT_NE(find(MissionKind::DailyRun), nullptr) << "an ordinary run does not complete it";
    session::startRunTally(true);
    tally().metres = 10;
    missions.update(tally());
    EXPECT_EQ(find(MissionKind::DailyRun), nullptr) << "a daily run does";
}

TEST_F(MissionsTest, DamagedStoredMissionsReadAsPlayableOnes) {
    Store::setInt("MissionKind0", 99);
    Store::setInt("MissionTarget0", -5);
    Store::setInt("MissionProgress0", -1);
    const Mission m = Missions::active()[0];
    EXPECT_GE(static_cast<int>(m.kind), 0);
    EXPECT_LT(static_cast<int>(m.kind), frontend::kMissionKinds);
    EXPECT_GE(m.target, 1);
    EXPECT_GE(m.progress, 0);
}

}  // namespace
