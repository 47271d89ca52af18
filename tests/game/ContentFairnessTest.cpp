// The content is fair: every obstacle kind is avoided by its answer (jump, slide or a lane
// change) at full speed, and not answering ends the run; every pit of the track pieces is
// cleared by a jump at the slowest walk speed, and running into one starts a pit fall. Checked
// on the real game scene with one element at a time on the track.
#include "GameSceneFixture.h"
#include "game/GameContent.h"
#include "platform/assets/Model.h"

namespace gametest {
namespace {

using platform::Key;

struct Kind {
    std::string name;
    std::string avoid;  // "jump", "slide" or "dodge"
    bool jumpable = false;
    float halfLength = 0;  // along the track, from its collider
};

Kind readKind(const std::string& file) {
    auto model = game::GameContent::model(file);
    Kind k;
    if (!model) return k;
    const auto& root = model->nodes[model->roots.front()];
    k.name = root.name;
    k.avoid = root.extras["avoid"].asString("");
    k.jumpable = root.extras["jumpable"].asBool(false);
    if (!root.colliders.empty()) k.halfLength = root.colliders.front().size.x * 0.5f;
    return k;
}

// How far before the obstacle's centre each answer is given: about 0.4 s ahead for a jump, a
// fifth of a second of running plus the obstacle's half length for the other two.
float answerDistance(const std::string& answer, const Kind& k) {
    if (answer == "jump") return 90;
    if (answer == "slide") return 45 + k.halfLength;
    return 70 + k.halfLength;  // dodge
}

class ObstacleFairnessTest : public GameSceneFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        kind = readKind(GetParam());
        ASSERT_FALSE(kind.name.empty()) << GetParam();
        startOn("Patch_Straight");
        firstFrame();
        clearTrack();
        launch();
        fullSpeed();
    }
    // Puts one obstacle 250 ahead in the runner's lane and gives `answer` when it is close.
    // Returns whether the runner got past it; `touched` tells whether a sensor met it at all.
    bool meet(const std::string& answer, bool& touched) {
        platform::Node* obstacle = place(kind.name, 250);
        if (!obstacle) return false;
        const float x0 = obstacle->position().x;
        const float stumbles = enemy->fStumbleStartTime;
        EXPECT_TRUE(runUntil([&] { return x0 - at().x <= answerDistance(answer, kind); }, 3));
        if (answer == "jump") press(Key::Up);
        if (answer == "slide") press(Key::Down);
        if (answer == "dodge") press(Key::Right);
        runUntil([&] { return at().x > x0 + kind.halfLength + 40 || over(); }, 3);
        touched = over() || enemy->fStumbleStartTime != stumbles;
        const bool passed = !over() && at().x > x0;
        obstacle->setActive(false);
        if (answer == "dodge") press(Key::Left);
        runFor(1.0);
        return passed;
    }
    Kind kind;
};

TEST_P(ObstacleFairnessTest, AvoidedByItsAnswerAtFullSpeedAndFatalWithout) {
    std::vector<std::string> answers{kind.avoid};
    if (kind.jumpable && kind.avoid != "jump") answers.push_back("jump");
    ASSERT_TRUE(kind.avoid == "jump" || kind.avoid == "slide" || kind.avoid == "dodge") << kind.avoid;
    for (const auto& a : answers) {
        SCOPED_TRACE(kind.name + " answered by " + a);
        bool touched = false;
        EXPECT_TRUE(meet(a, touched));
        EXPECT_FALSE(touched);
        EXPECT_EQ(session->getCurrentEnergy(), 100);
    }
    bool touched = false;
    EXPECT_FALSE(meet("none", touched)) << kind.name << " did not stop a runner who ignored it";
    EXPECT_TRUE(over());
}

INSTANTIATE_TEST_SUITE_P(Templates, ObstacleFairnessTest, ::testing::ValuesIn(game::GameContent::obstacles()),
                         [](const auto& info) {
                             std::string n = info.param.substr(info.param.find('/') + 1);
                             return n.substr(0, n.find('.'));
                         });

class PitFairnessTest : public GameSceneFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        startOn(GetParam());
        firstFrame();
        clearTrack();
        gaps = gapsOfCurrentPiece();
        ASSERT_FALSE(gaps.empty()) << GetParam() << " has no gap";
        launch();
    }
    // The slowest runner: the walk speed held at its starting value.
    bool runSlowlyUntil(const std::function<bool()>& done, double seconds) {
        return runUntil(
            [&] {
                runner->fCurrentWalkSpeed = runner->fStartingWalkSpeed;
                return done();
            },
            seconds);
    }
    std::vector<Gap> gaps;
};

TEST_P(PitFairnessTest, EveryGapIsClearedByAJumpAtTheSlowestWalkSpeed) {
    for (const auto& g : gaps) {
        SCOPED_TRACE("gap " + std::to_string(g.from) + " to " + std::to_string(g.to));
        EXPECT_GT(g.to - g.from, 20);  // a pit, not a seam between ground boxes
        ASSERT_TRUE(runSlowlyUntil([&] { return at().x >= g.from - 35; }, 30));
        ASSERT_FALSE(runner->isInAir());
        press(Key::Up);
        ASSERT_TRUE(runSlowlyUntil([&] { return !runner->isInAir() || over(); }, 3));
        EXPECT_GT(at().x, g.to) << "came down short of the far lip";
        EXPECT_FALSE(pits->isFallingInPit());
        EXPECT_FALSE(over());
        EXPECT_NEAR(at().y, groundAt(at().x, at().z), 0.7f);
    }
}

TEST_P(PitFairnessTest, RunningIntoAGapStartsAPitFall) {
    ASSERT_TRUE(runSlowlyUntil([&] { return pits->isFallingInPit(); }, 30));
    EXPECT_GT(at().x, gaps.front().from - 5);
    EXPECT_LT(at().x, gaps.front().from + 10);
    EXPECT_TRUE(runUntil([&] { return over(); }, 1));
}

INSTANTIATE_TEST_SUITE_P(Pieces, PitFairnessTest, ::testing::Values("Patch_Pits", "Patch_CurvePits", "Patch_Bridge"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace gametest
