// Each kind of mission counted from a real run of the game scene with its own HUD, played with
// keys on a cleared track: the mission's progress moves by what the run did and by nothing
// else, and the kinds about distance and diamonds count what the HUD and the results show the
// player (double diamonds' doubled count included).
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "common/TestDir.h"
#include "frontend/FrontUi.h"
#include "frontend/MissionScripts.h"
#include "frontend/Missions.h"
#include "game/RunRecords.h"
#include "run/PowerupScript.h"
#include "session/StatusKeys.h"

namespace gametest {
namespace {

using frontend::MissionKind;
using platform::Key;
using platform::Store;
using session::ReviveStatus;

constexpr int kFar = 1000000;  // a target no test reaches: the mission stays in its slot

class MissionKindsSceneTest : public GameSceneFixture {
protected:
    MissionKindsSceneTest() { keepHud = true; }
    void SetUp() override {
        GameSceneFixture::SetUp();
        Store::setInt(session::key::DiamondCount, 0);
    }

    // The stored missions: these kinds first, others after them, none near done.
    static void setMissions(std::vector<MissionKind> kinds) {
        for (MissionKind k : {MissionKind::Jumps, MissionKind::Revive, MissionKind::DailyRun})
            if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
        for (int slot = 0; slot < frontend::Missions::kSlots; ++slot) {
            const std::string n = std::to_string(slot);
            Store::setInt("MissionKind" + n, static_cast<int>(kinds[slot]));
            Store::setInt("MissionTarget" + n, kFar);
            Store::setInt("MissionProgress" + n, 0);
            Store::setInt("MissionReward" + n, 50);
        }
    }
    // A new run with these missions (none: as stored), started as the menu's Start button starts
    // one (the last run's score and diamonds cleared), at full speed on a cleared straight.
    void newRun(const std::vector<MissionKind>& kinds) {
        Store::setInt(session::key::levelScore, 0);
        Store::setInt(session::key::levelCurrency, 0);
        Store::setInt(session::key::SaveCount, 0);
        ASSERT_NO_FATAL_FAILURE(loadGameScene());  // the last run's tracker stores its missions as it goes
        if (!kinds.empty()) setMissions(kinds);
        // Pieces without pits, so a long run can go on over a cleared track.
        auto* patches = engine.find("Patches")->getComponent<run::PatchManager>();
        std::erase_if(patches->Patchs, [](const platform::Node* n) {
            const std::string& name = n->name();
            return name != "Patch_Straight" && name != "Patch_CurveLeft" && name != "Patch_CurveRight" &&
                   name != "Patch_SCurve";
        });
        patches->PatchsOccupated.assign(patches->Patchs.size(), false);
        ASSERT_EQ(patches->Patchs.size(), 4u);
        startOn("Patch_Straight");
        ASSERT_NO_FATAL_FAILURE(firstFrame());
        clearTrack();
        ASSERT_NO_FATAL_FAILURE(launch());
        fullSpeed();
    }
    frontend::MissionTracker* tracker() const {
        platform::Node* hud = engine.find("HUD");
        return hud ? hud->getComponent<frontend::MissionTracker>() : nullptr;
    }
    // A slot's progress as the run counts it (the pause menu shows this one).
    int progress(int slot = 0) const {
        const frontend::MissionTracker* t = tracker();
        const auto* held = t ? t->missions().current() : nullptr;
        return held ? (*held)[slot].progress : -1;
    }
    static int storedProgress() { return frontend::Missions::active()[0].progress; }
    int shownNumber(const char* path) const {
        platform::Node* n = engine.find(path);
        const std::string s(n ? frontend::ui::text(n) : "");
        return s.empty() ? -1 : std::stoi(s);
    }
    int hudScore() const { return shownNumber("HUD/PlayMenu/ScoreBox/Score"); }
    int hudDiamonds() const { return shownNumber("HUD/PlayMenu/DiamondBox/Diamonds"); }

    void jump(int times) {
        for (int i = 0; i < times; ++i) {
            press(Key::Up);
            ASSERT_TRUE(runUntil([&] { return runner->isInAir(); }, 2));
            ASSERT_TRUE(runUntil([&] { return !runner->isInAir(); }, 3));
        }
    }
    // Pickups of `kind` in the runner's lane at these distances ahead, run past and caught.
    void catchAhead(const char* kind, std::initializer_list<float> aheads) {
        std::vector<run::PowerupScript*> items;
        for (float ahead : aheads) {
            platform::Node* n = place(kind, ahead);
            ASSERT_NE(n, nullptr);
            items.push_back(n->getComponent<run::PowerupScript>());
            items.back()->initPowerupScript();
        }
        const float end = items.back()->node()->position().x + 50;
        ASSERT_TRUE(runUntil([&] { return at().x > end || over(); }, 10));
        ASSERT_FALSE(over());
        for (auto* p : items) ASSERT_EQ(p->PUState, 1) << kind << " missed";
        runFor(0.2);
    }
    // Swerves into a crate in the next lane as the runner draws level with it: a side hit.
    void stumble() {
        ASSERT_TRUE(runUntil([&] { return !enemy->isEnemyActive() && enemy->fEnemyPosition > 0; }, 15));
        const float before = enemy->fStumbleStartTime;
        platform::Node* crate = place("Crate", 60, -15);
        ASSERT_NE(crate, nullptr);
        ASSERT_TRUE(runUntil([&] { return at().x >= crate->position().x - 18; }, 3));
        press(Key::Right);
        ASSERT_TRUE(runUntil([&] { return enemy->fStumbleStartTime != before; }, 1));
        ASSERT_FALSE(over());
        crate->setActive(false);
    }
    // A car in the runner's lane ends the run; the revive dialog shows.
    void crash() {
        ASSERT_NE(place("PoliceCar", 250, 0), nullptr);
        ASSERT_TRUE(runUntil([&] { return session::reviveStatus() == ReviveStatus::DialogShown; }, 10));
        frame();
    }
    // The revive dialog runs out: the results on the menu.
    void toTheResults() {
        ASSERT_TRUE(runUntil([&] { return engine.scenes().activeSceneName() == "MenuScene"; }, 7));
        frame();
        ASSERT_NE(engine.find("UI Root/OverMenu/ScoreBoard/Distance"), nullptr);
    }
    int resultsDistance() const { return shownNumber("UI Root/OverMenu/ScoreBoard/Distance"); }
};

TEST_F(MissionKindsSceneTest, EachKindCountsWhatTheRunDid) {
    int stumbledAt = -1;  // the score the HUD showed at the stumble
    const struct {
        const char* name;
        MissionKind kind;
        std::function<void()> play;
        std::function<int()> expected;
        bool results = false;  // the run ends and the stored progress counts
    } cases[] = {
        {"jumps", MissionKind::Jumps, [&] { jump(3); }, [] { return 3; }},
        {"slides under bars (not without one, nor beside one)", MissionKind::SlidesUnderBars,
         [&] {
             meet("SlideBar", 0, Key::Down, 55);
             press(Key::Down);
             runFor(1.5);
             meet("SlideBar", -15, Key::Down, 55);
         },
         [] { return 1; }},
        {"cars dodged (one in the next lane all along)", MissionKind::CarsDodged,
         [&] {
             meet("PoliceCar", 0, Key::Right, 90);
             press(Key::Left);
             runFor(1.0);
             meet("PoliceCar", -15, Key::Unknown, 0);
         },
         [] { return 1; }},
        {"magnets (the second caught while the first is on)", MissionKind::Magnets,
         [&] {
             catchAhead("Magnet", {300});
             ASSERT_TRUE(powerups->isPowerupActive(run::PowerUps::Magnetism));
             catchAhead("Magnet", {300});
         },
         [] { return 2; }},
        {"diamonds in one run", MissionKind::DiamondsInRun,
         [&] {
             catchAhead("Diamond", {300, 330, 360});
             ASSERT_EQ(hudDiamonds(), 3);
         },
         [&] { return hudDiamonds(); }},
        {"diamonds in one run, doubled", MissionKind::DiamondsInRun,
         [&] {
             catchAhead("DoubleDiamonds", {300});
             catchAhead("Diamond", {300, 330});
             ASSERT_EQ(hudDiamonds(), 4);
         },
         [&] { return hudDiamonds(); }},
        {"metres in one run", MissionKind::MetresInRun, [&] { runFor(5); }, [&] { return hudScore(); }},
        {"metres without a stumble, the stretch after it the longer", MissionKind::CleanMetres,
         [&] {
             runFor(1);
             stumble();
             stumbledAt = hudScore();
             // On over the next pieces, cleared of what is placed on them as they come.
             ASSERT_TRUE(runUntil(
                 [&] {
                     clearTrack();
                     return over() || hudScore() - stumbledAt > stumbledAt + 50;
                 },
                 40));
             ASSERT_FALSE(over());
         },
         [&] { return hudScore() - stumbledAt; }},
        {"metres without a stumble, the stretch before it the longer", MissionKind::CleanMetres,
         [&] {
             runFor(8);
             stumble();
             stumbledAt = hudScore();
             runFor(2);
         },
         [&] { return stumbledAt; }},
        {"a paid revive", MissionKind::Revive,
         [&] {
             Store::setInt(session::key::DiamondCount, 500);
             crash();
             press(Key::Return);
             ASSERT_TRUE(runUntil([&] { return !over() && !session->isGamePaused(); }, 5));
             ASSERT_EQ(key(session::key::SaveCount), 1);
             runFor(1);
         },
         [] { return 1; }},
        {"no revive", MissionKind::Revive,
         [&] {
             crash();
             toTheResults();
         },
         [] { return 0; }, true},
        {"a run that is no daily run", MissionKind::DailyRun, [&] { runFor(1); }, [] { return 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(newRun({c.kind}));
        ASSERT_NO_FATAL_FAILURE(c.play());
        EXPECT_EQ(c.results ? storedProgress() : progress(), c.expected());
    }
}

// The distance missions count the score the HUD shows, frame by frame, and what they store at
// the run's end is the distance on the results: in one run the best of two, in all the sum.
TEST_F(MissionKindsSceneTest, TheMetresCountedAreTheDistanceTheHudAndTheResultsShow) {
    auto stored = [](int slot) { return frontend::Missions::active()[slot].progress; };
    int results[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 0)
            ASSERT_NO_FATAL_FAILURE(newRun({MissionKind::MetresInRun, MissionKind::MetresInAll}));
        else
            ASSERT_NO_FATAL_FAILURE(newRun({}));
        for (int i = 0; i < 60 * (run == 0 ? 4 : 2); ++i) {
            frame();
            ASSERT_EQ(progress(0), std::max(results[0], hudScore())) << "frame " << i;
            ASSERT_EQ(progress(1), results[0] + hudScore()) << "frame " << i;
        }
        ASSERT_NO_FATAL_FAILURE(crash());
        ASSERT_NO_FATAL_FAILURE(toTheResults());
        results[run] = resultsDistance();
        ASSERT_GT(results[run], 0);
        EXPECT_EQ(stored(0), std::max(results[0], results[1]));
        EXPECT_EQ(stored(1), results[0] + results[1]);
        EXPECT_EQ(std::string(frontend::ui::text(engine.find("UI Root/OverMenu/Missions/Mission0/Count"))),
                  std::to_string(results[0]) + "/" + std::to_string(kFar));
    }
    EXPECT_GT(results[0], results[1]);
}

TEST_F(MissionKindsSceneTest, ADailyRunCountsForTheDailyMission) {
    const std::filesystem::path dir = test_support::freshTestDir("runaway-mission-daily");
    auto& records = engine.system<game::RunRecords>();
    records.enableRecording(dir / "replays", kFrame);
    records.startDailyNext(20000);
    ASSERT_NO_FATAL_FAILURE(newRun({MissionKind::DailyRun}));
    ASSERT_TRUE(records.dailyDay().has_value());
    runFor(1);
    EXPECT_EQ(progress(), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gametest
