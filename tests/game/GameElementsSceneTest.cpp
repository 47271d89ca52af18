// The element generator and the pickups on the real game scene: kinds weighted by the
// templates' frequencies, placement on the ground in the three lanes, diamonds collected.
#include <algorithm>
#include <map>

#include "GameSceneFixture.h"
#include "game/GameContent.h"
#include "platform/assets/Model.h"
#include "run/ObstacleScript.h"
#include "run/PowerupScript.h"
#include "session/Classic.h"
#include "session/StatusKeys.h"

namespace gametest {
namespace {

struct Template {
    std::string name;
    int frequency;
    bool acrossTheTrack;
};

// The element templates as the content files describe them.
std::vector<Template> templates(const std::vector<std::string>& files) {
    std::vector<Template> out;
    for (const auto& f : files) {
        auto model = game::GameContent::model(f);
        EXPECT_TRUE(model) << f;
        if (!model) continue;
        const auto& root = model->nodes[model->roots.front()];
        out.push_back(
            {root.name, root.extras["frequency"].asInt(0),
             root.extras["obstacleAreaType"].asInt(0) == static_cast<int>(run::ElementType::MultiLaneObstacle)});
    }
    return out;
}

// A centre line as the element generator sees it: the checkpoint curve of the current or the
// next piece sampled over the parameters it asks for (0 to 1.1; beyond 1 the curve's last
// section is continued, so a group that starts near a piece's end may reach past it).
struct CentreLine {
    std::vector<platform::Vector3> points;  // by increasing x
    // z at world x, or NaN outside the sampled stretch.
    float zAt(float x) const {
        for (size_t i = 1; i < points.size(); ++i) {
            if (points[i].x < x) continue;
            const auto& a = points[i - 1];
            const auto& b = points[i];
            if (a.x > x || b.x == a.x) return NAN;
            return a.z + (b.z - a.z) * (x - a.x) / (b.x - a.x);
        }
        return NAN;
    }
};

CentreLine sample(run::CheckPointsMain& path, bool next) {
    CentreLine line;
    for (int i = 0; i <= 1100; ++i) {
        const float t = i / 1000.0f;
        line.points.push_back(next ? path.getNextWSPointBasedOnPercent(t) : path.getCurrentWSPointBasedOnPercent(t));
    }
    return line;
}

class GameElementsSceneTest : public GameSceneFixture, public ::testing::WithParamInterface<uint64_t> {
protected:
    GameElementsSceneTest() : GameSceneFixture(GetParam()) {}
};

TEST_P(GameElementsSceneTest, KindsKeepTheirTemplatesWeightsAndElementsLieOnTheGroundInTheLanes) {
    frame();
    platform::Node* group = engine.find("PFHandlesGroup");
    std::map<std::string, int> count;
    for (size_t i = 0; i < group->childCount(); ++i) ++count[group->child(i)->name()];
    std::map<std::string, bool> across;
    std::vector<Template> all = templates(game::GameContent::obstacles());
    for (const auto& t : all) across[t.name] = t.acrossTheTrack;
    for (const auto& t :
         templates({"items/Magnet.glb", "items/Shield.glb", "items/DoubleDiamonds.glb", "items/Diamond.glb"}))
        all.push_back(t);
    // Every kind, in the generator's order, with its template's weight and a pool of its own.
    ASSERT_EQ(generator->elements.size(), all.size());
    for (size_t k = 0; k < all.size(); ++k) {
        EXPECT_EQ(generator->elements[k].iFrequency, all[k].frequency) << all[k].name;
        EXPECT_EQ(count[all[k].name], static_cast<int>(generator->elements[k].tPrefabHandle.size())) << all[k].name;
        EXPECT_GT(count[all[k].name], 3) << all[k].name;
    }

    const CentreLine lines[] = {sample(*checkpoints, false), sample(*checkpoints, true)};
    int placed = 0;
    for (size_t i = 0; i < group->childCount(); ++i) {
        platform::Node* n = group->child(i);
        const platform::Vector3 p = n->position();
        if (!n->activeSelf() || p.x == -100) continue;  // not used yet
        if (p.x < 0 || p.x >= 6000) continue;
        SCOPED_TRACE(n->name() + " at x " + std::to_string(p.x) + " z " + std::to_string(p.z));
        ++placed;
        // In a lane of one of the two curves it can have been placed along.
        bool inLane = false;
        std::string offsets;
        for (const auto& line : lines) {
            const float offset = p.z - line.zAt(p.x);
            offsets += ' ';
            offsets += std::to_string(offset);
            const float lane = across[n->name()] ? 0 : std::clamp(std::round(offset / 15), -1.0f, 1.0f);
            inLane = inLane || std::fabs(offset - lane * 15) < 0.6f;
        }
        EXPECT_TRUE(inLane) << "offsets from the centre lines:" << offsets;
        const float ground = groundAt(p.x, p.z);
        EXPECT_NEAR(p.y, std::isnan(ground) ? 0 : ground, 0.05f);
    }
    EXPECT_GT(placed, 25);
}

// The pools are large enough that populating the next piece leaves the elements of the piece
// under the runner where they are: after both pieces are populated every kind still has an
// instance that was never placed (the pools are used in rotation, so none was taken back).
TEST_P(GameElementsSceneTest, PopulatingTheNextPieceLeavesTheStartPieceItsElements) {
    frame();
    platform::Node* group = engine.find("PFHandlesGroup");
    std::map<std::string, int> unused, total;
    for (size_t i = 0; i < group->childCount(); ++i) {
        platform::Node* n = group->child(i);
        ++total[n->name()];
        if (n->position().x < -50) ++unused[n->name()];
    }
    EXPECT_GE(total.size(), 8u);
    for (const auto& [name, count] : total) EXPECT_GT(unused[name], 0) << name << " pool of " << count << " ran out";
}

INSTANTIATE_TEST_SUITE_P(Seeds, GameElementsSceneTest, ::testing::Values(7u, 21u, 99u, 1234u));

// A group that starts near a piece's end is laid up to 0.1 past it, along the continuation of
// the curve's last section; the curved pieces end on a straight stretch, so that continuation
// stays on the road and those elements land in a lane of the next piece, not beside it.
class GameCurveEndContentTest : public GameSceneFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(GameCurveEndContentTest, CurveContinuesAlongTheRoadPastThePieceEnd) {
    const std::string file = GetParam();
    startOn(file.substr(file.find('/') + 1, file.find('.') - file.find('/') - 1));
    ASSERT_NO_FATAL_FAILURE(firstFrame());
    for (float t : {1.02f, 1.05f, 1.1f}) {
        const platform::Vector3 p = checkpoints->getCurrentWSPointBasedOnPercent(t);
        EXPECT_NEAR(p.z, 0, 5.0f) << "at " << t << " (x " << p.x << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, GameCurveEndContentTest, ::testing::ValuesIn(game::GameContent::trackPieces()),
                         [](const auto& info) {
                             std::string n = info.param.substr(info.param.find('/') + 1);
                             return n.substr(0, n.find('.'));
                         });

// Classic mode: the generator chooses among the kinds the game first had, the magnet the only
// power-up, so a seeded run draws and places exactly as it did before the others existed.
class GameClassicElementsSceneTest : public GameSceneFixture {
protected:
    void SetUp() override {
        session::setClassicOption(true);
        GameSceneFixture::SetUp();
    }
    void TearDown() override {
        session::setClassicOption(false);
        GameSceneFixture::TearDown();
    }
};

TEST_F(GameClassicElementsSceneTest, TheMagnetIsTheOnlyPowerUp) {
    frame();
    ASSERT_EQ(generator->iPowerupCount, 1);
    const auto& magnet = generator->elements[static_cast<size_t>(generator->iObstacleCount)];
    ASSERT_FALSE(magnet.tPrefabHandle.empty());
    EXPECT_EQ(magnet.tPrefabHandle.front()->name(), "Magnet");
    EXPECT_EQ(generator->elements.back().tPrefabHandle.front()->name(), "Diamond");
    platform::Node* group = engine.find("PFHandlesGroup");
    for (size_t i = 0; i < group->childCount(); ++i) {
        EXPECT_NE(group->child(i)->name(), "Shield");
        EXPECT_NE(group->child(i)->name(), "DoubleDiamonds");
    }
}

class GamePickupSceneTest : public GameSceneFixture {};

TEST_F(GamePickupSceneTest, DiamondsInTheRunnersLaneAreCollectedAndCounted) {
    startOn("Patch_Straight");
    firstFrame();
    clearTrack();
    std::vector<run::PowerupScript*> inLane, besideLane;
    for (float ahead : {300.0f, 330.0f, 360.0f})
        inLane.push_back(place("Diamond", ahead)->getComponent<run::PowerupScript>());
    for (float ahead : {315.0f, 345.0f})
        besideLane.push_back(place("Diamond", ahead, -15)->getComponent<run::PowerupScript>());
    for (auto* d : inLane) d->initPowerupScript();
    for (auto* d : besideLane) d->initPowerupScript();
    launch();
    ASSERT_TRUE(runUntil([&] { return inLane[0]->PUState == 1; }, 5));
    EXPECT_TRUE(sound->isPlaying(run::PowerupSounds::CurrencyCollection));
    const float end = inLane.back()->node()->position().x + 50;
    ASSERT_TRUE(runUntil([&] { return at().x > end || over(); }, 15));
    ASSERT_FALSE(over());
    for (auto* d : inLane) EXPECT_EQ(d->PUState, 1) << "missed the diamond at x " << d->node()->position().x;
    for (auto* d : besideLane) EXPECT_EQ(d->PUState, 0);  // 15 units to the side is out of reach
    EXPECT_EQ(powerups->getCurrencyUnits(), 3);
    EXPECT_EQ(key(session::key::levelCurrency), 3);
}

}  // namespace
}  // namespace gametest
